/*
 * Hands a log file out line by line from a block buffer, each line cleaned in place and split into
 * line_. OpenLog probes the start of the file for line end and separator and its end for NUL
 * bytes, then sets the buffer to begin at the resume offset. NextLine searches the buffer for the
 * terminator and calls Refill when the current line is incomplete; the views in line_ point into
 * that buffer, so the next call invalidates them. A change the parser makes to line_.separator or
 * the quote flag takes effect on the following line, or at once through ResplitCurrent.
 * CheckNulTail works on its own descriptor and shares no state with the reader.
 */
#include "mergemonitor/parser/log_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "base/ascii.h"

namespace orv::merge {

namespace {

// True when `file` is, after its links, a file of the folder that names it: a link that leads
// out of the log folder (to /etc/shadow, say) gives no format sample.
bool LiesInItsOwnFolder(const std::string& file) {
  std::error_code ec;
  const std::filesystem::path path(file);
  // Both the file and its folder are resolved, so a folder that is itself reached through a link
  // still compares equal. A link to another file in the same folder passes too, and a path that
  // cannot be resolved counts as outside.
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return false;
  const std::filesystem::path folder =
      std::filesystem::canonical(path.has_parent_path() ? path.parent_path() : ".", ec);
  return !ec && real.parent_path() == folder;
}

constexpr std::size_t kLineEndProbeBytes = 4096;
constexpr std::size_t kSeparatorProbeBytes = 64 * 1024;
constexpr std::size_t kMinBlockBytes = 16;
constexpr std::size_t kAccessDataBytes = 256;

// pread that retries on EINTR and reads until n bytes or end of file; -1 on error.
ssize_t ReadAt(int fd, char* out, std::size_t n, std::int64_t offset) {
  // pread leaves the descriptor's own offset alone, so probes and block reads can share fd_ in any
  // order. A result shorter than n means end of file; an error after some bytes still gives -1,
  // with errno left for the caller.
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got =
        ::pread(fd, out + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// The first terminator met decides for the whole file: "a\r\nb" gives kCrLf, "a\rb" gives kCr, and
// a head without either counts as LF.
LineEnd DetectLineEnd(std::string_view head) noexcept {
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\n') return LineEnd::kLf;
    if (head[i] == '\r') {
      if (i + 1 < head.size() && head[i + 1] == '\n') return LineEnd::kCrLf;
      if (i + 1 == head.size()) return LineEnd::kCrLf;  // cannot tell; LF mode reads both
      return LineEnd::kCr;
    }
  }
  return LineEnd::kLf;
}

// Two adjacent double quotes become "- " (an empty quoted value reads as "-"). Pairs do not
// overlap: `"""` becomes `- "`. SSE2 finds the quotes 16 bytes at a time.
void ReplaceEmptyQuotes(char* t, std::size_t len) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  // The second load starts one byte later and reads up to t[i + 16], hence 17 bytes must remain.
  // Bit k of pairs is set when t[i + k] and t[i + k + 1] are both quotes, so a pair across the
  // 16-byte step is seen as well.
  while (i + 17 <= len) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
    const unsigned pairs = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(w, quote))));
    if (pairs == 0) {
      i += 16;
      continue;
    }
    // One pair is rewritten per round and the bytes are then loaded afresh, because the mask of
    // three quotes has two neighbouring bits and the second is no longer a pair after the rewrite.
    i += static_cast<std::size_t>(__builtin_ctz(pairs));
    t[i] = '-';
    t[i + 1] = ' ';
    i += 2;
  }
#endif
  // Finishes the last bytes, too few for a vector round, or does the whole text where SSE2 is not
  // available.
  for (; i + 1 < len; ++i) {
    if (t[i] == '"' && t[i + 1] == '"') {
      t[i] = '-';
      t[i + 1] = ' ';
      ++i;
    }
  }
}

// W3C lines: "" becomes "- " only where it is a whole field (an empty value); inside a field,
// as in an agent's `system("")`, the quotes stay, so no blank is put into the field.
void ReplaceEmptyQuoteFields(char* t, std::size_t len, char separator) noexcept {
  char* const end = t + len;
  for (char* q = t; q + 1 < end;) {
    // The last byte is left out of the search, so q[1] can be read for any quote found.
    q = static_cast<char*>(std::memchr(q, '"', static_cast<std::size_t>(end - q - 1)));
    if (q == nullptr) return;
    if (q[1] != '"') {
      ++q;
      continue;
    }
    // With a blank as separator, `a "" b` has its quotes replaced, while in `system("")` the byte
    // before the pair is "(" and they stay. The length does not change in either case.
    const bool starts = q == t || q[-1] == separator;
    const bool ends = q + 2 == end || q[2] == separator;
    if (starts && ends) {
      q[0] = '-';
      q[1] = ' ';
    }
    q += 2;
  }
}

}  // namespace

LogReader::LogReader(LogReaderOptions options) : options_(options) {
  // Refill grows the buffer by doubling: a size of 0 would stay 0, and a read of no bytes would be
  // taken for the end of the file.
  options_.block_bytes = std::max(options_.block_bytes, kMinBlockBytes);
}

LogReader::~LogReader() {
  if (fd_ >= 0) ::close(fd_);
}

Status LogReader::OpenLog(const std::string& path, std::int64_t resume_offset_bytes) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Separator, quote flag, split limit and the holding of an unended last line all go back to
  // their defaults here, so settings made for one file do not reach the next and have to be made
  // after opening.
  line_ = LogLine();
  SetSeparator(' ');
  file_name_.clear();
  file_size_bytes_ = 0;
  line_position_bytes_ = 0;
  block_aligned_ = false;
  has_nul_ = false;
  read_error_ = false;
  eof_ = false;
  hold_unended_last_line_ = false;
  held_bytes_ = 0;
  split_limit_ = FieldSplitter::kEveryField;
  split_whole_ = true;
  begin_ = end_ = 0;

  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::Io("Could not open log file: " + path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // errno is saved first because close may overwrite it.
    const int err = errno;
    ::close(fd);
    return Status::Io("Could not read log file: " + path, err);
  }
  fd_ = fd;
  file_name_ = path;
  file_size_bytes_ = static_cast<std::int64_t>(st.st_size);
  resume_offset_bytes_ = std::max<std::int64_t>(0, resume_offset_bytes);

  // The buffer is kept from file to file, including any growth a long line caused.
  if (!buffer_ || buffer_bytes_ < options_.block_bytes) {
    buffer_bytes_ = options_.block_bytes;
    buffer_ = std::make_unique<char[]>(buffer_bytes_);
  }

  {
    // The probe reads from offset 0 even when reading resumes further on, so a resumed file is
    // judged by the same bytes as a fresh one.
    std::string head(
        std::min<std::size_t>(kLineEndProbeBytes, static_cast<std::size_t>(file_size_bytes_)),
        '\0');
    const ssize_t got = ReadAt(fd_, head.data(), head.size(), 0);
    if (got < 0) {
      const int err = errno;
      ::close(fd_);
      fd_ = -1;
      return Status::Io("Could not read log file: " + path, err);
    }
    head.resize(static_cast<std::size_t>(got));
    line_end_ = DetectLineEnd(head);
  }
  // Needs line_end_, which tells it where the probed lines stop.
  ChooseSeparator();
  block_aligned_ = file_size_bytes_ % 65536 == 0;
  CheckLastLine();
  // With begin_ and end_ both 0, the first Refill reads from exactly this offset.
  buffer_file_offset_ = resume_offset_bytes_;
  return Status::Ok();
}

void LogReader::ChooseSeparator() {
  std::string head(
      std::min<std::size_t>(kSeparatorProbeBytes, static_cast<std::size_t>(file_size_bytes_)),
      '\0');
  const ssize_t got = ReadAt(fd_, head.data(), head.size(), 0);
  // An empty or unreadable head leaves the blank that OpenLog has set.
  if (got <= 0) return;
  head.resize(static_cast<std::size_t>(got));
  const char term = line_end_ == LineEnd::kCr ? '\r' : '\n';
  char separator = ' ';
  std::size_t pos = 0;
  // Up to five lines vote and the latest sign wins, a tab beating a comma on the same line. The
  // two header signs end the vote and give a blank whatever earlier lines said.
  for (int line_idx = 0; line_idx < 5 && pos < head.size(); ++line_idx) {
    std::size_t stop = head.find(term, pos);
    if (stop == std::string::npos) stop = head.size();
    const std::string_view line(head.data() + pos, stop - pos);
    pos = stop + 1;
    if (line_idx == 0 && line.substr(0, 6) == "format") {
      separator = ' ';
      break;
    }
    if (line.find("#Software") != std::string_view::npos) {
      separator = ' ';
      break;
    }
    const std::size_t comma = line.find(',');
    if (comma != std::string_view::npos && comma < 19) separator = ',';
    if (line.find('\t') != std::string_view::npos) separator = '\t';
  }
  SetSeparator(separator);
}

void LogReader::CheckLastLine() {
  if (file_size_bytes_ <= 0) return;
  char tail[5];
  const std::int64_t from = std::max<std::int64_t>(0, file_size_bytes_ - 5);
  const ssize_t got = ReadAt(fd_, tail, static_cast<std::size_t>(file_size_bytes_ - from), from);
  // The first line end or NUL among the last five bytes settles it. A failed read gives -1, so the
  // loop does not run and the flag stays false.
  for (ssize_t i = 0; i < got; ++i) {
    if (tail[i] == '\n' || tail[i] == '\r') break;
    if (tail[i] == '\0') {
      has_nul_ = true;
      break;
    }
  }
}

void LogReader::SetSeparator(char separator) noexcept {
  line_.separator = separator;
  // The split_ copies record what splitter_ was chosen for. NextLine compares them with line_ to
  // notice a change by the parser, so splitter_ must not be replaced without updating them.
  split_separator_ = separator;
  split_quotes_open_fields_only_ = line_.quotes_open_fields_only;
  splitter_ = SplitterFor(separator, line_.quotes_open_fields_only);
}

void LogReader::ResplitCurrent() noexcept {
  // A separator outside these three leaves the current fields as they are. Otherwise the line is
  // split again without the limit, which is why split_whole_ becomes true.
  if (line_.separator != ' ' && line_.separator != ',' && line_.separator != '\t') return;
  SetSeparator(line_.separator);
  splitter_.Split(line_.text, line_);
  split_whole_ = true;
}

std::int64_t LogReader::CurrentPosition() const noexcept {
  // buffer_file_offset_ is the file offset of the buffer's first byte: at 4096 with begin_ at 100,
  // the next unread byte is 4196.
  return buffer_file_offset_ + static_cast<std::int64_t>(begin_);
}

bool LogReader::Refill() {
  // Moves the unfinished line to the front, which overwrites the bytes that earlier line views
  // point to. The offset must advance by the same begin_ before it is zeroed, or later reads would
  // come from the wrong place.
  if (begin_ > 0) {
    const std::size_t keep = end_ - begin_;
    if (keep != 0) std::memmove(buffer_.get(), buffer_.get() + begin_, keep);
    buffer_file_offset_ += static_cast<std::int64_t>(begin_);
    end_ = keep;
    begin_ = 0;
  }
  if (end_ == buffer_bytes_) {  // one line longer than the block: grow
    const std::size_t grown = buffer_bytes_ * 2;
    auto bigger = std::make_unique<char[]>(grown);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    buffer_bytes_ = grown;
  }
  const ssize_t got = ReadAt(fd_, buffer_.get() + end_, buffer_bytes_ - end_,
                             buffer_file_offset_ + static_cast<std::int64_t>(end_));
  // False means an error or the end of the file; read_error_ and eof_ tell the two apart.
  if (got < 0) {
    read_error_ = true;
    return false;
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

NextLineResult LogReader::NextLine() {
  line_.ClearFields();
  line_.text = std::string_view();
  split_whole_ = true;
  if (fd_ < 0) return NextLineResult::kEnd;

  const char term = line_end_ == LineEnd::kCr ? '\r' : '\n';
  std::size_t scan = begin_;
  const char* hit = nullptr;
  for (;;) {
    if (scan < end_) {
      hit = static_cast<const char*>(std::memchr(buffer_.get() + scan, term, end_ - scan));
      if (hit != nullptr) break;
    }
    if (eof_) break;
    // Taken before Refill, which shifts the data: with begin_ 900 and end_ 1000, 100 bytes are
    // already searched, and the scan goes on at index 100 instead of starting over.
    const std::size_t scanned = end_ - begin_;
    if (!Refill()) {
      if (read_error_) return NextLineResult::kReadError;
    }
    scan = begin_ + scanned;
  }
  // Fetched after the loop because Refill may have replaced the buffer.
  char* const buf = buffer_.get();
  const std::size_t line_begin = begin_;
  std::size_t line_end;
  if (hit != nullptr) {
    line_end = static_cast<std::size_t>(hit - buf);
    begin_ = line_end + 1;
  } else {
    if (begin_ == end_) return NextLineResult::kEnd;
    // begin_ is not advanced for a held line, so CurrentPosition still gives its start and a later
    // run can read it in full.
    if (hold_unended_last_line_ && buf[begin_] != '\0') {
      held_bytes_ = static_cast<std::int64_t>(end_ - begin_);
      return NextLineResult::kEnd;
    }
    line_end = end_;
    begin_ = end_;
  }
  // Counts the terminator, so it is the offset at which the next line starts.
  const std::int64_t after_line = buffer_file_offset_ + static_cast<std::int64_t>(begin_);

  std::string_view raw(buf + line_begin, line_end - line_begin);
  if (!raw.empty() && raw.front() == '\0') {
    // The NUL tail (space a server set aside at the end of the file) has no line end; a run of
    // NUL bytes ended by a line feed is a line in mid-file, skipped like any other unusable one.
    if (raw.back() == '\0' && hit == nullptr) return NextLineResult::kEnd;
    // A skipped NUL run moves the position past itself, whereas the NUL tail above ends reading
    // with the position still after the last line before it.
    line_position_bytes_ = after_line;
    return NextLineResult::kSkipped;
  }
  // "#Software:" a few characters into the line (a header after stray bytes).
  if (raw.size() > 10) {
    // Tries offsets 1 to 5; a three-byte UTF-8 mark, for example, puts the header at 3. More than
    // 10 bytes are required because one stray byte and the ten of "#Software:" make 11.
    const std::size_t limit = std::min<std::size_t>(6, raw.size());
    for (std::size_t i = 1; i < limit; ++i) {
      if (raw[i] == '#' && raw.substr(i, 10) == "#Software:") {
        raw.remove_prefix(i);
        break;
      }
    }
  }
  const std::string_view text = ascii::TrimControls(raw);
  if (text.empty()) return NextLineResult::kSkipped;
  // Set after the test for empty text, so blank lines do not move the position themselves; the
  // next line with content carries it past them.
  line_position_bytes_ = after_line;

  // The parser may have changed how the lines that follow are split (a header line).
  if (line_.separator != split_separator_ ||
      line_.quotes_open_fields_only != split_quotes_open_fields_only_) {
    SetSeparator(line_.separator);
  }
  // The quotes are rewritten inside the buffer before the split, and at equal length, so text
  // stays valid and the fields show the new characters.
  char* const first = buf + (text.data() - buf);
  if (line_.quotes_open_fields_only) {
    ReplaceEmptyQuoteFields(first, text.size(), line_.separator);
  } else {
    ReplaceEmptyQuotes(first, text.size());
  }
  line_.text = text;
  splitter_.Split(text, line_, split_limit_);
  // False tells that a split limit was in force and the stored fields may not be all of the
  // line's.
  split_whole_ = split_limit_ == FieldSplitter::kEveryField;
  return NextLineResult::kLine;
}

Status LogReader::WriteFormatSample(const std::filesystem::path& target) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is missing is refused too. An
  // existing file is kept and counts as success.
  const auto there = std::filesystem::symlink_status(target, ec);
  if (there.type() == std::filesystem::file_type::symlink)
    return Status::Io("Could not write " + target.string() + ": a link is in its place");
  if (std::filesystem::exists(there)) return Status::Ok();
  char head[kAccessDataBytes];
  const ssize_t got = ReadAt(fd_, head, sizeof head, 0);
  if (got < 0) return Status::Io("Could not write " + target.string(), errno);
  // Made new, never through a link, readable by the installation's group at most.
  const int out =
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (out < 0) return Status::Io("Could not write " + target.string(), errno);
  const bool written = ::write(out, head, static_cast<std::size_t>(got)) == got;
  // close stands first in the condition so that it runs even after a short write, which is
  // reported as a failure.
  if (::close(out) != 0 || !written) return Status::Io("Could not write " + target.string());
  return Status::Ok();
}

Status LogReader::CloseLog(const std::filesystem::path& data_folder) {
  if (fd_ < 0) return Status::Ok();
  Status result;
  // The name is compared in lower case and as a whole: "ACCESS_LOG" matches, "access.log" does
  // not.
  const std::string base = ascii::Lower(std::filesystem::path(file_name_).filename().string());
  if ((base == "access" || base == "access-log" || base == "access_log") &&
      LiesInItsOwnFolder(file_name_)) {
    // Must come before the close, since the sample is read through fd_. A failure here is
    // returned, but the log is closed all the same.
    result = WriteFormatSample(data_folder / "AccessData.txt");
  }
  ::close(fd_);
  fd_ = -1;
  line_ = LogLine();
  return result;
}

NulTailCheck CheckNulTail(const std::string& path, bool truncate,
                          std::int64_t resume_offset_bytes) {
  NulTailCheck check;
  check.truncate = truncate;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return check;  // an error counts as data following
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return check;
  }
  const std::int64_t size = static_cast<std::int64_t>(st.st_size);
  const std::int64_t from = std::max<std::int64_t>(0, resume_offset_bytes);
  bool found = false;
  bool failed = false;
  char block[4096];
  for (std::int64_t at = from; at < size && !found;) {
    const ssize_t got = ReadAt(fd, block, sizeof block, at);
    if (got < 0) {
      failed = true;
      break;
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (block[i] != '\0') {
        // The offset is absolute in the file: with a resume offset of 1000 and the first other
        // byte 200 further on, it is 1200.
        check.first_data_offset = at + i;
        found = true;
        break;
      }
    }
    at += got;
  }
  ::close(fd);
  check.data_follows = found || failed;
  // Only a tail that is all NUL bytes is cut, and never at 0 or past the end.
  if (truncate && !check.data_follows && from != 0 && from < size) {
    check.truncated = ::truncate(path.c_str(), static_cast<off_t>(from)) == 0;
  }
  return check;
}

}  // namespace orv::merge
