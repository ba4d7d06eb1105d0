#include "shared/statistics/statistics_catalogue.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "shared/statistics/report_lookup_tables.h"

namespace orv::shared {

// Choices made where the table layouts leave a width or kind open (the one place they are noted):
//  - Counters (Hits, PageViews, Clients, Converted, Orders, ..., Watch1..9, Exitpage) are I fields:
//    64-bit integers, so sums never wrap.
//  - Kilobyte and money sums (NKB, Cost, Revenue, AffPerc) are N(18,4); date-time values
//    (DDateTime, FirstVisit, PrevVisit, StartDate, EndDate, StartMin, EndMin) are N(18,10).
//  - Day keys (DDate of the day-keyed tables) are C 5, the whole-day number as text; Complete's
//    DDate is C 8 ("yyyymmdd").
//  - Indexes (MyIndex, RefIndex, ...) are C 10; a client address in IP, IPMain, VisitIP and the
//    last-200 visits is C 50 (a whole IPv6 address fits); the complete log keeps the system's
//    C 15 for its IP column, which it cuts at 15.
//  - Text key parts of a tag are compared without case (UPPER(...) in the tag), the way the
//    aggregators compare their keys; pure number texts (DDate) compare as they are.
//  - Tables whose layout only the report side defines (srckeyword, Contents, sWatch, Conversion)
//    hold the fields the merge monitor and the reports name; the filter values of sWatch are memos.
//  - FilNames.PageTitle (filled by the page-title look-up) is C 100.
//  - FilesRead: Filename C 254 (the path, case kept; rows of older files hold it lower-cased),
//    BytesRead I, QValues C 38, Companions C 100 (where the referrer and agent logs of a split
//    access log stand), FileId C 40 ("<device>:<inode>"), FPrint C 16 and FPLen I (the
//    fingerprint of the file's first FPLen bytes, at most 1,024).

namespace {

using xbase::CharField;
using xbase::DateField;
using xbase::FieldDef;
using xbase::IntegerField;
using xbase::LogicalField;
using xbase::MemoField;
using xbase::NumericField;
using xbase::TableDef;
using xbase::Tag;

FieldDef Count(std::string name) { return IntegerField(std::move(name)); }
FieldDef Kb(std::string name) { return NumericField(std::move(name), 18, 4); }
FieldDef Money(std::string name) { return NumericField(std::move(name), 18, 4); }
FieldDef Stamp(std::string name) { return NumericField(std::move(name), 18, 10); }
FieldDef Day(std::string name = "DDATE") { return CharField(std::move(name), 5); }
FieldDef Index(std::string name) { return CharField(std::move(name), 10); }
FieldDef Client(std::string name = "IP") { return CharField(std::move(name), 50); }

// Hits, PageViews, Clients, NKB: the four sums most tables carry.
void AddTraffic(std::vector<FieldDef>& f) {
  f.push_back(Count("HITS"));
  f.push_back(Count("PAGEVIEWS"));
  f.push_back(Count("CLIENTS"));
  f.push_back(Kb("NKB"));
}

std::vector<TableDef> Tables() {
  std::vector<TableDef> t;

  {  // file aggregator
    std::vector<FieldDef> f = {Index("MYINDEX"),
                               CharField("FILENAME", 160),
                               CharField("FILETYPE", 10),
                               IntegerField("CATEGORYIN"),
                               LogicalField("ACCEPTABLE", true),
                               CharField("MAINDIR", 25),
                               CharField("DOMAINNAME", 50),
                               CharField("PAGETITLE", 100)};
    for (int i = 1; i <= 5; ++i) f.push_back(CharField("PARAM" + std::to_string(i), 25));
    t.emplace_back("FilNames", std::move(f),
                   std::vector{Tag("FILENAME", "UPPER(FILENAME)"), Tag("MYINDEX", "MYINDEX")});
  }
  {  // file statistics
    std::vector<FieldDef> f = {Index("MYINDEX"), Day(), CharField("FILETYPE", 10)};
    AddTraffic(f);
    f.push_back(Count("EXITPAGE"));
    t.emplace_back("FileStat", std::move(f), std::vector{Tag("FILESTAT", "DDATE+MYINDEX")});
  }
  {  // browsers
    std::vector<FieldDef> f = {
        CharField("BROWSER", 60),   CharField("BROWSHORT", 40), Day(),
        Index("MYINDEX"),           Index("BROWSERNDX"),        CharField("HASFRAMES", 1),
        CharField("HASVBSCR", 1),   CharField("HASJAVASCR", 1), CharField("HASJAVAAPP", 1),
        CharField("HASACTIVEX", 1), CharField("BRTYPE", 1)};
    AddTraffic(f);
    t.emplace_back("Browser", std::move(f),
                   std::vector{Tag("BROWSERND", "DDATE+UPPER(BROWSER)+UPPER(MYINDEX)")});
  }
  {  // platforms
    std::vector<FieldDef> f = {Index("PLATFORNDX"), CharField("PLATFORM", 60), Day(),
                               Index("MYINDEX")};
    AddTraffic(f);
    t.emplace_back("Platform", std::move(f),
                   std::vector{Tag("PLATFORMND", "DDATE+UPPER(PLATFORM)+UPPER(MYINDEX)")});
  }
  {  // requests per client and day
    std::vector<FieldDef> f = {Client(), Day(), CharField("COUNTRYCOD", 8),
                               CharField("REGIONCODE", 13), Index("MYINDEX")};
    AddTraffic(f);
    f.push_back(Stamp("DDATETIME"));
    t.emplace_back("IP", std::move(f),
                   std::vector{Tag("IPDDATE", "DDATE+UPPER(IP)"), Tag("IP", "UPPER(IP)")});
  }
  {  // one master record per client
    std::vector<FieldDef> f = {Client(),
                               CharField("BROWSHORT", 40),
                               CharField("IPRESOLVED", 50),
                               LogicalField("RESOLVED"),
                               CharField("COUNTRYCOD", 8),
                               CharField("REGIONCODE", 13),
                               LogicalField("SPIDER"),
                               Stamp("FIRSTVISIT"),
                               Stamp("PREVVISIT")};
    t.emplace_back("IPMain", std::move(f), std::vector{Tag("IP", "UPPER(IP)")});
  }
  {  // the complete traffic log: one record per second of traffic
    std::vector<FieldDef> f = {
        Stamp("DDATETIME"),     CharField("DDATE", 8),      CharField("DYEAR", 4),
        CharField("DMONTH", 2), IntegerField("DWEEKNO"),    CharField("DHOUR", 2),
        CharField("DTIME", 8),  CharField("DYEARMONTH", 6), IntegerField("STATUSCODE")};
    AddTraffic(f);
    for (const char* n : {"MYINDEX", "REFINDEX", "PLATFORNDX", "BROWSERNDX", "AUTHINDEX"})
      f.push_back(Index(n));
    f.push_back(CharField("IP", 15));
    f.push_back(CharField("FILETYPE", 10));
    f.push_back(CharField("CACHED", 8));
    f.push_back(CharField("DOW", 1));
    f.push_back(CharField("DOM", 2));
    f.push_back(IntegerField("EXITPAGE"));
    f.push_back(Index("SRCENNDX"));
    f.push_back(IntegerField("PAGEVWCNT"));
    f.push_back(IntegerField("TIMESPENT"));
    t.emplace_back("Complete", std::move(f), std::vector{Tag("DDATETIME", "DDATETIME")});
  }
  t.emplace_back(
      "LengthOfVisit",
      std::vector{Day(), CharField("TIMESPENT", 5), Count("CLIENTS"), Count("PAGEVIEWS")},
      std::vector{Tag("SPENT", "DDATE+TIMESPENT")});
  t.emplace_back("ViewsPerVisit", std::vector{Day(), CharField("PAGEVWCNT", 10), Count("CLIENTS")},
                 std::vector{Tag("PAGEDDATE", "DDATE+PAGEVWCNT")});
  t.emplace_back(
      "FilesRead",
      std::vector{CharField("FILENAME", 254), IntegerField("BYTESREAD"), CharField("QVALUES", 38),
                  CharField("COMPANIONS", 100), CharField("FILEID", 40), CharField("FPRINT", 16),
                  IntegerField("FPLEN")},
      std::vector{Tag("FILENAME", "UPPER(FILENAME)")});
  {  // search phrases with their conversions
    std::vector<FieldDef> f = {Index("KEYSINDEX"), Day(),           CharField("SEARCHENG", 25),
                               Index("MYINDEX"),   Count("HITS"),   Count("CONVERTED"),
                               Count("TRIALS"),    Count("OPTINS"), Count("ORDERS"),
                               Money("COST"),      Money("REVENUE")};
    t.emplace_back("KeyWords", std::move(f),
                   std::vector{Tag("KEYWDATE", "DDATE+UPPER(SEARCHENG)+KEYSINDEX+MYINDEX")});
  }
  t.emplace_back("KeyWord",
                 std::vector{CharField("KEYWORD", 30), Day(), NumericField("HITS", 18, 0)},
                 std::vector{Tag("KEYDATE", "DDATE+UPPER(KEYWORD)")});
  t.emplace_back("srcphrases", std::vector{CharField("KEYWORD", 80), Index("KEYSINDEX")},
                 std::vector{Tag("KEYWORD", "UPPER(KEYWORD)"), Tag("KEYSINDEX", "KEYSINDEX")});
  t.emplace_back("srckeyword",
                 std::vector{CharField("KEYWORD", 80), Index("KEYSINDEX"), Day(), Count("HITS")},
                 std::vector{Tag("KEYWORD", "UPPER(KEYWORD)")});
  {  // authenticated users
    std::vector<FieldDef> f = {Index("AUTHINDEX"), CharField("USERNAME", 40), Day(),
                               Index("MYINDEX")};
    AddTraffic(f);
    t.emplace_back("AuthUser", std::move(f),
                   std::vector{Tag("AUTHUSERND", "DDATE+UPPER(USERNAME)+UPPER(MYINDEX)")});
  }
  {  // referrers
    std::vector<FieldDef> f = {Index("REFINDEX"),
                               CharField("REFERER", 60),
                               Day(),
                               Index("MYINDEX"),
                               CharField("COUNTRYCOD", 10),
                               CharField("REFTYPE", 8),
                               CharField("PPCSERVICE", 30),
                               CharField("REFMAIN", 100),
                               CharField("REFBASE", 100)};
    AddTraffic(f);
    t.emplace_back("Referer", std::move(f),
                   std::vector{Tag("REFNDX", "DDATE+UPPER(REFERER)+UPPER(MYINDEX)")});
  }
  t.emplace_back("xReferer",
                 std::vector{Day(), Index("REFINDEX"), Index("MYCONINDEX"), Count("CLIENTS"),
                             Count("CONVERTED"), Money("COST"), Money("REVENUE")},
                 std::vector{Tag("XREF", "DDATE+REFINDEX+MYCONINDEX")});
  {  // traffic sources per day
    std::vector<FieldDef> f = {Index("SRCENNDX"), CharField("SRCHENGINE", 60), Day(),
                               CharField("COUNTRYCOD", 10), CharField("PAYTYPE", 8)};
    AddTraffic(f);
    t.emplace_back("SearchEn", std::move(f),
                   std::vector{Tag("MYSEARCHEN", "DDATE+UPPER(SRCHENGINE)")});
  }
  t.emplace_back("Contents", std::vector{Stamp("STARTMIN"), Stamp("ENDMIN")});
  {  // watch statistics: one row a day
    std::vector<FieldDef> f = {Stamp("DDATETIME")};
    for (int i = 1; i <= 9; ++i) f.push_back(Count("WATCH" + std::to_string(i)));
    t.emplace_back("WatchStats", std::move(f), std::vector{Tag("DDATETIME", "DDATETIME")});
  }
  t.emplace_back("sWatch",
                 std::vector{CharField("WATCHNAME", 40), MemoField("INCLFILE"), MemoField("INCLIP"),
                             MemoField("INCLREF"), MemoField("EXCLFILE"), MemoField("EXCLIP"),
                             MemoField("EXCLREF"), CharField("WATCHGROUP", 40)});
  t.emplace_back("FilesErr",
                 std::vector{Stamp("DDATETIME"), Day(), CharField("STATUSCODE", 11),
                             Index("MYINDEX"), Count("HITS"), Index("REFINDEX"), Client()},
                 std::vector{Tag("DDATETIME", "DDATE+MYINDEX+STATUSCODE")});
  t.emplace_back("XIPCountry",
                 std::vector{Day(), CharField("COUNTRYCOD", 10), Index("MYCONINDEX"),
                             Count("CLIENTS"), Count("CONVERTED"), Money("COST"), Money("REVENUE")},
                 std::vector{Tag("XTAG", "DDATE+UPPER(COUNTRYCOD)+MYCONINDEX")});
  t.emplace_back("xtransact",
                 std::vector{Stamp("DDATE"),
                             CharField("SOURCE", 25),
                             CharField("CAMPAIGN", 25),
                             CharField("TRANSTYPE", 10),
                             CharField("PRODCAT", 30),
                             CharField("PRODUCT", 35),
                             CharField("ACTION", 15),
                             CharField("ID", 10),
                             CharField("IP", 20),
                             Index("KEYSINDEX"),
                             Index("REFINDEX"),
                             CharField("AFFID", 20),
                             Count("CLICKS"),
                             Count("TRIALS"),
                             Count("OPTINS"),
                             Count("ORDERS"),
                             Money("COST"),
                             Money("REVENUE"),
                             Money("AFFPERC"),
                             IntegerField("QUANTITY")},
                 std::vector{Tag("DDATE", "DDATE")});
  // Campaign sums by day and type (read by the campaign reports; no merge step writes it).
  t.emplace_back("ecomm",
                 std::vector{Day(), CharField("CAMPAIGN", 25), CharField("TRANSTYPE", 10),
                             Money("COST"), Money("REVENUE"), Count("HITS")},
                 std::vector{Tag("DDATE", "DDATE")});
  {  // conversion pages (edited by the report server)
    std::vector<FieldDef> f = {CharField("PAGENAME", 100), CharField("PAGEDESC", 50),
                               Index("MYCONINDEX"),        CharField("COSTAMOUNT", 15),
                               CharField("REVAMOUNT", 15), CharField("REVPARAM1", 25),
                               CharField("TRAKMETHOD", 20)};
    for (int i = 1; i <= 5; ++i) f.push_back(CharField("PAR" + std::to_string(i), 25));
    for (int i = 1; i <= 5; ++i) f.push_back(CharField("PAR" + std::to_string(i) + "TRANS", 25));
    for (int i = 1; i <= 5; ++i) f.push_back(CharField("PAR" + std::to_string(i) + "NAME", 25));
    for (const char* n : {"CONDNAME1", "CONDVAL1", "CONDNAME2", "CONDVAL2"})
      f.push_back(CharField(n, 25));
    // The page's place in a named funnel: the funnel, the step's text and its number.
    f.push_back(CharField("FUNNELNAME", 50));
    f.push_back(CharField("STEPDESC", 50));
    f.push_back(IntegerField("STEPNUM"));
    t.emplace_back("Conversion", std::move(f), std::vector{Tag("MYCONINDEX", "MYCONINDEX")});
  }
  {
    std::vector<FieldDef> f = {Day(), Client(), Index("MYINDEX")};
    AddTraffic(f);
    t.emplace_back("VisitIP", std::move(f),
                   std::vector{Tag("DDATE", "DDATE+UPPER(IP)+UPPER(MYINDEX)")});
  }
  {
    std::vector<FieldDef> f = {Day(), Index("AUTHINDEX"), Index("MYINDEX")};
    AddTraffic(f);
    t.emplace_back("VisitAuth", std::move(f),
                   std::vector{Tag("DDATE", "DDATE+UPPER(AUTHINDEX)+UPPER(MYINDEX)")});
  }
  t.emplace_back("filestatc",
                 std::vector{Day(), Index("SUBINDEX"), Count("CLIENTS"), Count("PAGEVIEWS"),
                             Count("HITS"), Count("NKB")},
                 std::vector{Tag("SUBINDEX", "DDATE+SUBINDEX")});
  {
    std::vector<FieldDef> f = {Index("MYCONINDEX")};
    for (int i = 1; i <= 5; ++i) f.push_back(CharField("PARAM" + std::to_string(i), 25));
    f.push_back(Index("SUBINDEX"));
    t.emplace_back("filnamesc", std::move(f),
                   std::vector{Tag("MYCONINDEX",
                                   "MYCONINDEX+UPPER(PARAM1)+UPPER(PARAM2)+"
                                   "UPPER(PARAM3)+UPPER(PARAM4)+UPPER(PARAM5)")});
  }
  t.emplace_back("VisLastPg",
                 std::vector{CharField("VISITINDEX", 3), Index("MYINDEX"), Stamp("DDATETIME")});
  t.emplace_back("VisLast200", std::vector{CharField("VISITINDEX", 3), Client(), Stamp("STARTDATE"),
                                           Stamp("ENDDATE"), Index("REFINDEX"), Index("KEYSINDEX"),
                                           Count("PAGEVIEWS")});
  return t;
}

}  // namespace

const xbase::Catalogue& StatisticsCatalogue() {
  static const xbase::Catalogue kCatalogue = [] {
    xbase::Catalogue c;
    std::vector<xbase::TableDef> tables = Tables();
    for (xbase::TableDef& def : ReportLookupTableDefs()) tables.push_back(std::move(def));
    const Status s = c.Add(std::move(tables));
    if (!s.ok()) std::abort();  // a broken built-in table list is a programming error
    return c;
  }();
  return kCatalogue;
}

}  // namespace orv::shared
