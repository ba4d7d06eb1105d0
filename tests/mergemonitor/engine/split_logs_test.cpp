#include "mergemonitor/engine/split_logs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace orv::merge {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;
using test::WriteFile;

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string Fixture(const std::string& name) {
  return std::string(ORV_FIXTURES_DIR) + "/logs/split/" + name;
}

std::string RealData(const std::string& name) {
  if (const char* dir = std::getenv("ORV_REALDATA_DIR")) return std::string(dir) + "/" + name;
  return std::string(ORV_REALDATA_DIR) + "/" + name;
}

struct Joined {
  std::string referer;
  std::string agent;
  bool operator==(const Joined&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Joined& j) {
  return os << "{" << j.referer << " | " << j.agent << "}";
}

// The companions of every access line, read in one pass.
std::vector<Joined> JoinAll(const std::vector<std::string>& access, const SplitLogPaths& paths,
                            SplitLogJoin* join_out = nullptr) {
  SplitLogJoin local;
  SplitLogJoin& join = join_out != nullptr ? *join_out : local;
  EXPECT_TRUE(join.Open(paths).ok());
  std::vector<Joined> out;
  for (const std::string& line : access) {
    join.Take(line);
    out.push_back({join.referer(), join.agent()});
  }
  return out;
}

// The same, stopped after `first` lines, the position kept, and the rest read by a new join that
// starts from that position (the way a later run resumes).
std::vector<Joined> JoinResumed(const std::vector<std::string>& access, const SplitLogPaths& paths,
                                std::size_t first) {
  std::vector<Joined> out;
  SplitLogPosition at;
  {
    SplitLogJoin join;
    EXPECT_TRUE(join.Open(paths).ok());
    for (std::size_t i = 0; i < first; ++i) {
      join.Take(access[i]);
      out.push_back({join.referer(), join.agent()});
    }
    const auto round_trip = SplitLogPosition::Parse(join.Position().Text());
    EXPECT_TRUE(round_trip.has_value());
    at = round_trip.value_or(SplitLogPosition{});
  }
  SplitLogJoin join;
  EXPECT_TRUE(join.Open(paths, at).ok());
  for (std::size_t i = first; i < access.size(); ++i) {
    join.Take(access[i]);
    out.push_back({join.referer(), join.agent()});
  }
  return out;
}

TEST(SplitLogNames, CompanionsAreNamedAfterTheAccessLog) {
  TempFolder dir;
  fs::create_directories(dir.path() / "access");
  WriteFile(dir.path() / "access" / "www-referrer.log", "x -> /\n");
  struct Case {
    std::string access;
    std::string referer, agent;  // "" : no companions
  };
  const std::string d = (dir.path() / "access").string();
  const std::vector<Case> cases = {
      {d + "/access_log", d + "/referer_log", d + "/agent_log"},
      {d + "/Access.2024-03", d + "/referer.2024-03", d + "/agent.2024-03"},
      // Only a "referrer" file exists: it is taken.
      {d + "/www-access.log", d + "/www-referrer.log", d + "/www-agent.log"},
      // The folder's "access" never changes; a name without it has no companions.
      {d + "/combined.log", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access);
    const auto got = SplitLogCompanions(c.access);
    if (c.agent.empty()) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->referer, c.referer);
    EXPECT_EQ(got->agent, c.agent);
  }
  for (const auto& [name, companion] :
       std::vector<std::pair<std::string, bool>>{{"agent_log", true},
                                                 {"referer_log", true},
                                                 {"www-Referrer.log", true},
                                                 {"access_log", false},
                                                 {"access-agent.log", false},
                                                 {"ex240304.log", false}}) {
    EXPECT_EQ(IsSplitLogCompanionName(name), companion) << name;
  }
}

TEST(SplitLogNames, RequestPathOfAnAccessLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(1.2.3.4 - - [04/Mar/2024:10:00:00 +0000] "GET /a/b.html HTTP/1.1" 200 5)", "/a/b.html"},
      {R"(1.2.3.4 - - [04/Mar/2024:10:00:00 +0000] "GET /s?q=x HTTP/1.0" 200 5)", "/s"},
      {R"(1.2.3.4 - - [04/Mar/2024:10:00:00 +0000] "GET /old" 200 5)", "/old"},
      {R"(1.2.3.4 - - [04/Mar/2024:10:00:00 +0000] "GET http://h/x HTTP/1.1" 200 5)", "http://h/x"},
      {R"(1.2.3.4 - - [04/Mar/2024:10:00:00 +0000] " " 400 -)", ""},
      {R"(1.2.3.4 - - [04/Mar/2024:10:00:00 +0000] "-" 408 -)", ""},
      {R"(1.2.3.4 - - [04/Mar/2024:10:00:00 +0000] "GARBAGE" 400 -)", ""},
      {"#Fields: date time", ""},
  };
  for (const auto& [line, path] : cases) EXPECT_EQ(NcsaRequestPath(line), path) << line;
}

TEST(SplitLogPosition, TextRoundTripsAndRefusesOtherTexts) {
  const SplitLogPosition p{231657, 92575, 0x8000000000000005ull};
  EXPECT_EQ(p.Text(), "agent=231657;referer=92575;taken=8000000000000005");
  EXPECT_EQ(SplitLogPosition::Parse(p.Text()), p);
  for (const char* bad :
       {"", "agent=1;referer=2", "agent=-1;referer=2;taken=0", "agent=1;referer=2;taken=zz",
        "agent=1;referer=2;taken=0;x=1", "00030300020404300506083007303030303030"}) {
    EXPECT_FALSE(SplitLogPosition::Parse(bad).has_value()) << bad;
  }
}

const std::string kChrome =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/122.0.0.0 Safari/537.36";
const std::string kFirefox =
    "Mozilla/5.0 (X11; Linux x86_64; rv:123.0) Gecko/20100101 Firefox/123.0";
const std::string kBot = "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)";
const std::string kSafari =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_3) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.3 Safari/605.1.15";

TEST(SplitLogJoin, EachAccessLineGetsItsReferrerAndAgent) {
  const auto paths = SplitLogCompanions(Fixture("access_log"));
  ASSERT_TRUE(paths.has_value());
  SplitLogJoin join;
  const std::vector<Joined> got = JoinAll(Lines(Fixture("access_log")), *paths, &join);
  const std::vector<Joined> want = {
      {"", kChrome},                         // typed in: no referrer
      {"http://www.example.com/", kChrome},  // the referrer lines of the page's
      {"http://www.example.com/", kChrome},  //   files came in another order
      {"", ""},                              // 400 without a request: nothing
      {"http://www.google.com/search?q=shop+hours", kFirefox},
      {"", kBot},
      {"http://www.example.com/faq.html", kBot},
      {"http://www.bing.com/search?q=about+us", kSafari},  // its query is not in the path
      {"http://www.example.com/about.html?lang=de", kSafari},
      {"", kSafari},  // from the cache, without a referrer: the earlier line is not used again
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(join.referers_dropped(), 0);
  EXPECT_EQ(join.agents_missing(), 0);
  EXPECT_EQ(join.agent_read_offset(), static_cast<std::int64_t>(fs::file_size(paths->agent)));
  EXPECT_EQ(join.referer_read_offset(), static_cast<std::int64_t>(fs::file_size(paths->referer)));
}

TEST(SplitLogJoin, ServersThatWriteALineForEveryRequest) {
  // Empty values ("-") for requests without the header, and for a connection that sent nothing.
  TempFolder dir;
  WriteFile(dir.path() / "access_log",
            "1.1.1.1 - - [04/Mar/2024:10:00:00 +0000] \"GET / HTTP/1.1\" 200 5\n"
            "1.1.1.1 - - [04/Mar/2024:10:00:01 +0000] \" \" 400 -\n"
            "1.1.1.1 - - [04/Mar/2024:10:00:02 +0000] \"GET /b.html HTTP/1.1\" 200 5\n");
  WriteFile(dir.path() / "agent_log", "-\n-\nCurl/8.5\n");
  WriteFile(dir.path() / "referer_log", "- -> /\n- -> -\nhttp://x/ -> /b.html\n");
  const auto paths = SplitLogCompanions((dir.path() / "access_log").string());
  ASSERT_TRUE(paths.has_value());
  SplitLogJoin join;
  const std::vector<Joined> got = JoinAll(Lines(dir.path() / "access_log"), *paths, &join);
  const std::vector<Joined> want = {{"-", "-"}, {"-", "-"}, {"http://x/", "Curl/8.5"}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(join.referers_dropped(), 0);
}

TEST(SplitLogJoin, LookAheadAndAgeAreBounded) {
  // A request without a referrer never takes a line that lies further ahead than the look-ahead;
  // a referrer line no request takes is dropped in time and does not block the ones after it.
  TempFolder dir;
  std::string access, referer;
  auto request = [&access](const std::string& path) {
    access += "1.1.1.1 - - [04/Mar/2024:10:00:00 +0000] \"GET " + path + " HTTP/1.1\" 200 5\n";
  };
  request("/home.html");                           // typed in
  referer += "http://orphan/ -> /nowhere.html\n";  // a line without its access line
  for (int i = 0; i < SplitLogJoin::kRefererLookAhead; ++i) {
    request("/p" + std::to_string(i) + ".html");
    referer += "http://a/ -> /p" + std::to_string(i) + ".html\n";
  }
  request("/home.html");  // followed a link
  referer += "http://b/ -> /home.html\n";
  for (int i = 0; i < SplitLogJoin::kRefererMaxAge + 5; ++i) {
    request("/q" + std::to_string(i) + ".html");
    referer += "http://c/ -> /q" + std::to_string(i) + ".html\n";
  }
  WriteFile(dir.path() / "access_log", access);
  WriteFile(dir.path() / "referer_log", referer);
  const auto paths = SplitLogCompanions((dir.path() / "access_log").string());
  ASSERT_TRUE(paths.has_value());
  SplitLogJoin join;
  const std::vector<Joined> got = JoinAll(Lines(dir.path() / "access_log"), *paths, &join);
  ASSERT_EQ(got.size(), 2u + SplitLogJoin::kRefererLookAhead + SplitLogJoin::kRefererMaxAge + 5);
  EXPECT_EQ(got[0].referer, "");
  for (int i = 1; i <= SplitLogJoin::kRefererLookAhead; ++i) EXPECT_EQ(got[i].referer, "http://a/");
  EXPECT_EQ(got[SplitLogJoin::kRefererLookAhead + 1].referer, "http://b/");
  for (std::size_t i = SplitLogJoin::kRefererLookAhead + 2; i < got.size(); ++i)
    EXPECT_EQ(got[i].referer, "http://c/") << i;
  EXPECT_EQ(join.referers_dropped(), 1);  // the orphan
  EXPECT_EQ(join.agents_missing(), 0);    // there is no agent log at all
  EXPECT_EQ(join.referer_read_offset(), static_cast<std::int64_t>(referer.size()));
}

// Stopped after any line and resumed from the stored position, every access line gets what one
// pass gives it: no companion line is used twice, none that waited in the look-ahead is lost.
TEST(SplitLogJoin, ResumeAfterAnyLineGivesWhatOnePassGives) {
  struct Triple {
    std::string access;
    bool real;
  };
  for (const Triple& t : {Triple{Fixture("access_log"), false},
                          Triple{RealData("ncsa-split-xeryko/access_log"), true}}) {
    SCOPED_TRACE(t.access);
    if (t.real && !fs::exists(t.access)) continue;  // the real triple is optional
    const std::vector<std::string> access = Lines(t.access);
    const auto paths = SplitLogCompanions(t.access);
    ASSERT_TRUE(paths.has_value());
    const std::vector<Joined> whole = JoinAll(access, *paths);
    // Every line for the small triple; a spread of stops for the real one.
    const std::size_t step = t.real ? 37 : 1;
    for (std::size_t first = 0; first <= access.size(); first += step) {
      ASSERT_EQ(JoinResumed(access, *paths, first), whole) << "stopped after " << first;
    }
  }
}

TEST(SplitLogJoin, RealTripleUsesEveryCompanionLine) {
  const std::string access_path = RealData("ncsa-split-xeryko/access_log");
  if (!fs::exists(access_path)) GTEST_SKIP() << "no " << access_path;
  const auto paths = SplitLogCompanions(access_path);
  ASSERT_TRUE(paths.has_value());
  const std::vector<std::string> access = Lines(access_path);
  SplitLogJoin join;
  const std::vector<Joined> got = JoinAll(access, *paths, &join);
  // 2,264 lines: 177 of them 400s without a request, which have no agent line (2,087 agent
  // lines); every one of the 1,892 referrer lines finds its request.
  int with_agent = 0, with_referer = 0, root_with_referer = 0;
  for (std::size_t i = 0; i < access.size(); ++i) {
    with_agent += !got[i].agent.empty();
    with_referer += !got[i].referer.empty();
    root_with_referer += !got[i].referer.empty() && NcsaRequestPath(access[i]) == "/";
  }
  EXPECT_EQ(with_agent, 2087);
  EXPECT_EQ(with_referer, 1892);
  EXPECT_EQ(root_with_referer, 19);
  EXPECT_EQ(join.referers_dropped(), 0);
  EXPECT_EQ(join.agents_missing(), 0);
  EXPECT_EQ(join.agent_read_offset(), static_cast<std::int64_t>(fs::file_size(paths->agent)));
  // The reload at 23:37:34 (line 134) followed a link; the visit at 23:34:57 (line 120) was typed.
  EXPECT_EQ(got[133].referer, "http://localhost/");
  EXPECT_EQ(got[119].referer, "");
}

TEST(SplitLogJoin, ACompanionReplacedByAShorterOneStartsAgain) {
  TempFolder dir;
  WriteFile(dir.path() / "access_log",
            "1.1.1.1 - - [04/Mar/2024:10:00:00 +0000] \"GET /a HTTP/1.1\" 200 5\n");
  WriteFile(dir.path() / "agent_log", "NewAgent/1\n");
  WriteFile(dir.path() / "referer_log", "http://new/ -> /a\n");
  const auto paths = SplitLogCompanions((dir.path() / "access_log").string());
  ASSERT_TRUE(paths.has_value());
  SplitLogJoin join;
  ASSERT_TRUE(join.Open(*paths, SplitLogPosition{5000, 7000, 3}).ok());
  join.Take(Lines(dir.path() / "access_log")[0]);
  EXPECT_EQ(join.agent(), "NewAgent/1");
  EXPECT_EQ(join.referer(), "http://new/");
}

}  // namespace
}  // namespace orv::merge
