/*
 * Checks how a log line is cut at separators while quotes and brackets hold text together. The
 * table runs each line whole and then again under a rising field limit, so stopping early must
 * never change the fields already found. The last test separates the number of fields counted from
 * the number stored, which differ on very long lines.
 */
#include "mergemonitor/parser/field_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orv::merge {
namespace {

// Copies the fields into strings, so the result can outlive the local LogLine and be compared as a
// whole list.
std::vector<std::string> Split(std::string_view line, std::string_view seps, bool count_empty) {
  LogLine out;
  SplitFields(line, seps, count_empty, out);
  std::vector<std::string> got;
  for (int i = 0; i < out.field_count; ++i) got.emplace_back(out.Field(i));
  return got;
}

struct SplitCase {
  const char* name;
  const char* line;
  const char* seps;
  // When true, two neighbouring separators enclose an empty field, as comma logs need; when false,
  // a run of them acts as one.
  bool count_empty;
  std::vector<std::string> fields;
};

TEST(FieldSplitter, Cases) {
  // A quote or bracket groups text only at the start of a field and only its own closer ends it.
  // Quotes around a whole field are dropped, but brackets stay unless the field ends the line: "[d
  // e]" before " f" keeps them, "[b c]" at the end does not.
  const SplitCase cases[] = {
      {"quoted without quotes, bracketed keeps brackets",
       R"(a "b c" [d e] f)",
       " ",
       false,
       {"a", "b c", "[d e]", "f"}},
      {"two commas give an empty field", "a,,b", ",", true, {"a", "", "b"}},
      {"two blanks give none", "a  b", " ", false, {"a", "b"}},
      {"trailing comma gives a last empty field", "a,b,", ",", true, {"a", "b", ""}},
      {"empty quotes count one empty field with count_empty",
       R"(a,"",b)",
       ",",
       true,
       {"a", "", "b"}},
      {"empty quotes store nothing without count_empty", R"(a "" b)", " ", false, {"a", "b"}},
      {"unclosed quote at the end loses its opener", R"(a "b c)", " ", false, {"a", "b c"}},
      {"closed quote at the end loses both quotes", R"(a "b c")", " ", false, {"a", "b c"}},
      {"bracket at the end loses its brackets", "a [b c]", " ", false, {"a", "b c"}},
      {"quote inside a plain field keeps the field whole",
       R"(ab"c d"e f)",
       " ",
       false,
       {R"(ab"c d"e)", "f"}},
      {"text after a closing quote continues the field",
       R"("ab"cd ef)",
       " ",
       false,
       {R"("ab"cd)", "ef"}},
      {"a bracket inside quotes does not end them",
       R"x("Mozilla [en] (X)" 200)x",
       " ",
       false,
       {"Mozilla [en] (X)", "200"}},
      {"a quote inside brackets does not end them",
       R"([a"b c] d)",
       " ",
       false,
       {R"([a"b c])", "d"}},
      {"tab separated with empty fields", "a\t\tb\t", "\t", true, {"a", "", "b", ""}},
      {"separator set with a quote splits nothing", "a b", "\"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Split(c.line, c.seps, c.count_empty), c.fields);
    // A split that stops after `most` fields gives the first fields of the whole split.
    for (std::size_t most = 1; most <= c.fields.size() + 1; ++most) {
      SCOPED_TRACE("at most " + std::to_string(most));
      LogLine out;
      FieldSplitter(c.seps, c.count_empty).Split(c.line, out, static_cast<int>(most));
      std::vector<std::string> got;
      for (int i = 0; i < out.field_count; ++i) got.emplace_back(out.Field(i));
      // The limit goes one past the real count, where it must have no effect: for "a,,b" limits 1
      // to 4 give 1, 2, 3 and 3 fields.
      const std::size_t first = std::min(most, c.fields.size());
      EXPECT_EQ(got, std::vector<std::string>(c.fields.begin(), c.fields.begin() + first));
    }
  }
}

TEST(FieldSplitter, CombinedLogLine) {
  const std::string line =
      R"(127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] "GET /a.gif HTTP/1.0" 200 2326 )"
      R"x("http://www.example.com/start.html" "Mozilla/4.08 [en] (Win98; I ;Nav)")x";
  // The date keeps its brackets because more fields follow it, while the request, referer and
  // agent lose their quotes. The "[en]" within the agent is plain text, which leaves nine fields.
  EXPECT_EQ(
      Split(line, " ", false),
      (std::vector<std::string>{
          "127.0.0.1", "-", "frank", "[10/Oct/2000:13:55:36 -0700]", "GET /a.gif HTTP/1.0", "200",
          "2326", "http://www.example.com/start.html", "Mozilla/4.08 [en] (Win98; I ;Nav)"}));
}

TEST(FieldSplitter, StoresAtMostMaxFieldsButCountsAll) {
  std::string line;
  for (int i = 0; i < 60; ++i) line += "x ";
  LogLine out;
  // The return value goes on counting after storage is full, so a caller must loop to field_count
  // and not to the returned number.
  EXPECT_EQ(SplitFields(line, " ", false, out), 60);
  EXPECT_EQ(out.field_count, kMaxFields);
  // An index outside the stored fields reads as empty, so looking up a column the line lacks needs
  // no bounds check.
  EXPECT_EQ(out.Field(kMaxFields), "");
  EXPECT_EQ(out.Field(-1), "");
}

}  // namespace
}  // namespace orv::merge
