// Writes saved report pages with report tables for the browser test: "grouped.htm" (a grouped
// column table of three groups), "plain.htm" (a plain column table to sort), "toplist.htm" (a
// top list with hostile values), "authclients.htm" and "visitors.htm" (hostile values handed to
// the page scripts SetValue and showUserInfo), each with the page head's scripts and
// sortTable.js linked.
//
// Usage: report_tables_pages <folder>

#include <cstdio>
#include <fstream>
#include <string>

#include "reportserver/writer/tables/table_fixture.h"
#include "reportserver/writer/tables/table_kind.h"

namespace orv::report::tables {
namespace {

using testing::MakeRows;
using testing::TableFixture;

CellValue S(std::string_view s) { return std::string(s); }
CellValue I(std::int64_t v) { return v; }

// The page head as the page frame writes it: the row deduction, sortTable.js and the group
// functions of the expandable tables.
std::string PageHead(int row_deduct) {
  // nRowDeduct is set before sortTable.js is written in, so the linked script can read it from its
  // first line. The backslash in the written end tag keeps the HTML parser from ending the inline
  // script there. ShowAll("Show") hides the bodies whose id starts with DetailsClose and shows the
  // rest; any other argument hides those with DetailsOpen in their id.
  return "<HTML><HEAD>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" >\n"
         "<TITLE>Report</TITLE>\n"
         "<SCRIPT Language=JavaScript>\n"
         "var nRowDeduct=" +
         std::to_string(row_deduct) +
         "\n"
         " document.write('<SCRIPT SRC=\"sortTable.js\"><\\/SCRIPT>') \n"
         "</SCRIPT>\n"
         "<SCRIPT Language=JavaScript>\n"
         "function expandTable(OpenTable, CloseTable) {\n"
         "  var o = document.getElementById(OpenTable);\n"
         "  var c = document.getElementById(CloseTable);\n"
         "  if (o) o.style.display = \"\";\n"
         "  if (c) c.style.display = \"none\";\n"
         "}\n"
         "function ShowAll(Change) {\n"
         "  var bodies = document.getElementsByTagName(\"TBODY\");\n"
         "  for (var i = 0; i < bodies.length; i++) {\n"
         "    var id = bodies[i].id || \"\";\n"
         "    var open = id.indexOf(\"DetailsOpen\");\n"
         "    var close = id.indexOf(\"DetailsClose\");\n"
         "    if (Change == \"Show\") {\n"
         "      bodies[i].style.display = (open < 0 && close == 0) ? \"none\" : \"\";\n"
         "    } else {\n"
         "      bodies[i].style.display = (open < 0) ? \"\" : \"none\";\n"
         "    }\n"
         "  }\n"
         "}\n"
         "</SCRIPT>\n"
         "</HEAD><BODY>\n";
}

// Expects a fixture whose lists, rows, fields and totals are already filled, since the table is
// written from it here. The folder must exist: std::ofstream creates none, and the result is then
// false.
bool Save(const std::string& folder, std::string_view name, int row_deduct, TableFixture& f,
          const TableArgs& args, TableKind kind) {
  TableContext ctx = f.Ctx();
  WriteTable(ctx, args, kind);
  // The frame's end is written only when the host counted more opened frames than closed ones;
  // without the test, a table that closed its own frame would get a second end.
  if (f.host.frames_closed < f.host.frames_opened) f.host.WritePostShadow();
  // Binary mode keeps each line end a single newline on every platform.
  std::ofstream out(folder + "/" + std::string(name), std::ios::binary);
  out << PageHead(row_deduct) << f.Page() << "</BODY></HTML>\n";
  return static_cast<bool>(out);
}

// Each group is a row with an empty Page that carries the group's sums, followed by its detail
// rows: one.example has 5 hits, split into 3 for /a and 2 for /b. The last group puts a script tag
// in the site and an apostrophe in the page name.
bool WriteGrouped(const std::string& folder) {
  TableFixture f;
  // heads, types and names are parallel lists split at semicolons, so a column added to one needs
  // an entry at the same place in the others.
  f.lists = {.heads = "Drop;Site;Page;Hits;Cost",
             .types = "c;c;c;n;$",
             .names = "Drop;Site;Page;Hits;Cost",
             .total_columns = 3,
             .subtotal = true};
  f.rows = MakeRows({"Site", "Page", "Hits", "Cost"},
                    {{S("one.example"), S(""), I(5), 1.75},
                     {S("one.example"), S("/a"), I(3), 1.25},
                     {S("one.example"), S("/b"), I(2), 0.5},
                     {S("two.example"), S(""), I(7), 2.0},
                     {S("two.example"), S("/c"), I(7), 2.0},
                     {S("<script>alert(1)</script>"), S(""), I(1), 0.0},
                     {S("<script>alert(1)</script>"), S("/it's"), I(1), 0.0}});
  f.fields.detail_on = "Site";
  f.fields.query_mode = "Query2";
  // The totals add up the group rows only: 5 + 7 + 1 = 13 hits and 1.75 + 2.00 + 0 = 3.75 cost.
  // Adding the detail rows as well would count everything twice, giving 26.
  f.totals.hits = 13;
  f.totals.cost = Amount::FromText("3.75");
  return Save(folder, "grouped.htm", 5000, f,
              {.report = "Compare Sites", .title = "Sites", .count_name = "Hits"},
              TableKind::kGroupedColumn);
}

bool WritePlain(const std::string& folder) {
  TableFixture f;
  f.lists = {.heads = "Rank;Page;Hits;Bandwidth",
             .types = "c;c;n;k",
             .names = "Rank;Filename;Hits;NKB",
             .total_columns = 2};
  // The values are chosen so that text order and number order differ: hits sort to 5, 9, 20, 100
  // as numbers but to 100, 20, 5, 9 as text. No column starts out sorted.
  f.rows = MakeRows({"Filename", "Hits", "NKB"}, {{S("/b.htm"), I(20), I(3000)},
                                                  {S("/c.htm"), I(5), I(10)},
                                                  {S("/a.htm"), I(100), I(40)},
                                                  {S("/d.htm"), I(9), I(900)}});
  // Sums of the four rows: 20 + 5 + 100 + 9 hits and 3000 + 10 + 40 + 900 KB.
  f.totals.hits = 134;
  f.totals.kb = 3950;
  return Save(folder, "plain.htm", 2, f,
              {.report = "Pages", .title = "Pages", .count_name = "Hits"}, TableKind::kColumn);
}

bool WriteTopList(const std::string& folder) {
  TableFixture f;
  // The first row tries a script tag in the file name and in the title, the second a javascript:
  // address and a quote that would end an attribute.
  f.rows = MakeRows(
      {"filename", "Pagetitle", "Hits", "PageViews", "Clients", "NKB", "MyIndex"},
      {{S("/<script>alert(2)</script>.htm"), S("<script>alert(3)</script>"), I(10), I(8), I(3),
        I(40), I(1)},
       {S("javascript:alert(4)"), S("\"onmouseover=alert(5)"), I(5), I(4), I(0), I(20), I(2)}});
  f.fields.detail_on = "MyIndex";
  f.totals = {.hits = 15, .page_views = 12, .clients = 3, .kb = 60};
  f.settings.web_site_url = "http://site.example";
  return Save(folder, "toplist.htm", 2, f,
              {.report = "PagesTop", .title = "Top Pages", .link = true, .count_name = "Hits"},
              TableKind::kTopList);
}

// The values the page scripts receive: a user name for SetValue and a visitor's names for
// showUserInfo, each holding both quotes, a tag and a script end.
constexpr std::string_view kHostileUser = "O'Brien\");alert(6);//<b>";
// Each hostile value on these pages calls alert with its own number, 1 to 7, so a dialog in the
// browser tells which value got through. The two slashes would turn the script text after the
// value into a comment.
constexpr std::string_view kHostileHost = "evil'\");alert(7);//</script>";

bool WriteAuthClients(const std::string& folder) {
  TableFixture f;
  f.rows = MakeRows({"UserName", "Hits", "PageViews", "Clients", "NKB"},
                    {{S(kHostileUser), I(4), I(3), I(1), I(10)}});
  f.fields.detail_on = "UserName";
  f.totals = {.hits = 4, .page_views = 3, .clients = 1, .kb = 10};
  return Save(folder, "authclients.htm", 2, f,
              {.report = "AuthTopClients", .title = "Users", .link = true, .count_name = "Hits"},
              TableKind::kTopList);
}

bool WriteVisitors(const std::string& folder) {
  TableFixture f;
  // Cells are matched to the column names by position, and PageViews stands before Hits here: 7 is
  // the page views and 9 the hits, as in the totals below.
  f.rows =
      MakeRows({"IP", "Spider", "IPResolved", "CountryCod", "PageViews", "Hits", "Clients", "NKB"},
               {{S("10.1.2.3"), S("F"), S(kHostileHost), S("de"), I(7), I(9), I(1), I(30)}});
  f.fields.detail_on = "IPResolved";
  f.settings.asp_mode = true;
  f.totals = {.hits = 9, .page_views = 7, .clients = 1, .kb = 30};
  return Save(folder, "visitors.htm", 2, f,
              {.report = "ClientsTop", .title = "Visitors", .count_name = "Hits"},
              TableKind::kTopList);
}

}  // namespace
}  // namespace orv::report::tables

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: report_tables_pages <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  using namespace orv::report::tables;
  // The pages are written in this order and the first failure stops the chain, so later pages are
  // then not written. Exit code 1 means a failed write, 2 a wrong call.
  if (!WriteGrouped(folder) || !WritePlain(folder) || !WriteTopList(folder) ||
      !WriteAuthClients(folder) || !WriteVisitors(folder)) {
    std::fprintf(stderr, "report_tables_pages: cannot write the pages into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
