#pragma once
// TfrmUnknownDate ("Unknown Log Format"): the prompt the engine raises when it cannot read a log
// line's date or column layout.
//
// On this system nobody sits in front of the merge monitor, so the prompt never waits: ShowModal
// returns the configured unattended answer at once (default kIgnore: the line is dropped and
// counted). The form's state and its "&OK" step are kept so that a caller that does have a person
// to ask (or a test) can drive it: choose a date format, set the twelve column numbers, press OK.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "mergemonitor/parser/engine_helpers.h"

namespace orv::merge {

// The modal results, numbered as the engine's prompt answers (parser/engine_helpers.h).
enum class ModalResult : int {
  kNone = 0,
  kOk = kAnswerOk,
  kAbort = kAnswerAbort,
  kIgnore = kAnswerIgnore,
  kAll = kAnswerAll,
};

// The columns beside the twelve spin edits, in order.
inline constexpr std::array<const char*, 12> kUnknownDateColumns = {
    "Time",  "Date",   "IP Address", "Auth. User", "Method", "Stem",
    "Query", "Status", "Bytes",      "Agent",      "Cookie", "Referer"};
// The items of the date-format list.
inline constexpr std::array<const char*, 5> kUnknownDateFormats = {"Auto-detect", "YMD", "YDM",
                                                                   "DMY", "MDY"};

// The twelve column numbers as the profile field LOGFILFLDS stores them: each as two digits
// ("%2.2d"), 24 characters in all. Values outside 0..99 are clamped so the text keeps its width.
std::string FormatLogFileFields(const std::array<int, 12>& columns);

class TfrmUnknownDate final : public UnknownDatePrompt {
 public:
  // What "&OK" writes to the current profile row.
  struct FormatChoice {
    std::string log_fil_flds;                // LOGFILFLDS: 24 digits, or "" when not confirmed
    std::optional<std::string> date_format;  // DATEFORMAT: set only when confirmed
  };
  // Asks a yes/no question; an unattended caller answers with its configured default.
  using Confirm = std::function<bool(std::string_view question)>;
  // Shows an information; an unattended caller writes it to the day log.
  using Inform = std::function<void(std::string_view text)>;
  // Writes the choice into the current profile row and posts it. A failure is returned as is.
  using StoreChoice = std::function<Status(const FormatChoice& choice)>;

  explicit TfrmUnknownDate(ModalResult unattended_answer = ModalResult::kIgnore)
      : unattended_answer_(unattended_answer) {}

  // The page shown first ("Date").
  const std::string& active_page() const { return active_page_; }
  void set_date_format(std::string text) { date_format_ = std::move(text); }
  const std::string& date_format() const { return date_format_; }
  // Column i (0..11, the order of kUnknownDateColumns) of the map.
  void set_column(int i, int value) { columns_.at(static_cast<std::size_t>(i)) = value; }
  const std::array<int, 12>& columns() const { return columns_; }

  // Unattended: returns the configured answer without waiting.
  ModalResult ShowModal() const { return unattended_answer_; }
  // The engine's prompt: the question is shown (line number, line, file) and the modal result
  // returned, so an unattended run never waits.
  int ShowUnknownFormat(const UnknownFormatQuestion& question) override {
    line_number_ = question.line_number;
    return static_cast<int>(ShowModal());
  }
  std::int64_t line_number() const { return line_number_; }
  // Unattended "ignore": a question left unasked (by a parse worker) only leaves line_number()
  // at the last line asked on the engine's side.
  bool AnswersIgnoreUnasked() const noexcept override {
    return unattended_answer_ == ModalResult::kIgnore;
  }

  // "&OK": with no date format chosen, informs "Please select a valid date format" and returns
  // kNone (the dialog stays, nothing is stored). Otherwise asks "Use this format for analysis? ":
  // yes stores the 24-digit column text and the date format, no stores an empty LOGFILFLDS; then
  // returns kOk. A failed store returns kNone (the dialog stays) after informing its message.
  ModalResult OkClick(const Confirm& confirm, const Inform& inform, const StoreChoice& store);

  // The other buttons ("File Viewer" is the caller's: it starts the file viewer).
  static ModalResult AbortClick() { return ModalResult::kAbort; }
  static ModalResult IgnoreClick() { return ModalResult::kIgnore; }
  static ModalResult IgnoreAllClick() { return ModalResult::kAll; }

 private:
  ModalResult unattended_answer_;
  std::int64_t line_number_ = 0;
  std::string active_page_ = "Date";
  std::string date_format_;
  std::array<int, 12> columns_{};
};

}  // namespace orv::merge
