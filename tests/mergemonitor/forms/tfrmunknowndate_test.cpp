#include "mergemonitor/forms/tfrmunknowndate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mergemonitor/parser/parse_file.h"

namespace orv::merge {
namespace {

TEST(UnknownDate, LogFileFieldsAreTwelveTwoDigitNumbers) {
  std::array<int, 12> columns{1, 2, 10, 30, 0, 5, 6, 7, 8, 9, 11, 12};
  const std::string text = FormatLogFileFields(columns);
  EXPECT_EQ(text.size(), 24u);
  EXPECT_EQ(text.substr(0, 8), "01021030");
  columns[0] = 123;
  columns[1] = -4;
  EXPECT_EQ(FormatLogFileFields(columns).substr(0, 4), "9900");
}

TEST(UnknownDate, UnattendedShowReturnsConfiguredAnswerOnDatePage) {
  EXPECT_EQ(TfrmUnknownDate().ShowModal(), ModalResult::kIgnore);
  EXPECT_EQ(TfrmUnknownDate(ModalResult::kAbort).ShowModal(), ModalResult::kAbort);
  EXPECT_EQ(TfrmUnknownDate().active_page(), "Date");
  // As the engine's prompt: the answers the parser acts on.
  TfrmUnknownDate all(ModalResult::kAll);
  EXPECT_EQ(all.ShowUnknownFormat({"/x.log", 12, "garbage"}), kAnswerAll);
  EXPECT_EQ(all.line_number(), 12);
  EXPECT_EQ(TfrmUnknownDate().ShowUnknownFormat({}), kAnswerIgnore);
}

struct OkRun {
  std::vector<std::string> informed;
  std::vector<TfrmUnknownDate::FormatChoice> stored;
  int questions = 0;
};

ModalResult PressOk(TfrmUnknownDate& form, bool answer, OkRun& run, Status store_result = {}) {
  return form.OkClick(
      [&](std::string_view q) {
        ++run.questions;
        EXPECT_EQ(q, "Use this format for analysis? ");
        return answer;
      },
      [&](std::string_view text) { run.informed.emplace_back(text); },
      [&](const TfrmUnknownDate::FormatChoice& c) {
        run.stored.push_back(c);
        return store_result;
      });
}

TEST(UnknownDate, OkWithoutDateFormatKeepsDialogAndStoresNothing) {
  TfrmUnknownDate form;
  form.set_date_format("   ");
  OkRun run;
  EXPECT_EQ(PressOk(form, true, run), ModalResult::kNone);
  EXPECT_EQ(run.questions, 0);
  EXPECT_TRUE(run.stored.empty());
  ASSERT_EQ(run.informed.size(), 1u);
  EXPECT_EQ(run.informed[0], "Please select a valid date format");
}

TEST(UnknownDate, OkStoresColumnsAndFormatOnlyWhenConfirmed) {
  TfrmUnknownDate form;
  form.set_date_format("DMY ");
  for (int i = 0; i < 12; ++i) form.set_column(i, i + 1);

  OkRun yes;
  EXPECT_EQ(PressOk(form, true, yes), ModalResult::kOk);
  ASSERT_EQ(yes.stored.size(), 1u);
  EXPECT_EQ(yes.stored[0].log_fil_flds, "010203040506070809101112");
  EXPECT_EQ(yes.stored[0].date_format, "DMY");

  OkRun no;
  EXPECT_EQ(PressOk(form, false, no), ModalResult::kOk);
  ASSERT_EQ(no.stored.size(), 1u);
  EXPECT_EQ(no.stored[0].log_fil_flds, "");
  EXPECT_FALSE(no.stored[0].date_format.has_value());
}

TEST(UnknownDate, FailedStoreIsReportedAndDialogStays) {
  TfrmUnknownDate form;
  form.set_date_format("YMD");
  OkRun run;
  EXPECT_EQ(PressOk(form, true, run, Status::Io("profile row is locked")), ModalResult::kNone);
  ASSERT_EQ(run.informed.size(), 1u);
  EXPECT_EQ(run.informed[0], "profile row is locked");
}

// The answer a person gives in the form reaches the line parser as the code it acts on: OK ends
// the file and flags the run as cut short, Abort ends it with "Orvix" for the driver, "Ignore this
// log entry" drops the line and asks again at the next one, "Ignore All further Errors" drops it
// and asks no more; a result without a button (the dialog stayed open) counts the line as a bad
// date.
TEST(UnknownDate, TheFormsAnswerReachesTheParser) {
  const std::string path = testing::WriteTemp("form_nodate.log",
                                              "#Fields: date time c-ip cs-uri-stem sc-status\n"
                                              "2004-13-45 10:11:12 1.1.1.1 /a 200\n"
                                              "2004-13-46 10:11:12 1.1.1.1 /b 200\n"
                                              "2004-05-06 10:11:12 1.1.1.1 /c 200\n");
  TfrmUnknownDate chooser;
  chooser.set_date_format("YMD");
  OkRun ok_run;
  TfrmUnknownDate no_format;
  OkRun no_format_run;
  struct Row {
    const char* button;
    ModalResult result;
    std::vector<ParseResult> ends;  // how the file ended early, if it did
    std::size_t lines;              // lines that gave a record
    std::int64_t bad_dates;
    std::int64_t asked;
  };
  const Row rows[] = {
      {"&OK", PressOk(chooser, true, ok_run), {ParseResult::kEndFileCutShort}, 0, 0, 1},
      {"Abort", TfrmUnknownDate::AbortClick(), {ParseResult::kEndFileOrvix}, 0, 0, 1},
      {"&Ignore this log entry", TfrmUnknownDate::IgnoreClick(), {}, 1, 2, 2},
      {"&Ignore All further Errors", TfrmUnknownDate::IgnoreAllClick(), {}, 1, 2, 1},
      {"&OK without a date format", PressOk(no_format, true, no_format_run), {}, 1, 2, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.button);
    // The form shown by the parser answers with what the button gave.
    struct Counting final : UnknownDatePrompt {
      explicit Counting(ModalResult result) : form(result) {}
      int ShowUnknownFormat(const UnknownFormatQuestion& q) override {
        ++asked;
        return form.ShowUnknownFormat(q);
      }
      TfrmUnknownDate form;
      std::int64_t asked = 0;
    } prompt(r.result);
    testing::ParseOptions opt;
    opt.prompt = &prompt;
    const testing::ParsedFile parsed = testing::ParseFile(path, opt);
    EXPECT_EQ(parsed.ends, r.ends);
    EXPECT_EQ(parsed.lines.size(), r.lines);
    EXPECT_EQ(parsed.bad_dates, r.bad_dates);
    EXPECT_EQ(prompt.asked, r.asked);
    // The form shows the number of the last line it was asked about (the header is line 1).
    EXPECT_EQ(prompt.form.line_number(), 1 + prompt.asked);
  }
}

}  // namespace
}  // namespace orv::merge
