#pragma once
// Small routines the breakdown engine's file loop and the line parser share: number fields,
// two-digit texts, line dates, file-name words, companion log names, the file measure and the
// second field splitter.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mergemonitor/parser/log_line.h"

namespace orv::merge {

// The byte-count routine: trimmed; "-" or empty gives 0; cut at the first blank; a text that does
// not begin with a digit gives 0; otherwise its value as a 64-bit integer (0 when it is not one,
// e.g. it overflows or holds other characters after the digits).
std::int64_t NumberField(std::string_view text) noexcept;

// True when every character is a digit (true for an empty text).
bool AllDigits(std::string_view text) noexcept;

// "00" for 0, a leading "0" below 10, otherwise the number.
std::string TwoDigits(int value);

// The date-time of the parts with hour 0 (the arguments in the order the engine passes them);
// 0 when year, month or day is 0, not a number, or not a valid date.
double EncodeLineDate(std::string_view year, std::string_view month, std::string_view minute,
                      std::string_view second, std::string_view millisecond,
                      std::string_view day) noexcept;

// text with the first occurrence of word replaced (at most 200 characters after it kept); empty
// when the word does not occur.
std::string ReplaceWord(std::string_view text, std::string_view word, std::string_view replacement);

// The trimmed name cut at blanks into words (runs of blanks count as one): at most 20 words of at
// most 80 characters.
std::vector<std::string> SplitWords(std::string_view name);

// Reads the first 4,096 bytes of path: 1 when the first line ends in a carriage return without a
// line feed, else 2 (also for a missing file).
int LineEndOf(const std::string& path);

// The progress step of a file: its size / 200, at least 1 (also for a file that cannot be opened).
std::int64_t MeasureFile(const std::string& path);

// The second field splitter, for lines that must be split again. Fields begin after a run of tab,
// blank, "," and "|"; a field beginning with a double quote runs to the next one (quotes removed,
// an empty quoted field is "-"); otherwise in comma mode it runs to the next ",", else to the next
// character of separators, a "-" followed by such a character ending it too. A trailing "," is
// removed from a field, and in the first field a trailing "-" (a field left empty becomes "-");
// for log format 6 an empty field that is not at the end of the line becomes a blank. At most
// field_capacity - 5 fields are made. The fields are written to scratch (which must outlive out's
// use of them) and out points into it.
struct ResplitScratch {
  std::array<std::string, kMaxFields> texts;
};
int ResplitLine(std::string_view line, std::string_view separators, bool comma_mode, int log_format,
                int field_capacity, ResplitScratch& scratch, LogLine& out);

// Answers of the unknown-date and unknown-format prompt (the modal results of the form).
inline constexpr int kAnswerOk = 1;      // end the file, the run counts as cut short
inline constexpr int kAnswerAbort = 3;   // tell the driver "Orvix" and end the file
inline constexpr int kAnswerIgnore = 5;  // drop the line, count it
inline constexpr int kAnswerAll = 8;     // drop the line and ask no more for this run

// What the prompt is shown (the form's fields); the answer is one of the kAnswer values.
struct UnknownFormatQuestion {
  std::string_view file_path;
  std::int64_t line_number = 0;  // lines read + 1
  std::string_view line_text;
};

// The prompt the parser raises for a line whose date cannot be read. The merge monitor runs
// unattended, so its implementation answers from a setting without waiting.
class UnknownDatePrompt {
 public:
  virtual ~UnknownDatePrompt() = default;
  virtual int ShowUnknownFormat(const UnknownFormatQuestion& question) = 0;
  // True when every question is answered "ignore" with nobody asked, so that a question left
  // unasked changes nothing the run stores: the parse workers (copies of the parser on threads
  // of their own) then read lines of unknown dates without raising the prompt.
  virtual bool AnswersIgnoreUnasked() const noexcept { return false; }
};

// The unattended prompt: always the configured answer (default kAnswerIgnore).
class FixedAnswerPrompt final : public UnknownDatePrompt {
 public:
  explicit FixedAnswerPrompt(int answer = kAnswerIgnore) : answer_(answer) {}
  int ShowUnknownFormat(const UnknownFormatQuestion&) override { return answer_; }
  bool AnswersIgnoreUnasked() const noexcept override { return answer_ == kAnswerIgnore; }

 private:
  int answer_;
};

}  // namespace orv::merge
