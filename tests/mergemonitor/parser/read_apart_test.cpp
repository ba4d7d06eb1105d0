// Lines read apart: a line the parser says it reads apart (LineParser::ReadsApart) is parsed by a
// copy of the parser (ApartCopy) made after the last line the parser read itself, as the merge's
// parse workers do. Every record, every drop count and the file's end must be those of the parser
// reading every line itself, for every log shape and the settings that give the parser state
// along the lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mergemonitor/parser/engine_helpers.h"
#include "mergemonitor/parser/parse_file.h"
#include "mergemonitor/parser/tfrmcookie.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;
using testing::ParsedFile;
using testing::ParseFile;
using testing::ParseOptions;

// Every value the parser gives a record.
std::string RecordText(const TMyInfo& i) {
  std::string t;
  for (std::string_view v : {i.DDateHour.view(),
                             i.DYear.view(),
                             i.DMonth.view(),
                             i.DDay.view(),
                             i.DTime.view(),
                             i.IP.view(),
                             i.ServerIP.view(),
                             i.ServerPort.view(),
                             i.Cached.view(),
                             std::string_view(i.URL),
                             std::string_view(i.QueryParams),
                             std::string_view(i.Referer),
                             std::string_view(i.Host),
                             i.AuthUser.view(),
                             i.Agent.view(),
                             std::string_view(i.AgentText),
                             i.SessionID.view(),
                             i.FileType.view(),
                             i.ClientLabel.view(),
                             i.DomainSuffix.view(),
                             i.KeysIndex.view(),
                             i.CampaignSource.view(),
                             i.Campaign.view(),
                             i.TransType.view(),
                             std::string_view(i.CampaignDetail)}) {
    t.append(v);
    t += '|';
  }
  for (double v : {i.DDateTime, i.DDateOnly, i.DDateTimeShifted, i.DDateTimeRaw}) {
    char number[40];
    std::snprintf(number, sizeof number, "%.17g|", v);
    t += number;
  }
  for (std::int64_t v :
       {std::int64_t{i.DWeekNo}, std::int64_t{i.StatusCode}, i.Hits, i.Bytes, i.PageViews,
        static_cast<std::int64_t>(i.OwnQueryLength), std::int64_t{i.KeepQuery},
        std::int64_t{i.IsImage}, std::int64_t{i.IsDownload}})
    t += std::to_string(v) + '|';
  return t;
}

// The first difference of the two reads of one file, "" when none.
std::string Difference(const ParsedFile& itself, const ParsedFile& apart) {
  if (itself.lines.size() != apart.lines.size())
    return "records " + std::to_string(itself.lines.size()) + " / " +
           std::to_string(apart.lines.size());
  for (std::size_t n = 0; n < itself.lines.size(); ++n) {
    const std::string a = RecordText(itself.lines[n]);
    const std::string b = RecordText(apart.lines[n]);
    if (a != b) return "record " + std::to_string(n + 1) + ":\n  " + a + "\n  " + b;
  }
  if (itself.ends != apart.ends) return "the file ends otherwise";
  if (itself.bad_dates != apart.bad_dates || itself.dropped != apart.dropped ||
      itself.failed != apart.failed)
    return "drop counts " + std::to_string(itself.bad_dates) + "/" +
           std::to_string(itself.dropped) + "/" + std::to_string(itself.failed) + " against " +
           std::to_string(apart.bad_dates) + "/" + std::to_string(apart.dropped) + "/" +
           std::to_string(apart.failed);
  if (itself.log_format != apart.log_format || itself.map_text != apart.map_text)
    return "format " + itself.map_text + " / " + apart.map_text;
  if (itself.position != apart.position) return "position";
  return "";
}

// Shapes that carry state along the lines: "#Date:" headers of a log without a date column, a
// "#Fields:" change, comments, lines of an unreadable time, a common log with a user name of
// blanks and junk before its first line.
std::vector<std::string> WrittenLogs() {
  std::string w3c =
      "#Software: Microsoft Internet Information Services 6.0\n#Date: 2024-03-03 00:00:00\n"
      "#Fields: time c-ip cs-method cs-uri-stem sc-status sc-bytes cs(User-Agent)\n";
  std::string common = "garbage before the log\n";
  for (int n = 0; n < 3000; ++n) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", n % 24, 10 + n % 50, 10 + n % 37);
    const std::string time = clock;
    if (n % 700 == 350) w3c += "#Date: 2024-03-0" + std::to_string(4 + n / 700) + " 00:00:00\n";
    if (n == 1800)
      w3c += "#Fields: time cs-method cs-uri-stem c-ip sc-bytes sc-status cs(User-Agent)\n";
    if (n % 211 == 5) w3c += "#Remark: rotated\n";
    if (n % 97 == 3) w3c += "99:61:00 10.0.0.1 GET /late.html 200 10 -\n";
    const std::string ip = "10.0." + std::to_string(n % 3) + "." + std::to_string(n % 101);
    const std::string path = "/p" + std::to_string(n % 17) + (n % 5 == 0 ? ".gif" : ".html");
    if (n < 1800)
      w3c += time + " " + ip + " GET " + path + " 200 " + std::to_string(n) + " Mozilla/5.0\n";
    else
      w3c += time + " GET " + path + " " + ip + " " + std::to_string(n) + " 404 Mozilla/5.0\n";
    common += ip + " - " + (n % 13 == 0 ? "John Begood" : "-") + " [0" + std::to_string(1 + n % 9) +
              "/Mar/2024:" + time + " +0100] \"GET " + path + "?a=" + std::to_string(n % 7) +
              " HTTP/1.0\" 200 " + std::to_string(n) + "\n";
  }
  return {testing::WriteTemp("ex240303.log", w3c), testing::WriteTemp("common.log", common)};
}

// Every fixture log and real log, and the written ones.
std::vector<std::string> AllLogs() {
  std::vector<std::string> paths = WrittenLogs();
  for (const std::string& folder :
       {std::string(ORV_FIXTURES_DIR) + "/logs", testing::RealDataDir()}) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
      if (entry.is_regular_file() && entry.path().filename() != "README.md")
        paths.push_back(entry.path().string());
  }
  return paths;
}

struct SettingsCase {
  const char* name;
  std::function<void(ParseOptions&)> set;
};

TEST(LinesReadApart, ACopyReadsThemAsTheParserItselfDoes) {
  TfrmCookie cookies;
  const SettingsCase cases[] = {
      {"the profile's defaults", [](ParseOptions&) {}},
      {"a time-zone shift and hours only",
       [](ParseOptions& o) {
         o.settings.time_zone_hours = -5;
         o.settings.count_by_hour_only = true;
       }},
      {"unique date-times", [](ParseOptions& o) { o.settings.unique_date_times = true; }},
      {"cookie tracking",
       [&cookies](ParseOptions& o) {
         o.settings.uses_cookies = true;
         o.cookies = &cookies;
       }},
      {"a date order and kept queries",
       [](ParseOptions& o) {
         o.settings.date_format = "DMY";
         o.settings.keep_all_queries = true;
       }},
  };
  const std::vector<std::string> logs = AllLogs();
  ASSERT_GT(logs.size(), 20u);
  std::int64_t read_apart = 0;
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& path : logs) {
      SCOPED_TRACE(path);
      ParseOptions itself;
      c.set(itself);
      ParseOptions apart = itself;
      apart.apart = true;
      const ParsedFile a = ParseFile(path, itself);
      const ParsedFile b = ParseFile(path, apart);
      EXPECT_EQ(Difference(a, b), "");
      read_apart += b.read_apart;
    }
  }
  // Most lines of the logs are read apart (the copies are used, not only made).
  EXPECT_GT(read_apart, 10000);
}

// A prompt that is asked about lines of unknown dates: the lines after such a question depend on
// its answer, so they are read by the parser itself until nothing can be asked any more.
TEST(LinesReadApart, OnlyWhereNoPromptCanBeAsked) {
  const std::string path = WrittenLogs().front();  // lines of an unreadable time all through
  struct Counting final : UnknownDatePrompt {
    Counting(int given, bool may_be_unasked) : answer(given), unasked(may_be_unasked) {}
    int ShowUnknownFormat(const UnknownFormatQuestion&) override {
      ++asked;
      return answer;
    }
    bool AnswersIgnoreUnasked() const noexcept override { return unasked; }
    int answer;
    bool unasked;
    int asked = 0;
  };
  struct Row {
    const char* name;
    int answer;
    bool unasked;      // the prompt says it may be left unasked
    bool reads_apart;  // lines are read apart at all
    int asked_apart;   // questions asked with lines read apart
  };
  const Row rows[] = {
      {"ignore, asked each time", kAnswerIgnore, false, false, 31},
      // Asked once: about the one line of an unknown date among the first data lines after the
      // header (the FTP test's lines, read by the parser itself).
      {"ignore, may be left unasked", kAnswerIgnore, true, true, 1},
      {"all: asked once, then nothing more", kAnswerAll, false, true, 1},
      {"ok: the file ends at the first", kAnswerOk, false, false, 1},
      {"abort: the file ends at the first", kAnswerAbort, false, false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Counting itself_prompt(r.answer, r.unasked);
    Counting apart_prompt(r.answer, r.unasked);
    ParseOptions itself;
    itself.prompt = &itself_prompt;
    ParseOptions apart;
    apart.prompt = &apart_prompt;
    apart.apart = true;
    const ParsedFile a = ParseFile(path, itself);
    const ParsedFile b = ParseFile(path, apart);
    EXPECT_EQ(Difference(a, b), "");
    EXPECT_EQ(b.read_apart > 0, r.reads_apart);
    EXPECT_EQ(apart_prompt.asked, r.asked_apart);
  }
}

}  // namespace
}  // namespace orv::merge
