// Rows of the revenue, order and ROI reports and of the transaction list and campaign summaries.
// The transactions are keyed by their day number: the period is compared with xtransact.ddate as
// bare numbers.

#include <iterator>

#include "reportserver/data/catalogue_rows.h"

namespace orv::report {

namespace {

// Hits, Pageviews, Clients, NKB and Converted count transactions; Ratio, CostClick and AvgOrdVal
// are placeholders that the ROI pass fills.
#define ORV_SHORT_SUMS                                                                         \
  " sum(1) Hits, sum(1) Pageviews,sum(1) Clients,sum(1) NKB, sum(Cost) cost, sum(revenue) "    \
  "revenue ,sum(1) Converted,sum(clicks) clicks,sum(orders) orders,  sum(Quantity) Quantity, " \
  "sum(Cost) Ratio, sum(Cost) CostClick,sum(Cost) AvgOrdVal "
// Joined by literal concatenation, which is why these texts are macros: adjacent string literals
// merge at compile time, while a string_view constant could not be extended this way. A text
// appended to the sums has to open with its own comma, as this one and ",sum(revenue) TheClients "
// do.
#define ORV_FULL_SUMS ORV_SHORT_SUMS ",sum(optins) optins, sum(trials) trials "
// Has none of the Ratio, CostClick and AvgOrdVal placeholders, nor the clicks and quantity sums. A
// row built on it therefore has to name a post pass other than the default kRoi, as Order Summary
// does with kNone and Affiliate Summary with kCommission.
#define ORV_ORDER_SUMS                                                                      \
  " sum(1) Hits, sum(1) Pageviews,sum(1) Clients,sum(1) NKB, sum(Cost) cost, sum(revenue) " \
  "revenue,((sum(affperc)/100)*sum(revenue)) affcomm "
// Used as a whole where clause and also as the start or end of a longer one, so its expansion has
// to read as a complete condition. No "and" stands before {24}, here or in the Search Engine
// Performance row, so that text has to bring its own or be empty.
#define ORV_TRANSACTIONS " {15:xtransact!} {24}"

// Only the first of the six slots is filled; the other five are empty views. The type matches the
// tables parameter of the builders, so the constant can be passed as it is.
constexpr std::array<std::string_view, 6> kTransactions{"xtransact"};
// Goes together with ORV_WITH_PHRASES. With both tables listed but the plain ORV_TRANSACTIONS as
// condition, each transaction would pair with every phrase row and the sums would multiply: 10
// transactions against 200 phrases would count as 2000.
constexpr std::array<std::string_view, 6> kTransactionPhrases{"xtransact", "srcphrases"};
// An inner join on the phrase index: a transaction whose keysindex has no srcphrases row drops
// out, so the keyword reports can total less than the reports that read xtransact alone. Both
// tables have a keysindex column, so a key list that selects it has to qualify it, as Keyword
// Performance does.
#define ORV_WITH_PHRASES " xtransact.keysindex = srcphrases.keysindex and" ORV_TRANSACTIONS

// Builds a single-level report: one output row per value of the group field, summed over its
// transactions. The post pass stands before the tables and the condition in the parameter list, so
// a report that changes those two has to spell out its pass even when it wants the default, as
// Keyword Performance does. Key lists given here end without a comma, whereas those of the
// cross-tabs end with one.
constexpr ReportDef Revenue(std::string_view name, std::string_view detail_field,
                            std::string_view aggregates, std::string_view keys,
                            std::string_view group, std::string_view pass,
                            PostPass post = PostPass::kRoi,
                            std::array<std::string_view, 6> tables = {"xtransact"},
                            std::string_view where = ORV_TRANSACTIONS) {
  // Designated initializers have to follow the order in which ReportDef declares its members, and
  // members not named keep their defaults. Hits is sum(1), so "Hits desc" ranks by number of
  // transactions and not by money: a campaign with three sales of 10 comes before one with a
  // single sale of 500. The pass column is a bare name, so the same text also names it in the
  // result.
  return {.name = name,
          .tables = tables,
          .keys = keys,
          .aggregates = aggregates,
          .main_list = aggregates,
          .where = where,
          .group = group,
          .order = "Hits desc ",
          .daily_keys = "DDate,",
          .daily_group = "DDate ",
          .daily_order = "Hits desc ",
          .pass_column = pass,
          .pass_result = pass,
          .detail = DetailSwitch::kOn,
          .detail_field = detail_field,
          .post = post};
}

// A cross-tab of transactions: one row per row-field value, its cells by the column field.
constexpr ReportDef RoiCrossTab(std::string_view name, std::string_view detail_field,
                                std::string_view row_field, std::string_view column_field,
                                std::string_view key_columns, std::string_view heading,
                                std::array<std::string_view, 6> tables, std::string_view where,
                                std::string_view keys, std::string_view group,
                                std::string_view order, std::string_view first_group,
                                std::string_view aggregates = ORV_FULL_SUMS
                                ",sum(revenue) TheClients ",
                                PostPass post = PostPass::kRoi) {
  // The sort text puts the row field first and TheClients second. In these reports TheClients is
  // an alias of sum(revenue), so the cells of a row run from highest to lowest revenue: sources
  // earning 40, 90 and 10 come out as 90, 40, 10. An aggregates text that replaces the default has
  // to keep that alias or the sort loses its column. The first_group text groups by the row field
  // alone and may carry a HAVING clause.
  return {.name = name,
          .family = Family::kCrossTab,
          .tables = tables,
          .keys = keys,
          .aggregates = aggregates,
          .where = where,
          .group = group,
          .order = order,
          .into = Into::kServerTable,
          .detail_field = detail_field,
          .extra_argument = row_field,
          .extra_argument2 = column_field,
          .key_column_list = key_columns,
          .extra_heading = heading,
          .first_group = first_group,
          .post = post};
}

// Campaign sums of ecomm (summary variant) and the page list of Complete (Interactive variant).
constexpr std::string_view kEcommSums =
    "sum(Hits) Hits, sum(hits) PageViews, sum(hits) Clients,sum(hits) NKB,sum(hits) ThePage ";
// The group text here includes the words "group by", unlike the bare field lists that go into the
// group member. The pass argument is written with its table name, as in "ecomm.campaign", because
// the pass column uses it qualified while the result and detail fields need the bare column name.
constexpr ReportDef Campaigns(std::string_view name, std::string_view keys,
                              std::string_view group_text, std::string_view order,
                              std::string_view drill_keys, std::string_view daily_keys,
                              std::string_view daily_group, std::string_view pass,
                              DetailSwitch detail, Handover handover, PageTexts page) {
  // The bare name is cut from the qualified one: in "ecomm.transtype" the dot is at position 5, so
  // substr(6) leaves "transtype". Without a dot, find returns npos, adding 1 wraps to 0 and the
  // whole name is kept. The cut view still points into the caller's literal, so nothing is copied.
  return {.name = name,
          .variant = Variant::kSummary,
          .tables = {"ecomm"},
          .keys = keys,
          .aggregates = kEcommSums,
          .where = "{13}",
          .group_text = group_text,
          .order = order,
          .into = Into::kSecondTable,
          .drill = DrillForm::kRowsByDay,
          .drill_keys = drill_keys,
          .drill_columns = kPlainDayColumns,
          .daily_keys = daily_keys,
          .daily_group = daily_group,
          .pass_column = pass,
          .pass_result = pass.substr(pass.find('.') + 1),
          .detail = detail,
          .detail_field = pass.substr(pass.find('.') + 1),
          .handover = handover,
          .page = page};
}
// The Interactive counterpart shared by four reports. Only the name, the handover and the page
// texts vary, so a change to the query here changes all four, and each of them lists pages by file
// name whatever its summary variant groups by. No client columns are shown, so the IP tables and
// their join are left out.
constexpr ReportDef CompletePages(std::string_view name, Handover handover, PageTexts page) {
  // The file join comes first because {17}{18} follow it with no "and" between; those texts have
  // to supply their own. The $ operator tests whether the left text occurs inside the right one,
  // so trim is needed: a type padded with blanks to the field width would not be found in the
  // list. ThePage is the page view sum and is what both sort texts refer to.
  return {.name = name,
          .variant = Variant::kInteractive,
          .tables = {"Complete", "FilNames"},
          .keys = "Complete.MyIndex,FilNames.filename,FilNames.PageTitle, ",
          .aggregates =
              "sum(Complete.Hits) Hits, sum(Complete.PageViews) PageViews, "
              "sum(Complete.Clients) Clients,sum(Complete.nkb) NKB,"
              "sum(Complete.PageViews) ThePage ",
          // Pages only (the page-type test narrows the main and the totals query alike).
          .where = ORV_FILE_JOIN ORV_COMPLETE_FILTERS " and trim(Complete.filetype) $ {28} ",
          .group = "FilNames.filename ",
          .order = "ThePage desc ",
          .daily_keys = "Complete.DDate,Complete.MyIndex MyIndex,FilNames.filename, ",
          .daily_group = "Complete.MyIndex,Complete.DDate ",
          .daily_order = "ThePage",
          .pass_column = "Complete.MyIndex",
          .pass_result = "MyIndex",
          .detail = DetailSwitch::kOn,
          .detail_field = "MyIndex",
          .interactive_spacing = true,
          .handover = handover,
          .page = page};
}
// Goes with Handover::kPage; rows handed over with kCatalogue pass empty page texts instead. The
// key is given separately from the report name and may differ from it: Campaign details uses
// "MarketingSummary".
constexpr PageTexts PageOf(std::string_view key) {
  // PageViews without a space is a result column, so a query used with these texts has to produce
  // that alias; "Page Views" is display text only. The key is held as a view, so it has to come
  // from a string literal or other storage that lasts as long as the row.
  return {.value_column = "Page Views",
          .key = key,
          .bottom_title = "Page",
          .left_title = "Page Views",
          .heading = "Page",
          .section_title = "Page Views",
          .section_value_field = "PageViews"};
}

// A name is not unique here: four reports appear twice, once as kSummary and once as kInteractive,
// so a lookup needs the variant too. Suspicious ad clicks is Who clicked my ads plus a MyHits
// count and a HAVING clause, so an address with 3 transactions is dropped and one with 4 stays.
// Both need a matching phrase, client and referrer row for a transaction to count. Revenue by Date
// sorts its day as text, which works because str pads to five places: " 9999" comes before
// "10000".
constexpr ReportDef kRows[] = {
    Revenue("Revenue by Campaign", "Campaign", ORV_FULL_SUMS, "Campaign,AffID ", "Campaign ",
            "Campaign"),
    Revenue("Revenue by Product", "Product", ORV_SHORT_SUMS, "Product ", "Product ", "Product"),
    Revenue("Revenue by Product Category", "Prodcat", ORV_SHORT_SUMS, "Prodcat ", "Prodcat ",
            "Prodcat"),
    Revenue("Revenue by Affiliate", "Affid", ORV_SHORT_SUMS, "Affid ", "Affid ", "Affid"),
    Revenue("Order Summary", "id", ORV_ORDER_SUMS, "DDate MyDateTime,id,Affid,Affperc ", "id ",
            "id", PostPass::kNone),
    Revenue("Affiliate Summary", "Affid", ORV_ORDER_SUMS ", sum(Orders) Orders ",
            "DDate MyDateTime,id,Affid,Affperc ", "Affid ", "Affid", PostPass::kCommission),
    RoiCrossTab("Orders by Affiliate", "affid", "affid", "id", "affid;id", {}, kTransactions,
                ORV_TRANSACTIONS, "affid,id, Affperc, ", "affid, id ", "affid, TheClients desc ",
                "affid ",
                " sum(1) Hits, sum(1) Pageviews,sum(1) Clients,sum(1) NKB, sum(Cost) cost, "
                "sum(revenue) revenue,((sum(affperc)/100)*sum(revenue)) affcomm, sum(Quantity) "
                "Quantity ,sum(revenue) TheClients,sum(orders) orders",
                PostPass::kCommission),
    Revenue("Revenue by Campaign Type", "TransType", ORV_FULL_SUMS, "TransType ", "TransType ",
            "TransType"),
    Revenue("Revenue by Action", "action", ORV_FULL_SUMS, "action ", "action ", "action"),
    Revenue("Engine Performance", "Source", ORV_FULL_SUMS, "Source ", "Source ", "Source"),
    RoiCrossTab("ROI Campaign Type and Campaign", "Transtype", "Transtype", "campaign",
                "Transtype;Campaign", "Campaign type ", kTransactions, ORV_TRANSACTIONS,
                "Transtype,Campaign, ", "Transtype, Campaign ", "Transtype, TheClients desc ",
                "Transtype "),
    RoiCrossTab("ROI Campaign Type and Action", "action", "Transtype", "action", "Transtype;action",
                "Campaign type ", kTransactions, ORV_TRANSACTIONS, "Transtype,action, ",
                "Transtype,action ", "Transtype, TheClients desc ", "Transtype "),
    RoiCrossTab("Who clicked my ads", "ip", "ip", "source", "ip;source", "IP ",
                {"xtransact", "srcphrases", "referer", "ipmain"},
                ORV_TRANSACTIONS " and transtype = \"ppc\" and xtransact.keysindex = "
                                 "srcphrases.keysindex and xtransact.ip = ipmain.ip and "
                                 "xtransact.refindex = referer.refindex ",
                "xtransact.ip, source, xtransact.ddate MyDateTime,keyword,ipmain.IPResolved,"
                "ipmain.CountryCod,referer.referer,",
                "xtransact.ip, source, MyDateTime ", "xtransact.ip, TheClients desc ",
                "xtransact.ip "),
    RoiCrossTab("Suspicious ad clicks", "ip", "ip", "source", "ip;source", "IP ",
                {"xtransact", "srcphrases", "referer", "ipmain"},
                ORV_TRANSACTIONS " and transtype = \"ppc\" and xtransact.keysindex = "
                                 "srcphrases.keysindex and xtransact.ip = ipmain.ip and "
                                 "xtransact.refindex = referer.refindex ",
                "xtransact.ip, source, xtransact.ddate MyDateTime,keyword,ipmain.IPResolved,"
                "ipmain.CountryCod,referer.referer,",
                "xtransact.ip, source, MyDateTime ", "xtransact.ip, TheClients desc ",
                "xtransact.ip HAVING MyHits > 3 ",
                ORV_FULL_SUMS ",sum(revenue) TheClients , sum(1) MyHits "),
    RoiCrossTab("ROI Campaign and Action", "campaign", "action", "action", "action;Campaign",
                "Campaign ", kTransactions, ORV_TRANSACTIONS, "campaign,action, ",
                "campaign,action ", "campaign, TheClients desc ", "campaign "),
    RoiCrossTab("ROI Campaign Source and Campaign", "source", "source", "campaign",
                "source;Campaign", "Campaign Source ", kTransactions, ORV_TRANSACTIONS,
                "source, Campaign, ", "source, Campaign ", "source, TheClients desc ", "source "),
    RoiCrossTab("ROI Campaign Source and Keyword", "source", "source", "keyword", "source;Campaign",
                "Keyword ", kTransactionPhrases, ORV_WITH_PHRASES, "source, Keyword, ",
                "source, Keyword ", "source, TheClients desc ", "source "),
    {.name = "Revenue by Date",
     .tables = {"xtransact"},
     .keys = "str(ddate,5,0) MyDDate ",
     .aggregates = ORV_FULL_SUMS,
     .main_list = ORV_FULL_SUMS,
     .where = ORV_TRANSACTIONS,
     .group = "MyDDate ",
     .order = "MyDDate ",
     .detail = DetailSwitch::kOff,
     .detail_field = "MyDDate",
     .key_column_list = "DDate",
     .post = PostPass::kRoi},
    Revenue("Keyword Performance", "keyword", ORV_FULL_SUMS, "xtransact.keysindex,keyword ",
            "keyword ", "keyword", PostPass::kRoi, kTransactionPhrases, ORV_WITH_PHRASES),
    RoiCrossTab("ROI Product Category and Product", "prodcat", "prodcat", "product",
                "prodcat;Product", "Product Category ", kTransactions, ORV_TRANSACTIONS,
                "prodcat, Product, ", "prodcat, Product ", "prodcat, TheClients desc ", "prodcat ",
                ORV_SHORT_SUMS ",sum(revenue) TheClients "),
    RoiCrossTab("ROI Product and Search Phrase", "product", "product", "keyword", "product;keyword",
                "Product ", kTransactionPhrases, ORV_WITH_PHRASES, "product,keyword, ",
                "product,keyword ", "product, TheClients desc  ", "product ",
                ORV_SHORT_SUMS ",sum(revenue) TheClients "),

    // Transactions and campaigns.
    {.name = "Transactions",
     .tables = {"xtransact"},
     .keys = "DDate MyDateTime,Source,Campaign,Transtype,Prodcat,Product,id,AffID,action ",
     .aggregates = ORV_SHORT_SUMS,
     .main_list = ORV_SHORT_SUMS,
     .where = ORV_TRANSACTIONS,
     .group = "MyDateTime ",
     .order = "MyDateTime ",
     .daily_keys = "DDate MyDateTime, ",
     .daily_order = "MyDateTime ",
     .pass_result = "MyDateTime",
     .detail = DetailSwitch::kOff,
     .detail2_off = true,
     .detail_field = "MyDateTime"},
    Campaigns("Transaction type breakdown",
              "transtype, transtype filename,sum(cost) cost, sum(revenue) revenue,",
              " group by transtype ", "ThePage desc ", "DDate,transtype,",
              "DDate, transtype,transtype filename,", "transtype,DDate", "ecomm.transtype",
              DetailSwitch::kUnchanged, Handover::kCatalogue, {}),
    CompletePages("Transaction type breakdown", Handover::kCatalogue, {}),
    {.name = "Search Engine Performance",
     .variant = Variant::kSummary,
     .tables = {"FileStat", "FilNames"},
     .keys = "FilNames.filename,FilNames.PageTitle, FileStat.MyIndex,",
     .aggregates = "sum(Hits) Hits, sum(PageViews) PageViews, sum(Clients) Clients,sum(nkb) NKB,"
                   "sum(PageViews) ThePage ",
     .where = " FileStat.MyIndex = FilNames.MyIndex {24} and trim(filestat.filetype) $ {28} and "
              "PageViews <> 0 and {13}",
     .group_text = " group by FileStat.MyIndex ",
     .order = "ThePage desc ",
     .into = Into::kSecondTable,
     .drill = DrillForm::kRowsByDay,
     .drill_keys = "DDate,DDate Filename, FilNames.PageTitle,FileStat.MyIndex,",
     .drill_columns = kPlainDayColumns,
     .daily_keys = "DDate,filestat.MyIndex MyIndex,filename, ",
     .daily_group = "filestat.MyIndex,DDate",
     .pass_column = "FileStat.MyIndex",
     .pass_result = "MyIndex",
     .detail = DetailSwitch::kOn,
     .detail_field = "MyIndex",
     .handover = Handover::kPage,
     .page = PageOf("SearchEnginePerformance")},
    CompletePages("Search Engine Performance", Handover::kPage, PageOf("SearchEnginePerformance")),
    Campaigns("Conversion", "campaign, sum(cost) cost, sum(revenue) revenue,",
              " group by campaign ", "ThePage desc ", "DDate,campaign,", "DDate, campaign,",
              "campaign,DDate", "ecomm.campaign", DetailSwitch::kOn, Handover::kPage,
              PageOf("Conversion")),
    CompletePages("Conversion", Handover::kPage, PageOf("MarketingSummary")),
    Campaigns("Campaign details", "campaign, transtype, sum(cost) cost, sum(revenue) revenue,",
              " group by campaign,transtype ", "Campaign desc ", "DDate,campaign,transtype,",
              "DDate, campaign,transtype,", "campaign,DDate", "ecomm.campaign", DetailSwitch::kOn,
              Handover::kCatalogue, {}),
    CompletePages("Campaign details", Handover::kPage, PageOf("MarketingSummary")),
};

}  // namespace

// The span refers to the constant table without owning or copying it, and stays valid for the
// whole run. Its length comes from the array itself, so a new row needs no count adjusted, and the
// rows are handed out in the order listed.
std::span<const ReportDef> CommerceRows() { return {std::begin(kRows), std::end(kRows)}; }

}  // namespace orv::report
