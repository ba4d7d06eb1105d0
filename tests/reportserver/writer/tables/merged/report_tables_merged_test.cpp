// Every report of the catalogue over a profile merged from the bundled sample logs by the real
// brakkon program, asked of the report server object as velmira asks it: each page gets the table
// writer its report names, and its table is whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "brakkon_harness.h"
#include "platform/xbase/table.h"
#include "reportserver/data/report_catalogue.h"
#include "reportserver/object/method_table.h"
#include "reportserver/object/torv_viewer_asp.h"
#include "reportserver/writer/charts/chart_step.h"
#include "reportserver/writer/tables/page_writer/report_table_writers.h"
#include "shared/datamain.h"
#include "shared/datamain_catalogue.h"

namespace orv::report::tables {
namespace {

using merge::testing::BrakkonRoot;
namespace fs = std::filesystem;

const fs::path kSamples = fs::path(ORV_SOURCE_DIR) / "data" / "samples";

// The writers written per report key, in the order the pages were written.
using Written = std::vector<std::pair<std::string, std::string>>;

// Records the writer of each table, then writes it with the report tables' writer.
class RecordingWriter final : public writer::TableWriter {
 public:
  RecordingWriter(std::shared_ptr<ReportTableWriter> inner, std::shared_ptr<Written> written)
      : inner_(std::move(inner)), written_(std::move(written)) {}
  void WriteTable(writer::TfrmReporter& w, const writer::TableArgs& args) override {
    written_->emplace_back(args.key, std::string(TableKindName(inner_->KindFor(w, args.key))));
    inner_->WriteTable(w, args);
  }

 private:
  std::shared_ptr<ReportTableWriter> inner_;
  std::shared_ptr<Written> written_;
};

class MergedReportTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new BrakkonRoot("tables");
    // Requests whose path, referrer and agent carry markup, script links and attribute breaks.
    const fs::path hostile = root_->LogFolder("hostile") / "access_log.hostile";
    {
      std::ofstream log(hostile, std::ios::binary);
      for (const char* line :
           {"10.9.9.1 - - [02/Mar/2024:10:00:00 +0100] \"GET /%3Cscript%3Ealert(1)%3C/"
            "script%3E.htm HTTP/1.1\" 200 100 \"javascript:alert(2)\" \"<script>alert(3)"
            "</script>\"",
            "10.9.9.2 - - [02/Mar/2024:10:01:00 +0100] \"GET /a\"onmouseover=alert(4).htm "
            "HTTP/1.1\" 200 100 \"http://r.example/\"onmouseover=alert(5)\" \"Mozilla/5.0\"",
            "10.9.9.3 - - [02/Mar/2024:10:02:00 +0100] \"GET /it's<b>.htm HTTP/1.1\" 404 10 "
            "\"http://x.example/?q=<script>alert(6)</script>\" \"Mozilla/5.0\""})
        log << line << "\n";
    }
    root_->AddProfile("Demo", {{"LOGINDIR", hostile.string() + "\r\n" +
                                                (kSamples / "ncsa" / "access_log*").string() +
                                                "\r\n" + (kSamples / "w3c" / "ex*.log").string() +
                                                "\r\n" + (kSamples / "iis" / "in*.log").string()}});
    const auto run = root_->Run();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // A column layout for the visitors' click paths, whose keyword column holds search-phrase
    // keys.
    auto datamain = shared::OpenDatamain(root_->root());
    ASSERT_TRUE(datamain.ok()) << datamain.status().ToString();
    auto reports = xbase::Table::Open(**datamain, std::string(shared::kReportsTable));
    ASSERT_TRUE(reports.ok()) << reports.status().ToString();
    ASSERT_TRUE((*reports)->Append().ok());
    for (const auto& [field, value] :
         {std::pair{"EMFNAME", "Last Visitors Click Path"},
          std::pair{"DESCRIPT", "Last Visitors Click Path"},
          std::pair{"COLHEAD", "Rank;Keyword;Hits"}, std::pair{"COLTYPES", "c;c;n"},
          std::pair{"COLNAMES", "Rank;Keyword;Hits"}, std::pair{"TOTCOLUMNS", "2"}})
      ASSERT_TRUE((*reports)->SetString(field, value).ok()) << field;
    ASSERT_TRUE((*reports)->Post().ok());
    ASSERT_TRUE((*reports)->Close().ok());
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override {
    auto written = written_;
    auto made = object::TOrvViewerASP::Create(
        {.install_root = root_->root(), .seams = [written] {
           writer::WriterSeams seams;
           writer::charts::InstallChartSeams(seams);
           InstallReportTables(seams.tables);
           for (std::size_t i = 0; i < writer::kTableKinds; ++i) {
             const auto kind = static_cast<writer::TableKind>(i);
             if (!TableKindOf(kind)) continue;
             auto inner = std::dynamic_pointer_cast<ReportTableWriter>(
                 std::shared_ptr<writer::TableWriter>(&seams.tables.For(kind), [](auto*) {}));
             seams.tables.Set(kind, std::make_shared<RecordingWriter>(
                                        std::make_shared<ReportTableWriter>(
                                            *TableKindOf(kind), std::make_shared<LabelImages>()),
                                        written));
             (void)inner;
           }
           return seams;
         }});
    ASSERT_TRUE(made.ok()) << made.status().ToString();
    object_ = std::move(*made);
  }
  // The page of a report; `show_count` rows a page when given.
  Result<std::string> Page(std::string report, std::string show_count = {}) {
    object::NamedArgs args = {{"SiteName", "demo"},           {"ReportName", std::move(report)},
                              {"DateStartStr", "03-01-2024"}, {"DateEndStr", "03-31-2024"},
                              {"SessionID", "abc"},           {"Language", "English"}};
    if (!show_count.empty()) args["ShowCount"] = std::move(show_count);
    return object::CallMethod(*object_, "CreateSingleReportASP", args);
  }
  static BrakkonRoot* root_;
  std::shared_ptr<Written> written_ = std::make_shared<Written>();
  std::unique_ptr<object::TOrvViewerASP> object_;
};
BrakkonRoot* MergedReportTables::root_ = nullptr;

// The writer the tables' rules give the key a report is handed to its page with.
const std::map<std::string, std::string, std::less<>> kWriterOfKey = {
    {"ViewsPerVisit", "WriteTopListTable"},
    {"LengthOfVisit", "WriteTopListTable"},
    {"WhoIsOn", "WriteTopListTable"},
    {"RecentSpiders", "WriteTopListTable"},
    {"MostActiveUsers", "WriteTopListTable"},
    {"Authenticated Top Users", "WriteTopListTable"},
    {"AuthTopClients", "WriteTopListTable"},
    {"PagesTop", "WriteTopListTable"},
    {"MostPopAcceptWeb", "WriteTopListTable"},
    {"FilesLeast", "WriteTopListTable"},
    {"Most Downloaded Files", "WriteTopListTable"},
    {"FileTypes", "WriteFileTypeTable"},
    {"Most Downloaded File Types", "WriteFileTypeTable"},
    {"Summary of HTTP Errors", "WriteErrorCodeTable"},
    {"ServerErrors", "WriteErrorCodeTable"},
    {"DetailDailyErrors", "WriteDailyErrorTable"},
    {"URL Parameter Query", "WriteParameterTable"},
    {"ClientErrors", "WriteErrorCodeTable"},
    {"Server Errors", "WriteErrorCodeTable"},
    {"Requests causing Errors", "WriteErrorRequestTable"},
    {"Detail Daily Errors", "WriteDailyErrorTable"},
    {"FilesDetail", "WriteFileDetailTable"},
    {"URLParameterQuery", "WriteParameterTable"},
    {"AuthAccept", "WriteSitesByUserTable"},
    {"AuthUnaccept", "WriteSitesByUserTable"},
    {"AuthDetail", "WriteUserDetailTable"},
    {"Error Referers", "WriteErrorRefererTable"},
    {"Spider Activity", "WriteSpiderActivityTable"},
    {"Top Destinations", "WriteDestinationTable"},
    {"AuthUserDetail", "WriteUserSessionTable"},
    {"AuthUserDetailByIP", "WriteUserSessionTable"},
    {"PagesAuth", "WriteUserSessionTable"},
    {"PagesIP", "WriteUserSessionTable"},
    {"Conversion Page by Referer", "WriteConversionRefererTable"},
};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Link targets in a table: the web (http, https), the site (no scheme), the writer's own page
// scripts, never another scheme.
void ExpectOnlySafeLinks(std::string_view report, const std::string& table) {
  static constexpr std::string_view kOwnScripts[] = {
      "JavaScript:showRep(", "JavaScript:EditIP(", "JavaScript:showUserInfo(",
      "JavaScript:expandTable(", "JavaScript:ShowAll("};
  for (std::size_t pos = 0; pos < table.size(); ++pos) {
    if (!StartsWithNoCase(std::string_view(table).substr(pos), "href=")) continue;
    std::string_view target = std::string_view(table).substr(pos + 5);
    if (!target.empty() && (target.front() == '"' || target.front() == '\''))
      target.remove_prefix(1);
    if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) continue;
    bool own = false;
    for (std::string_view s : kOwnScripts) own = own || target.starts_with(s);
    if (own) continue;
    const std::size_t colon = target.find(':');
    const std::size_t end = target.find_first_of("\"' >/?#");
    EXPECT_TRUE(colon == std::string_view::npos || (end != std::string_view::npos && end < colon))
        << report << ": a link with a scheme of its own: " << target.substr(0, 60);
  }
}

TEST_F(MergedReportTables, EveryReportGetsItsTableWholeAndEscaped) {
  std::set<std::string> seen;
  int tables_written = 0;
  int hostile_shown = 0;  // tables that show a hostile value (escaped)
  for (const ReportDef& def : ReportCatalogue()) {
    if (def.family == Family::kNoQuery || def.name == "GeneralFirst" ||
        !seen.insert(std::string(def.name)).second)
      continue;
    written_->clear();
    auto page = Page(std::string(def.name));
    ASSERT_TRUE(page.ok()) << def.name << ": " << page.status().ToString();
    // At most one table per page; the writer its key names.
    ASSERT_LE(written_->size(), 1u) << def.name;
    if (written_->empty()) continue;
    ++tables_written;
    const auto& [key, writer] = written_->front();
    if (auto it = kWriterOfKey.find(key); it != kWriterOfKey.end()) {
      EXPECT_EQ(writer, it->second) << def.name << " (" << key << ")";
    }
    // The table: rows opened and closed, no script but the row deduction, only safe links.
    const std::size_t start = page->find("<TABLE ID=\"table0\"");
    ASSERT_NE(start, std::string::npos) << def.name;
    std::string table = page->substr(start, page->find("</TABLE>", start) - start);
    for (std::size_t pos; (pos = table.find('\r')) != std::string::npos;) table.erase(pos, 1);
    // The frame around the table closes its own cell and row before the table's end tag.
    if (const std::size_t frame = table.rfind("</TD></TR>");
        frame != std::string::npos && table.size() - frame < 16)
      table.erase(frame);
    int opened = 0, closed = 0;
    for (std::size_t pos = 0; pos + 3 < table.size(); ++pos) {
      const std::string_view at = std::string_view(table).substr(pos);
      if (StartsWithNoCase(at, "<tr ") || StartsWithNoCase(at, "<tr>")) ++opened;
      if (StartsWithNoCase(at, "</tr>")) ++closed;
    }
    EXPECT_EQ(opened, closed) << def.name;
    for (std::string_view deduct : {"<SCRIPT Language=JavaScript>\nvar nRowDeduct=1\n</SCRIPT>",
                                    "<SCRIPT Language=JavaScript>\nvar nRowDeduct=0\n</SCRIPT>"})
      for (std::size_t pos; (pos = table.find(deduct)) != std::string::npos;)
        table.erase(pos, deduct.size());
    for (std::size_t pos = 0; pos < table.size(); ++pos)
      EXPECT_FALSE(StartsWithNoCase(std::string_view(table).substr(pos), "<script"))
          << def.name << ": " << table.substr(pos, 60);
    ExpectOnlySafeLinks(def.name, table);
    if (table.find("alert(") != std::string::npos) ++hostile_shown;
    // The hostile requests never break out of an attribute nor open an element.
    for (std::string_view mark : {"\"onmouseover", "<script>alert", "<b>.htm"}) {
      EXPECT_EQ(Lower(table).find(Lower(mark)), std::string::npos) << def.name << ": " << mark;
    }
  }
  EXPECT_GT(tables_written, 20);
  EXPECT_GT(hostile_shown, 3);
}

// The contents of the cells of the row that runs from `from` to its end tag.
std::vector<std::string> RowCells(const std::string& text, std::size_t from) {
  std::vector<std::string> cells;
  const std::size_t end = text.find("</TR>", from);
  for (std::size_t open; (open = text.find("<TD", from)) < end;) {
    const std::size_t start = text.find('>', open) + 1;
    from = text.find("</TD>", start);
    cells.push_back(text.substr(start, from - start));
  }
  return cells;
}

bool IsWholeNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// A grouped table heads every group with the group's totals: the page shows all of a group's
// rows, and each whole-number cell of its heading is the sum of that column over them.
TEST_F(MergedReportTables, GroupHeadingsAreTheSumsOfTheirRows) {
  std::set<std::string> seen;
  int groups_of_several_rows = 0;
  for (const ReportDef& def : ReportCatalogue()) {
    if (def.family != Family::kCrossTab || !seen.insert(std::string(def.name)).second) continue;
    written_->clear();
    auto page = Page(std::string(def.name));
    ASSERT_TRUE(page.ok()) << def.name << ": " << page.status().ToString();
    if (written_->empty() || written_->front().second != "WriteGroupedColumnTable") continue;
    std::string p = *page;
    std::erase(p, '\r');
    for (int n = 1;; ++n) {
      const std::size_t closed = p.find("id=DetailsClose" + std::to_string(n) + ">");
      if (closed == std::string::npos) break;
      const std::size_t open = p.find("id=DetailsOpen" + std::to_string(n) + ">", closed);
      ASSERT_NE(open, std::string::npos) << def.name << " group " << n;
      const std::string body = p.substr(open, p.find("</TBODY>", open) - open);
      // No group here has more rows than a group shows: each adds up to its heading.
      EXPECT_EQ(body.find("SubTotal Rows"), std::string::npos) << def.name << " group " << n;
      // The heading's cells follow the cell of the group's name.
      const std::vector<std::string> heading = RowCells(p, p.find("</TD>", closed) + 5);
      std::vector<std::vector<std::string>> rows;
      for (std::size_t at = body.find("<TR height=\"18px\""); at != std::string::npos;
           at = body.find("<TR height=\"18px\"", at + 1))
        rows.push_back(RowCells(body, at));
      ASSERT_FALSE(rows.empty()) << def.name << " group " << n << ": no rows under the heading";
      if (rows.size() > 1) ++groups_of_several_rows;
      for (std::size_t k = 0; k < heading.size(); ++k) {
        if (!IsWholeNumber(heading[k])) continue;
        long long sum = 0;
        bool numbers = true;
        for (const auto& row : rows) {
          ASSERT_GE(row.size(), heading.size()) << def.name;
          const std::string& cell = row[k + row.size() - heading.size()];
          numbers = numbers && IsWholeNumber(cell);
          if (numbers) sum += std::stoll(cell);
        }
        if (numbers) {
          EXPECT_EQ(std::stoll(heading[k]), sum) << def.name << " group " << n;
        }
      }
    }
  }
  EXPECT_GT(groups_of_several_rows, 2);
}

// The click paths show the phrase of each visit's search-phrase key, read from the profile's
// search-phrase table.
TEST_F(MergedReportTables, ClickPathKeywordsAreTheSearchPhrases) {
  auto page = Page("Last Visitors Click Path", "200");
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  ASSERT_EQ(written_->size(), 1u);
  EXPECT_EQ(written_->front().second, "WriteColumnTable");
  for (std::string_view phrase : {">cheap gadgets</TD>", ">spring sale widgets</TD>"})
    EXPECT_NE(page->find(phrase), std::string::npos) << phrase << "\n" << *page;
}

}  // namespace
}  // namespace orv::report::tables
