#pragma once
// LogReader: reads one log file line by line for the breakdown engine.
//
// The file is read in large blocks (LogReaderOptions::block_bytes, 2 MiB by default); each line is
// handed out as a view into the block, already cleaned up and split into fields (LogLine), and
// stays valid until the next NextLine() or CloseLog(). A line cut by the end of a block is moved
// to the front of the buffer before the next block is read; a line longer than a block grows the
// buffer (the only allocation after opening).
//
// Positions are byte offsets into the file: LinePosition() is the offset just after the last line
// handed out (the resume position), CurrentPosition() the offset of the first byte not yet
// consumed. One reader reads one file at a time; it is not shared between threads.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "mergemonitor/parser/field_splitter.h"
#include "mergemonitor/parser/log_line.h"

namespace orv::merge {

// Results of NextLine(), with the numbers the engine's loop tests.
enum class NextLineResult : int {
  kLine = 0,         // a line is ready in line()
  kEnd = 1,          // end of file, or a NUL tail reached
  kSkipped = 3,      // an empty or blank line (or a NUL line inside the file), skipped
  kReadError = 254,  // the file could not be read; the caller ends the file
};

// How lines end, taken from the first line end within the first 4,096 bytes.
enum class LineEnd : std::uint8_t { kLf, kCrLf, kCr };

struct LogReaderOptions {
  std::size_t block_bytes = std::size_t{2} << 20;  // read block; tests use tiny blocks
};

class LogReader {
 public:
  explicit LogReader(LogReaderOptions options = {});
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // Opens path and positions the reader at resume_offset_bytes (0 for a file not resumed).
  // Chooses the separator from up to five lines at the start of the file: a first line beginning
  // "format" or a line containing "#Software" gives " " (and ends the look); otherwise a "," before
  // the 20th character gives ",", a tab anywhere gives tab; a later line overrides an earlier one.
  // Returns Io when the file cannot be opened or read; the reader then holds no file.
  Status OpenLog(const std::string& path, std::int64_t resume_offset_bytes);

  // The next line: trimmed (bytes up to blank), "#Software:" found at characters 2 to 6 cut to
  // begin there, every two adjacent double quotes turned into "- " (in W3C lines, see
  // LogLine::quotes_open_fields_only, only a "" that is a whole field), split with the separator
  // and the quoting the line's state asks for (a header line read by the parser may change both).
  //   kLine      line() holds it; LinePosition() is the offset after it
  //   kEnd       end of file, or a line of NUL bytes that runs to the end of the file
  //   kSkipped   a blank line (LinePosition() unchanged) or a NUL line inside the file
  //              (LinePosition() moved past it)
  //   kReadError a read failed; the line state is empty
  NextLineResult NextLine();

  // With `hold` a last line without its line end is not handed out: NextLine ends the file before
  // it and LinePosition() stays where it starts, so a line still being written is read once it is
  // complete. For a file that may still grow; set after OpenLog (which clears it).
  void HoldUnendedLastLine(bool hold) noexcept { hold_unended_last_line_ = hold; }
  // The bytes of the last line left unread by HoldUnendedLastLine (0 when none was held).
  std::int64_t HeldBytes() const noexcept { return held_bytes_; }

  LogLine& line() noexcept { return line_; }
  const LogLine& line() const noexcept { return line_; }

  // The separator for the lines that follow (the parser changes it for some header lines).
  char separator() const noexcept { return line_.separator; }
  void SetSeparator(char separator) noexcept;

  // Splits the current line again with the current separator (after SetSeparator).
  void ResplitCurrent() noexcept;

  // From the next line on, NextLine splits only the first `fields` fields of each line (0: every
  // field, as after OpenLog); SplitWhole() then splits the current line whole, as NextLine would
  // have. For a caller that hands most lines to be split elsewhere (SplitterFor).
  void set_split_limit(int fields) noexcept {
    split_limit_ = fields > 0 ? fields : FieldSplitter::kEveryField;
  }
  void SplitWhole() noexcept {
    if (split_whole_) return;
    splitter_.Split(line_.text, line_);
    split_whole_ = true;
  }
  // The splitter NextLine uses for a line of this separator and quoting.
  static FieldSplitter SplitterFor(char separator, bool quotes_open_fields_only) noexcept {
    return FieldSplitter::ForSeparator(separator, !quotes_open_fields_only);
  }

  std::int64_t LinePosition() const noexcept { return line_position_bytes_; }
  std::int64_t CurrentPosition() const noexcept;
  std::int64_t ResumeOffset() const noexcept { return resume_offset_bytes_; }
  std::int64_t FileSize() const noexcept { return file_size_bytes_; }
  bool BlockAligned() const noexcept { return block_aligned_; }  // size is a multiple of 65,536
  bool HasNul() const noexcept { return has_nul_; }  // the last line of the file holds a NUL
  LineEnd line_end() const noexcept { return line_end_; }
  const std::string& FileName() const noexcept { return file_name_; }
  bool is_open() const noexcept { return fd_ >= 0; }

  // Closes the file. When its name (without folder, lower case) is "access", "access-log" or
  // "access_log" and, after its links, it is a file of its own folder, the first 256 bytes of
  // the file are written to data_folder/AccessData.txt unless that file exists: made new
  // (never through a link), mode 0640. A failed write, or a link at AccessData.txt, is returned
  // (the file is closed in every case).
  Status CloseLog(const std::filesystem::path& data_folder);

 private:
  Status WriteFormatSample(const std::filesystem::path& target);
  bool Refill();  // false at end of file or on a read error (read_error_ set)
  void ChooseSeparator();
  void CheckLastLine();

  LogReaderOptions options_;
  int fd_ = -1;
  std::string file_name_;
  std::int64_t file_size_bytes_ = 0;
  std::int64_t resume_offset_bytes_ = 0;
  std::int64_t line_position_bytes_ = 0;
  bool block_aligned_ = false;
  bool has_nul_ = false;
  bool read_error_ = false;
  bool eof_ = false;
  bool hold_unended_last_line_ = false;
  std::int64_t held_bytes_ = 0;
  LineEnd line_end_ = LineEnd::kLf;

  std::unique_ptr<char[]> buffer_;
  std::size_t buffer_bytes_ = 0;         // capacity
  std::size_t begin_ = 0;                // first unconsumed byte in buffer_
  std::size_t end_ = 0;                  // one past the last valid byte in buffer_
  std::int64_t buffer_file_offset_ = 0;  // file offset of buffer_[0]

  FieldSplitter splitter_ = FieldSplitter::ForSeparator(' ');
  char split_separator_ = ' ';                    // what splitter_ was built for
  bool split_quotes_open_fields_only_ = false;    // ditto
  int split_limit_ = FieldSplitter::kEveryField;  // set_split_limit
  bool split_whole_ = true;                       // the current line is split whole
  LogLine line_;
};

// Result of CheckNulTail.
struct NulTailCheck {
  bool data_follows = true;  // a byte other than NUL follows the resume offset (or an error)
  bool truncate = false;     // truncation was asked for
  bool truncated = false;    // the file was cut at the resume offset
  std::int64_t first_data_offset = -1;  // offset of the first non-NUL byte found, -1 if none
  // The 16-bit form: high byte the truncate flag, low bit data_follows.
  std::uint16_t Code() const noexcept {
    return static_cast<std::uint16_t>((truncate ? 0x100 : 0) | (data_follows ? 1 : 0));
  }
};

// Looks at what follows resume_offset_bytes in path. Scans for the first byte other than NUL; when
// none is found (the tail is all NUL bytes, or nothing follows), data_follows is false and, with
// truncate set and an offset neither 0 nor the file size, the file is cut at the offset. A file
// that cannot be read reports data_follows (so nothing is cut); a failed truncation is ignored.
NulTailCheck CheckNulTail(const std::string& path, bool truncate, std::int64_t resume_offset_bytes);

}  // namespace orv::merge
