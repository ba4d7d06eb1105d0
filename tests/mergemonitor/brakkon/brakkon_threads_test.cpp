// The same logs merged by brakkon with Control\MergeThreads 1 (every line read and counted on one
// thread) and with several threads: every row of every table of every profile's statistics file,
// and the profile's dates and position, the same.
//
// The logs: the real logs of ORV_REALDATA_DIR when present; a generated combined log whose
// clients come back all through the file (their visits cross every hand-over between the threads)
// with repeated seconds, errors, images, searches and downloads (also through an exclude
// filter); a W3C log whose columns change
// at a "#Fields:" header in mid-file; a generated split triple (access, referrer and agent logs);
// logs with dropped lines, comments and "#Date:" headers in mid-file (see WriteWithDrops), also
// with the unknown-date prompt answering "All"; and the combined log again under the smallest line
// cap, so that each run stops in mid-file and the next goes on from the resume position, the later
// runs with conversion pages and watches.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mergemonitor/brakkon/brakkon_harness.h"
#include "shared/site_folders.h"

namespace orv::merge::testing {
namespace {

fs::path RealDataDir() {
  if (const char* dir = std::getenv("ORV_REALDATA_DIR")) return dir;
  return ORV_REALDATA_DIR;
}

// A small seeded generator: the same numbers on every machine.
class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : state_(seed) {}
  int Below(int n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_;
};

constexpr const char* kPaths[] = {
    "/",           "/index.html", "/products/shoes.html", "/products/hats.html", "/about/",
    "/img/a.gif",  "/img/b.jpg",  "/favicon.ico",         "/files/setup.zip",    "/cart.asp",
    "/search.asp", "/contact",    "/products/",           "/blog/2024/post.html"};
constexpr const char* kReferrers[] = {
    "-", "http://www.google.com/search?q=blue+shoes",
    "http://www.bing.com/search?q=red+hats&form=x", "http://example.org/links.html",
    "http://www.shop.test/index.html", "http://search.yahoo.com/search?p=shoe+shop",
    // Blanks that the search phrases' step makes fewer again.
    "http://www.google.com/search?q=blue+++++suede+shoes"};
constexpr const char* kAgents[] = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0 Safari/537.36",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.0 Safari/605.1.15",
    "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Googlebot/2.1 (+http://www.google.com/bot.html)",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"};
constexpr int kStatuses[] = {200, 200, 200, 200, 200, 200, 304, 404, 500, 302};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Request {
  std::string ip, user, time_ncsa, date_w3c, time_w3c, path, query, referrer, agent;
  int status = 200;
  int bytes = 0;
};

// `lines` requests of 300 clients over two days: seconds repeat, a client's lines are spread
// through the whole file, and some clients stay away long enough to start new visits.
std::vector<Request> MakeRequests(int lines, std::uint64_t seed) {
  Numbers n(seed);
  std::vector<Request> out;
  int seconds = 0;
  for (int i = 0; i < lines; ++i) {
    seconds += n.Below(4) == 0 ? n.Below(400) : n.Below(2);
    const int day = 3 + seconds / 86400;
    const int in_day = seconds % 86400;
    char ncsa[96];
    std::snprintf(ncsa, sizeof ncsa, "%02d/%s/2024:%02d:%02d:%02d +0000", day, kMonths[2],
                  in_day / 3600, in_day / 60 % 60, in_day % 60);
    char date[40];
    std::snprintf(date, sizeof date, "2024-03-%02d", day);
    char time[64];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", in_day / 3600, in_day / 60 % 60,
                  in_day % 60);
    Request r;
    r.ip = "10.0." + std::to_string(n.Below(3)) + "." + std::to_string(n.Below(100));
    r.user = n.Below(20) == 0 ? "alice" : "-";
    r.time_ncsa = ncsa;
    r.date_w3c = date;
    r.time_w3c = time;
    r.path = kPaths[n.Below(static_cast<int>(std::size(kPaths)))];
    if (r.path == "/search.asp") r.query = "q=shoes+" + std::to_string(n.Below(5));
    if (r.path == "/cart.asp") r.query = "item=" + std::to_string(n.Below(9)) + "&zztype=order";
    // Paid landings: the visit's referrer and traffic source are marked paid.
    if (r.path == "/" && n.Below(8) == 0) r.query = "source=overture&campaign=spring";
    r.referrer = kReferrers[n.Below(static_cast<int>(std::size(kReferrers)))];
    r.agent = kAgents[n.Below(static_cast<int>(std::size(kAgents)))];
    r.status = kStatuses[n.Below(static_cast<int>(std::size(kStatuses)))];
    r.bytes = r.status == 304 ? 0 : 200 + n.Below(90000);
    out.push_back(std::move(r));
  }
  return out;
}

std::string NcsaRequest(const Request& r) {
  return "\"GET " + r.path + (r.query.empty() ? "" : "?" + r.query) + " HTTP/1.1\"";
}

void WriteCombined(const fs::path& file, const std::vector<Request>& requests) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const Request& r : requests)
    out << r.ip << " - " << r.user << " [" << r.time_ncsa << "] " << NcsaRequest(r) << ' '
        << r.status << ' ' << r.bytes << " \"" << r.referrer << "\" \"" << r.agent << "\"\n";
}

std::string W3cText(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '+';
  return text.empty() ? "-" : text;
}

// The columns change after the first half, at a second header (a server restart).
void WriteW3c(const fs::path& file, const std::vector<Request>& requests) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::size_t half = requests.size() / 2;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const Request& r = requests[i];
    if (i == 0 || i == half) {
      out << "#Software: Microsoft Internet Information Services 6.0\n#Version: 1.0\n#Date: "
          << r.date_w3c << ' ' << r.time_w3c << '\n';
      out << (i == 0 ? "#Fields: date time c-ip cs-username cs-method cs-uri-stem cs-uri-query "
                       "sc-status sc-bytes cs(User-Agent) cs(Referer)\n"
                     : "#Fields: date time cs-method cs-uri-stem cs-uri-query c-ip sc-status "
                       "cs(Referer) cs(User-Agent) sc-bytes cs-username\n");
    }
    const std::string query = r.query.empty() ? "-" : r.query;
    if (i < half) {
      out << r.date_w3c << ' ' << r.time_w3c << ' ' << r.ip << ' ' << r.user << " GET " << r.path
          << ' ' << query << ' ' << r.status << ' ' << r.bytes << ' ' << W3cText(r.agent) << ' '
          << r.referrer << '\n';
    } else {
      out << r.date_w3c << ' ' << r.time_w3c << " GET " << r.path << ' ' << query << ' ' << r.ip
          << ' ' << r.status << ' ' << r.referrer << ' ' << W3cText(r.agent) << ' ' << r.bytes
          << ' ' << r.user << '\n';
    }
  }
}

// An NCSA split triple: the access log without referrer and agent, a referrer line for each
// request that had one, an agent line for every request.
void WriteSplit(const fs::path& folder, const std::vector<Request>& requests) {
  std::ofstream access(folder / "access_log", std::ios::binary | std::ios::trunc);
  std::ofstream referer(folder / "referer_log", std::ios::binary | std::ios::trunc);
  std::ofstream agent(folder / "agent_log", std::ios::binary | std::ios::trunc);
  for (const Request& r : requests) {
    access << r.ip << " - " << r.user << " [" << r.time_ncsa << "] " << NcsaRequest(r) << ' '
           << r.status << ' ' << r.bytes << '\n';
    if (r.referrer != "-") referer << r.referrer << " -> " << r.path << '\n';
    agent << r.agent << '\n';
  }
}

// Lines the parser drops or reads as headers all through the file, where a parse worker must read
// the line exactly as the reader's parser would: a W3C log without a date column whose "#Date:"
// header changes in mid-file (the lines after it take the new date), with comment lines, lines
// of an unreadable time and a NUL tail; a combined log with junk lines (no date) among its own.
void WriteWithDrops(const fs::path& folder, const std::vector<Request>& requests) {
  std::ofstream w3c(folder / "ex240303.log", std::ios::binary | std::ios::trunc);
  std::ofstream combined(folder / "access.log", std::ios::binary | std::ios::trunc);
  w3c << "#Software: Microsoft Internet Information Services 6.0\n#Version: 1.0\n";
  std::string day;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const Request& r = requests[i];
    if (r.date_w3c != day || i % 1500 == 0) {
      day = r.date_w3c;
      w3c << "#Date: " << day << " 00:00:00\n";
      if (i == 0)
        w3c << "#Fields: time c-ip cs-method cs-uri-stem cs-uri-query sc-status sc-bytes "
               "cs(User-Agent) cs(Referer)\n";
    }
    if (i % 211 == 5) w3c << "#Remark: rotated\n";
    if (i % 97 == 3) w3c << "99:61:00 " << r.ip << " GET /late.html - 200 10 - -\n";
    w3c << r.time_w3c << ' ' << r.ip << " GET " << r.path << ' '
        << (r.query.empty() ? "-" : r.query) << ' ' << r.status << ' ' << r.bytes << ' '
        << W3cText(r.agent) << ' ' << r.referrer << '\n';
    if (i % 89 == 7) combined << "junk without a date " << i << '\n';
    combined << r.ip << " - " << r.user << " [" << r.time_ncsa << "] " << NcsaRequest(r) << ' '
             << r.status << ' ' << r.bytes << " \"" << r.referrer << "\" \"" << r.agent << "\"\n";
  }
  w3c << std::string(4096, '\0');
}

using TableRows = std::map<std::string, std::vector<std::string>>;

// Every row of every table of the profile's statistics file, in rowid order, each value with
// its type.
TableRows StatisticsRows(const fs::path& root, const std::string& profile) {
  TableRows out;
  const auto folders = shared::ResolveSiteFolders(root, profile);
  if (!folders.ok() || !fs::exists(folders->statistics)) return out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(folders->statistics.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << folders->statistics;
    sqlite3_close(db);
    return out;
  }
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                     &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const std::string& table : tables) {
    std::vector<std::string>& rows = out[table];
    const std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
      continue;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const int type = sqlite3_column_type(st, i);
        row += std::to_string(type) + ':';
        if (type == SQLITE_FLOAT) {
          char text[40];
          std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(st, i));
          row += text;
        } else if (type != SQLITE_NULL) {
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          row.append(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
        }
        row += '|';
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// The first difference of two statistics files, "" when none.
std::string FirstDifference(const TableRows& one, const TableRows& many) {
  for (const auto& [table, rows] : one) {
    const auto other = many.find(table);
    if (other == many.end()) return "table " + table + " is missing";
    for (std::size_t i = 0; i < std::max(rows.size(), other->second.size()); ++i) {
      const std::string a = i < rows.size() ? rows[i] : "<no row>";
      const std::string b = i < other->second.size() ? other->second[i] : "<no row>";
      if (a != b)
        return table + " row " + std::to_string(i + 1) + ": one thread " + a + "\n  several " + b;
    }
  }
  if (many.size() != one.size()) return "the files hold different tables";
  return "";
}

// LastError without its time stamp ("dd mmm yyyy hh:mm AM: ").
std::string ErrorText(std::string text) {
  for (const char* mark : {"AM: ", "PM: "}) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) return text.substr(at + 4);
  }
  return text;
}

struct Profile {
  std::string name;
  std::map<std::string, std::string> fields;
};

struct LogCase {
  const char* name;
  // Writes the logs into `logs` and says which profiles read them; false: the case is skipped.
  std::function<bool(const fs::path& logs, std::vector<Profile>& profiles)> make;
  const char* max_lines = "10000000";
  int runs = 1;
  const char* unknown_format_answer = "Ignore";  // Control\UnknownFormatAnswer
  // After the first run (which made the profiles' statistics files), in every root.
  std::function<void(const fs::path& root, const std::vector<Profile>& profiles)> after_first_run =
      nullptr;
};

// Conversion pages and watches for every profile of `root`: the lines that reach them go
// through the conversions' and the watches' statistics too.
void AddConversionsAndWatches(const fs::path& root, const std::vector<Profile>& profiles) {
  for (const Profile& p : profiles) {
    const auto folders = shared::ResolveSiteFolders(root, p.name);
    ASSERT_TRUE(folders.ok());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(folders->statistics.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(
        db,
        "INSERT INTO Conversion (PAGENAME, MYCONINDEX, COSTAMOUNT, REVAMOUNT) VALUES "
        "('/cart.asp', '1', '2.5', '12.5'), ('/products/', '2', '0.75', '0');"
        "INSERT INTO sWatch (INCLFILE, INCLIP, INCLREF, EXCLFILE, EXCLIP, EXCLREF) VALUES "
        "('/products', '', '', '', '', ''), ('', '', 'google', '', '', ''),"
        "('', '', '', '.gif', '10.0.1.5', '');",
        nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
}

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

// The logs of WriteWithDrops, read by one profile.
bool DropsLogs(const fs::path& logs, std::vector<Profile>& profiles, int lines,
               std::uint64_t seed) {
  fs::create_directories(logs / "drops");
  WriteWithDrops(logs / "drops", MakeRequests(lines, seed));
  profiles = {{"W3c", {{"LOGINDIR", (logs / "drops" / "*.log").string()}}}};
  return true;
}

const LogCase kCases[] = {
    {.name = "real logs",
     .make =
         [](const fs::path&, std::vector<Profile>& profiles) {
           const fs::path real = RealDataDir();
           if (!fs::exists(real / "ncsa-split-xeryko" / "access_log")) return false;
           profiles = {
               {"Docs", {{"LOGINDIR", (real / "doc-examples" / "*").string()}}},
               {"Iis", {{"LOGINDIR", (real / "iis-samples" / "*.log").string()}}},
               {"Matomo", {{"LOGINDIR", (real / "matomo-log-analytics-tests" / "*.log").string()}}},
               {"Split",
                {{"LOGINDIR", (real / "ncsa-split-xeryko" / "*_log").string()},
                 {"MULTILOGS", "T"}}}};
           return true;
         }},
    {.name = "generated combined and W3C logs",
     .make =
         [](const fs::path& logs, std::vector<Profile>& profiles) {
           fs::create_directories(logs / "combined");
           fs::create_directories(logs / "w3c");
           WriteCombined(logs / "combined" / "access.log", MakeRequests(30000, 7));
           WriteW3c(logs / "w3c" / "ex240303.log", MakeRequests(12000, 11));
           profiles = {
               {"Combined", {{"LOGINDIR", (logs / "combined" / "*.log").string()}}},
               {"W3c", {{"LOGINDIR", (logs / "w3c" / "*.log").string()}}},
               // The same combined log through the profile's filters.
               {"Filtered",
                {{"LOGINDIR", (logs / "combined" / "*.log").string()}, {"EXCLIP", "10.0.1.5"}}},
               // A proxy profile: which client and which user asked for which file.
               {"Proxy",
                {{"LOGINDIR", (logs / "combined" / "*.log").string()}, {"ProfilType", "Proxy"}}}};
           return true;
         }},
    {.name = "generated split triple",
     .make =
         [](const fs::path& logs, std::vector<Profile>& profiles) {
           fs::create_directories(logs / "split");
           WriteSplit(logs / "split", MakeRequests(9000, 13));
           profiles = {
               {"Split", {{"LOGINDIR", (logs / "split" / "*_log").string()}, {"MULTILOGS", "T"}}}};
           return true;
         }},
    {.name = "dropped lines and headers in mid-file",
     .make = [](const fs::path& logs,
                std::vector<Profile>& profiles) { return DropsLogs(logs, profiles, 20000, 19); }},
    // "All": the first line of an unknown date asks, no later one: the lines are read apart
    // only after it.
    {.name = "dropped lines with the prompt answering all",
     .make = [](const fs::path& logs,
                std::vector<Profile>& profiles) { return DropsLogs(logs, profiles, 6000, 23); },
     .unknown_format_answer = "All"},
    {.name = "a line cap that stops every run in mid-file",
     .make =
         [](const fs::path& logs, std::vector<Profile>& profiles) {
           fs::create_directories(logs / "capped");
           WriteCombined(logs / "capped" / "access.log", MakeRequests(25000, 17));
           profiles = {{"Capped", {{"LOGINDIR", (logs / "capped" / "*.log").string()}}}};
           return true;
         },
     .max_lines = "10000",
     .runs = 3,
     .after_first_run = AddConversionsAndWatches},
};

class BrakkonThreads : public ::testing::TestWithParam<LogCase> {};

TEST_P(BrakkonThreads, SeveralThreadsStoreEveryRowAsOneThreadDoes) {
  const LogCase& c = GetParam();
  // Each shape of the line loop against one thread (the engine's alone, the complete log written
  // at the save): two threads, the line reader beside the engine; three, the complete log also
  // written while the lines are read; four, the checked lines also prepared on a thread of their
  // own; five, the lines also parsed by a parse worker; six, the aggregators' later stage on a
  // thread of its own too; seven, the file catalogue's own work on a thread of its own between
  // the preparer and the engine's; ten, three parse workers and the later stage a chain of two;
  // fourteen, four parse workers and a chain of five (each group of the later stage on a thread
  // of its own).
  BrakkonRoot one("threads_one");
  BrakkonRoot two("threads_two");
  BrakkonRoot three("threads_three");
  BrakkonRoot four("threads_four");
  BrakkonRoot five("threads_five");
  BrakkonRoot six("threads_six");
  BrakkonRoot seven("threads_seven");
  BrakkonRoot ten("threads_ten");
  BrakkonRoot all("threads_all");
  std::vector<Profile> profiles;
  if (!c.make(one.root() / "shared_logs", profiles)) GTEST_SKIP() << "no " << RealDataDir();
  const std::pair<BrakkonRoot*, const char*> roots[] = {{&one, "1"},   {&two, "2"},  {&three, "3"},
                                                        {&four, "4"},  {&five, "5"}, {&six, "6"},
                                                        {&seven, "7"}, {&ten, "10"}, {&all, "14"}};
  for (const auto& [r, threads] : roots) {
    r->SetControl("MergeThreads", threads);
    r->SetControl("MaxLinesPerProfile", c.max_lines);
    r->SetControl("UnknownFormatAnswer", c.unknown_format_answer);
    for (const Profile& p : profiles) r->AddProfile(p.name, p.fields);
  }
  for (int run = 1; run <= c.runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const RunResult a = one.Run();
    for (const auto& [other, threads] : roots) {
      if (other == &one) continue;
      SCOPED_TRACE(std::string(threads) + " threads");
      const RunResult b = other->Run();
      EXPECT_EQ(a.exit_code, b.exit_code) << a.err << "\n" << b.err;
      EXPECT_EQ(a.out, b.out);
      for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        const TableRows rows_one = StatisticsRows(one.root(), p.name);
        ASSERT_FALSE(rows_one.empty());
        ASSERT_GT(rows_one.at("Complete").size(), 0U);
        if (run > 1 && c.after_first_run) {
          // The lines reached the conversion pages and the watches.
          EXPECT_GT(rows_one.at("filnamesc").size(), 0U);
          EXPECT_GT(rows_one.at("WatchStats").size(), 0U);
        }
        EXPECT_EQ(FirstDifference(rows_one, StatisticsRows(other->root(), p.name)), "");
        for (const char* field : {"FIRSTDATE", "LASTDATE", "LASTPINFIL"})
          EXPECT_EQ(one.ProfileField(p.name, field), other->ProfileField(p.name, field)) << field;
        EXPECT_EQ(ErrorText(one.ProfileField(p.name, "LASTERROR")),
                  ErrorText(other->ProfileField(p.name, "LASTERROR")));
      }
    }
    if (run == 1 && c.after_first_run)
      for (const auto& [r, threads] : roots) c.after_first_run(r->root(), profiles);
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, BrakkonThreads, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LogCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
}  // namespace orv::merge::testing
