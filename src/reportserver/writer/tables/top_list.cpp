/*
 * Writes the top list: a framed table with a title row, a heading row, one row per result row, and
 * subtotal and total rows. One function serves many reports, and the report key decides at each
 * step which columns appear. The title, heading, data and summary code each repeat those
 * decisions, so a column changed in one must be changed in the others. WriteTopListTable drives it
 * all: it settles the column flags in ctx.state first, then reads the cursor row by row, adding up
 * sums that are compared with ctx.totals at the end. Some reports also change ctx.totals, which
 * the caller sees, because the context holds it by reference.
 */
#include "reportserver/writer/tables/top_list.h"

#include <string>

#include "base/ascii.h"
#include "reportserver/writer/tables/cell_writers.h"
#include "reportserver/writer/tables/link_markup.h"
#include "reportserver/writer/tables/report_keys.h"
#include "reportserver/writer/tables/text_rules.h"
#include "shared/funcs.h"
#include "shared/html/html_out.h"
#include "shared/tmdm.h"

namespace orv::report::tables {

namespace {

using html::EscapeText;

constexpr std::string_view kFrame = "width=\"98%\" align=center";
constexpr std::string_view kHeadLeft = "<TD align=\"left\" class=\"td1\">";
constexpr std::string_view kHeadRight80 = "<TD width=\"80\" align=\"right\" class=\"td1\">";
// The empty cells hold the place of columns without a sum, so that the figures of a summary row
// stay under their headings.
constexpr std::string_view kSumEmpty = "<TD class=\"td1\">&nbsp;</TD>";
constexpr std::string_view kSumRightEmpty = "<TD align=\"right\" class=\"td1\">&nbsp;</TD>";
constexpr std::string_view kTrendEmpty = "<TD  align=\"left\" class=\"td1\">&nbsp;</TD>";

bool IsViewsPerVisit(std::string_view r) { return r == key::kViewsPerVisit; }

// The report reads its count from Hits (and its share from the total hits).
bool CountsHits(std::string_view r) {
  // Asked for the data rows and for the summary row, so that both take their count from the same
  // field.
  return InTopGroup(r, kSearchGroup) ||
         IsOneOf(r, {key::kImagesTop, key::kMostDownloaded, key::kFilesLeast, key::kUnknownTop,
                     key::kNoHitsSearch, key::kBookmark});
}

// The heading, the data rows and the summary row all ask this, so the column is present in all
// three or in none. A drill-down has no trend column.
bool TrendColumn(const TableContext& ctx, std::string_view r) {
  return InTopGroup(r, kTrendGroup) && ctx.settings.drill_filter.empty();
}

// Takes plain text and escapes it; ready markup must not be passed.
std::string SumCell(std::string_view text) {
  return "<TD align=\"right\" class=\"td1\">" + EscapeText(text) + "</TD>";
}

// The rest is written as it stands and must contain the ">" that closes the row tag.
std::string Row(const TableContext& ctx, int palette, std::string_view rest) {
  return "<TR " + ctx.host.RowColorAttr(palette) + std::string(rest);
}

// "NoHitsSearch": the search engines of the lookup list that sent no visitor.
void WriteNoHitsSearch(TableContext& ctx) {
  // A comma on both sides of each name makes the later search match whole names: with ",Lycos
  // Europe," in the list, ",Lycos," is not found.
  std::string listed = ",";
  for (ctx.rows.First(); !ctx.rows.Eof(); ctx.rows.Next())
    listed += ctx.rows.Text(ctx.fields.detail_on) + ",";
  ctx.Line(Row(ctx, 1, ">"));
  ctx.Line("<TD COLSPAN=\"4\" align=\"CENTER\" class=\"TableHeader\">" +
           EscapeText(ctx.host.LangText("FinNoHits")) + "</TD>");
  ctx.Line("</TR>");
  if (ctx.mdm != nullptr) {
    // The lookup list is loaded on first need and reused while it is active.
    if (!ctx.mdm->TableSearch().active())
      ctx.mdm->LoadSearchEngineTable().IgnoreOnPurpose();  // a missing list lists no engine
    const shared::MemTable& engines = ctx.mdm->TableSearch();
    const int field = engines.FieldIndex("Engine");
    std::string last;
    std::int64_t number = 1;
    // A list without the "Engine" field gives a negative index, and the loop then does not run.
    for (std::size_t i = 0; field >= 0 && i < engines.RecordCount(); ++i) {
      const std::string name(engines.Trimmed(i, field));
      // Drops a name equal to the one just before it, so repeated names are listed once only when
      // they stand next to each other.
      if (name == last) continue;
      last = name;
      if (listed.find("," + name + ",") != std::string::npos) continue;
      ctx.Line(Row(ctx, number % 2 == 1 ? 5 : 6, ">"));
      ctx.Line("<TD align=\"CENTER\">" + std::to_string(number) + "</TD>");
      ctx.Line("<TD COLSPAN=\"3\">" + EscapeText(name) + "</TD>");
      ctx.Line("</TR>");
      // Counts written rows only, so the numbers and the row stripes have no gaps where an engine
      // was skipped.
      ++number;
    }
  }
  ctx.host.WritePostShadow();
}

// Gives the column span of the title row and also turns off the clients column for some reports.
// It must therefore run before the heading and the data rows, which read show_clients_column.
std::string TitleColspan(TableContext& ctx, std::string_view r) {
  std::string n = "6";
  if (IsViewsPerVisit(r)) {
    n = "3";
  } else if (InTopGroup(r, kSearchGroup)) {
    n = "4";
  } else if (IsOneOf(r, {key::kTopBrowsers, key::kCategoryDetail, key::kCategoryDetailByIP,
                         key::kMostPopAcceptWeb, key::kMostPopUnacceptWeb, key::kMostDownloaded,
                         key::kFilesLeast, key::kAuthAccept})) {
    n = "7";
  } else if (InTopGroup(r, kVisitorGroup) ||
             IsOneOf(r, {key::kClientsTopOrg, key::kSpidersTopOrg})) {
    n = "10";
  } else if (IsOneOf(r, {key::kCountriesTop, key::kCountriesTopSpider})) {
    n = "7";
  }
  // From here on each test may replace the span chosen above, so the last one that matches wins
  // and the order must be kept. The page group spans 5 instead of 6 on a drill-down, where
  // TrendColumn is false.
  if (InTopGroup(r, kPageGroup)) {
    n = ctx.settings.drill_filter.empty() ? "6" : "5";
    ctx.state.show_clients_column = false;
  }
  if (r == key::kMostDownloaded) ctx.state.show_clients_column = false;
  if (r == key::kDirTop) n = "5";
  if (InTopGroup(r, kOnlineGroup)) n = "7";
  if (r == key::kRefererSite) n = "6";
  if (InTopGroup(r, kAdGroup)) n = "4";
  return n;
}

// Writes the headings in the order in which the data rows write their cells. The count name comes
// in as the caller's choice and is overwritten for the reports that count page views.
void WriteHeadingRow(TableContext& ctx, const TableArgs& args, std::string& count_name) {
  const std::string_view r = args.report;
  TableHost& host = ctx.host;
  // The opening tag is written as it is, while the text is escaped.
  auto head = [&](std::string_view open, std::string_view text) {
    ctx.Line(std::string(open) + EscapeText(text) + "</TD>");
  };
  ctx.Line("<TR align=\"left\" " + host.RowColorAttr(4) + ">");
  if (!IsViewsPerVisit(r)) ctx.Line("<TD align=\"left\" class=\"td1\">&nbsp;</TD>");
  const bool visitor = InTopGroup(r, kVisitorGroup);
  const bool online = InTopGroup(r, kOnlineGroup);
  if (visitor) {
    ctx.Line("<TD class=\"td1\">&nbsp;</TD>");
    head(kHeadLeft, host.LangText("FinIPAddress"));
  }
  if (online) ctx.Line("<TD align=\"left\" class=\"td1\">&nbsp;</TD>");
  if (args.key_heading.empty()) {
    ctx.Line("<TD align=\"left\" class=\"td1\">&nbsp;</TD>");
  } else {
    // The row field is named "CountryCod", but its heading text is looked up under "CountryCode".
    head(kHeadLeft,
         host.HeadingText(args.key_heading == "CountryCod" ? "CountryCode" : args.key_heading));
  }
  if (online) {
    head("<TD width=\"80\" align=\"left\" class=\"td1\">", host.LangText("FinOrigin"));
    head("<TD width=\"80\" align=\"left\" class=\"td1\">", host.LangText("FinCountry"));
    head("<TD width=\"80\" align=\"left\" class=\"td1\">", host.HeadingText("Region"));
    head(kHeadRight80, host.HeadingText("Time Spent (Minutes)"));
  }
  if (IsOneOf(r, {key::kMostPopAcceptWeb, key::kMostPopUnacceptWeb}))
    head(kHeadLeft, host.LangText("FinCategory"));
  if (r == key::kAuthAccept) head(kHeadLeft, host.LangText("FinURL"));
  if (r == key::kTopBrowsers)
    head("<TD align=\"left\"  class=\"td1\">", host.LangText("FinFootprint"));
  if (visitor) head(kHeadLeft, host.LangText("FinCountry"));
  // Must come before the two count headings below, which both use the name chosen here.
  if ((InTopGroup(r, kRefererGroup) && r != key::kPageReferers) || visitor ||
      IsOneOf(
          r, {key::kAuthTopClients, key::kCountriesTop, key::kCountriesTopSpider, key::kTopBrowsers,
              "NetscapeBrowsers", "IEBrowsers", "Spiders", "DownloadManagers", "Platforms"}))
    count_name = "Page Views";
  if (r == key::kPageReferers) ctx.Line("<TD align=\"left\" class=\"td1\">&nbsp;</TD>");
  if (IsOneOf(r, {key::kCategoryDetail, key::kCategoryDetailByIP}))
    head(kHeadRight80, host.HeadingText("Hits"));
  // The online lists show the time spent, headed above, in place of a count and its share.
  if (!online) {
    head(kHeadRight80, host.HeadingText(count_name));
    head(kHeadRight80, host.HeadingText("PercOfTotal") + " " + host.HeadingText(count_name));
  }
  if (!InTopGroup(r, kSearchGroup) && !online && !InTopGroup(r, kAdGroup) &&
      !IsOneOf(r, {key::kNoHitsSearch, key::kPathThroughSite, key::kLengthOfVisit}) &&
      !IsViewsPerVisit(r)) {
    if (ctx.state.show_clients_column) head(kHeadRight80, host.LangText("FinClientSessions"));
    head(kHeadRight80, host.HeadingText("Bandwidth"));
  }
  // Visits by length already have the clients as their main count, so the next column is page
  // views instead of client sessions.
  if (r == key::kLengthOfVisit) {
    head(kHeadRight80, host.LangText("FinPageViews"));
    head(kHeadRight80, host.HeadingText("Bandwidth"));
  }
  if (TrendColumn(ctx, r)) ctx.Line(std::string(kTrendEmpty));
  ctx.Line("</TR>");
}

// "<a href=\"http://address\" ...>text</a>", the address of an "Unknown" host going to its IP.
std::string AddressLink(std::string_view address, std::string_view ip, std::string_view text) {
  std::string href;
  if (address.starts_with("Unknown")) {
    href = "http://" + std::string(ip);
  } else if (html::IsLinkableUrl(address)) {
    href = std::string(address);
  } else if (!MayLink(address)) {
    return EscapeText(text);
  } else {
    href = "http://" + std::string(address);
  }
  return WindowLink(href, EscapeText(text), text);
}

struct Visitor {
  std::string ip, spider, resolved, country, address;
};

// Settles which text is linked (address) and which is shown as the name (resolved). If IPResolved
// contains the IP, the address is that whole text. If it holds just a host name, the address stays
// the IP. If it is empty, both are the IP.
Visitor ReadVisitor(const TableContext& ctx) {
  Visitor v;
  v.ip = ctx.rows.Text("IP");
  v.spider = ctx.rows.Text("Spider") == "T" ? "Spider" : "";
  v.resolved = ctx.rows.Text("IPResolved");
  v.country = ctx.rows.Text("CountryCod");
  v.address = v.ip;
  // An empty IP would be found in any text, so it is ruled out first.
  if (!v.ip.empty() && v.resolved.find(v.ip) != std::string::npos)
    v.address = std::string(ascii::Trim(v.resolved));
  // Has to wait until the address is settled, since it copies it.
  if (v.resolved.empty()) v.resolved = v.address;
  return v;
}

// The arguments go to the page script by position: address, name, country, page views, bandwidth
// and the spider mark. The country code gets a "." in front because CountryName reads only what
// follows the last dot.
std::string UserInfoLink(TableContext& ctx, const Visitor& v) {
  html::HtmlOut out;
  out.Raw("<a href='JavaScript:showUserInfo(\"")
      .ScriptArg(v.address)
      .Raw("\",\"")
      .ScriptArg(v.resolved)
      .Raw("\",\"")
      .ScriptArg(CountryName(ctx.host, "." + v.country))
      .Raw("\",\"")
      .ScriptArg(ctx.rows.Text("PageViews"))
      .Raw("\",\"")
      .ScriptArg(ctx.host.BandwidthText(ctx.rows.Number("NKB")))
      .Raw("\",\"")
      .ScriptArg(v.spider)
      .Raw(
          "\");' title=\"Detailed Visitor Information\"><img border=0  "
          "src=./images/userinfo.gif align=absmiddle></img></a>");
  return out.Take();
}

// The key value: plain text, or the link markup it already became.
struct KeyValue {
  std::string text{};
  std::string markup{};  // set when the value was linked
  bool ruled = false;    // the value rules were applied already
};

void ApplyValueRules(TableContext& ctx, std::string_view r, std::string& value,
                     std::string& previous_referer);

// The page, file and ad groups, "ServerAttacks" and "AuthTopClients".
KeyValue PageKeyValue(TableContext& ctx, const TableArgs& args) {
  const std::string_view r = args.report;
  std::string value;
  // An ad is shown by its description. Without lookup lists, or when the ad is not found, the
  // value stays empty and the cell is written blank.
  if (InTopGroup(r, kAdGroup)) {
    if (ctx.mdm != nullptr) {
      auto ad = ctx.mdm->FindAdDescription(ctx.rows.Text("filename"));
      if (ad.ok()) value = *ad;
    }
  } else if (IsOneOf(r, {key::kServerAttacks, key::kAuthTopClients})) {
    value = ctx.rows.Text(ctx.fields.detail_on);
  } else {
    value = ctx.rows.Text("filename");
  }
  // Starts empty on each call, so the rule that blanks a repeated referer has no earlier value to
  // match.
  std::string no_previous;
  ApplyValueRules(ctx, r, value, no_previous);
  // A drill-down lists the days of one item: the row's day is its DDate where the query gives
  // one (the page list keeps its page name in filename), else the day it names filename.
  if (!ctx.settings.drill_filter.empty() && IsOneOf(r, {key::kMostDownloaded, key::kPagesTop}))
    value = DateText(ctx.host, ctx.rows.Date(ctx.rows.HasField("DDate") ? "DDate" : "filename"));
  // The flag tells the caller that the rules have run and that it must not add a link of its own.
  if (value.empty()) return {.ruled = true};
  // The site address set by WriteTopListTable has had its trailing slash added, so the value's own
  // leading slash would double it. The value "/" becomes empty here, and its link then shows and
  // opens the site address alone.
  if (r != key::kDirTop && value.front() == '/') value.erase(0, 1);
  // Cut before the target is built, so the link and its text are shortened alike.
  if (value.size() > 300) value.resize(300);
  const std::string& prefix = ctx.state.site_url;
  const std::string target = prefix + value;
  KeyValue kv{value, {}, true};
  // The test covers the site address and the value together, as that is what the link would open.
  // A refused value is still shown, as plain text.
  if (!MayLink(target)) return kv;
  if (r == key::kServerAttacks) {
    kv.markup = WindowLink(target, EscapeText(target), target);
    // The description is looked up by the value without the site address, and is added in red when
    // there is one.
    const std::string attack(ctx.mdm != nullptr ? ctx.mdm->FindAttackDescription(value)
                                                : std::string_view());
    if (!attack.empty())
      kv.markup += "   (<font color=\"#FF0000\">" + EscapeText(attack) + "</font>)";
  } else if (r == key::kAuthTopClients) {
    // A user name: the page script takes it, and it shows as itself (the site's address in
    // front would make a user look like a page of the site).
    html::HtmlOut out;
    out.Raw("<a href=\"#\" onclick=\"SetValue('")
        .ScriptArg(value)
        .Raw("') \" >")
        .Text(value)
        .Raw("</a>");
    kv.markup = out.Take();
  } else if (ctx.settings.drill_filter.empty()) {
    // On a drill-down the value can be the text of a day, which is no page to open, so it stays
    // plain.
    kv.markup = WindowLink(target, EscapeText(target), target);
  }
  return kv;
}

// The rules every report applies to its plain key value.
void ApplyValueRules(TableContext& ctx, std::string_view r, std::string& value,
                     std::string& previous_referer) {
  if (r == key::kURLClas) {
    value = ctx.host.LangText(value == "T" ? "FinAcceptable" : "FinUnacceptable");
  } else if (InTopGroup(r, kCapabilityGroup)) {
    value = ctx.host.LangText(value == "1" ? "FinEnabled" : "FinDisabled");
  } else if (value == "Unknown") {
    value = ctx.host.LangText("FinUnknown");
  }
  // Shows a referer once for a run of equal rows. The full value is remembered before it is
  // cleared, so A, A, A shows as A and two blanks; remembering the cleared value would bring A
  // back on the third row.
  if (r == key::kPageReferers) {
    const std::string shown = value;
    if (value == previous_referer) value.clear();
    previous_referer = shown;
  }
  // Only a key that holds an escape is decoded: the decoding drops the text's own blanks, which
  // a plain name keeps ("Windows 10/11", "Chrome Mobile 122", a region's name).
  if (ctx.fields.decode_keys && value.find('%') != std::string::npos) value = DecodeUrlText(value);
  if (r == key::kRefererURL) {
    std::string url = DecodeUrlText(ctx.rows.Text("URL"));
    // A blank before each "/" and "&" gives the browser places to wrap a long URL. They go in
    // after the decoding, which would remove them again.
    if (url.size() > 40) {
      std::string spaced;
      for (char c : url) {
        if (c == '/' || c == '&') spaced += ' ';
        spaced += c;
      }
      url = spaced;
    }
    value = value + "/?" + url;
  }
}

std::string LinkKeyValue(TableContext& ctx, std::string_view r, std::string value) {
  if (r == key::kReferers) {
    const std::size_t scheme = value.find("//");
    const std::string host = shared::ExtractUrlHost(value);
    value = scheme == std::string::npos ? host : value.substr(0, scheme + 2) + host;
  }
  // Escaped text is returned as the markup, so the caller treats a refused value as finished too.
  if (!MayLink(value)) return EscapeText(value);
  // The target loses the blanks that ApplyValueRules put into a long referer URL, while the shown
  // text keeps them for wrapping.
  if (html::IsLinkableUrl(value)) return WindowLink(RemoveBlanks(value), EscapeText(value), value);
  // The shown text is no address here, so the target is taken from the row's own key field.
  if (value.substr(0, 7) == "Unknown")
    return WindowLink("http://" + ctx.rows.Text(ctx.fields.detail_on), EscapeText(value), value);
  return WindowLink("http://" + RemoveBlanks(value), SoftBreakSlashes(value), value);
}

void WriteKeyCell(TableContext& ctx, std::string_view r, const KeyValue& kv) {
  constexpr std::string_view kOpen = "<TD class=\"tdb\" align=\"Left\">";
  // The key is the lower end of a one-minute step: "5" is written as "5 - 6", "60" as the open
  // step "60+", and an empty key as 0.
  if (r == key::kLengthOfVisit) {
    if (kv.text.empty()) {
      WriteNumberCell(ctx, "0");
    } else if (kv.text == "60") {
      ctx.Line(std::string(kOpen) + "60+</TD>");
    } else {
      const std::int64_t n = Amount::FromText(kv.text).Whole();
      ctx.Line(std::string(kOpen) + std::to_string(n) + " - " + std::to_string(n + 1) + "</TD>");
    }
    return;
  }
  // The first cells of these rows already show the key, so another cell would shift the columns.
  if (IsViewsPerVisit(r) || r == key::kOrganizations) return;
  // Uses the category that LookUpCategory stored for this same row; an unacceptable one is written
  // in red.
  if (r == key::kURLCatSummary) {
    if (ctx.state.category_acceptable)
      ctx.Line(std::string(kOpen) + EscapeText(ctx.state.category_name) + "</TD>");
    else
      WriteRedCell(ctx, EscapeText(ctx.state.category_name));
    return;
  }
  std::string markup = kv.markup.empty() ? TextOrNbsp(kv.text) : kv.markup;
  if (kv.text.empty() && kv.markup.empty()) markup = "&nbsp;";
  // Where the row has a page title, it goes in bold above the name or link.
  if ((InTopGroup(r, kPageGroup) && r != key::kDirTop) || InTopGroup(r, kFileGroup) ||
      InTopGroup(r, kMediaGroup) || InTopGroup(r, kAdGroup) || r == key::kServerAttacks) {
    const std::string title = ctx.rows.Text("Pagetitle");
    if (!title.empty()) markup = "<B>" + EscapeText(title) + "</B><BR>" + markup;
  }
  ctx.Line(std::string(kOpen) + markup + "</TD>");
}

void LookUpCategory(TableContext& ctx) {
  // Cleared first so that a failed lookup does not leave the previous row's category behind. A
  // category that is not found counts as acceptable and has no name.
  ctx.state.category_name.clear();
  ctx.state.category_acceptable = true;
  if (ctx.mdm == nullptr) return;
  auto cat = ctx.mdm->GetCategory(ctx.rows.Int(ctx.fields.detail_on));
  if (!cat.ok()) return;
  ctx.state.category_name = cat->name;
  ctx.state.category_acceptable = cat->acceptable;
}

std::string TrendLinkCell(TableContext& ctx) {
  const std::string value(ascii::Trim(ctx.rows.Text(ctx.fields.detail_on)));
  // Where trend links are not wanted the cell is still written, empty, to keep the column.
  if (ctx.settings.site_type == "Interactive" ||
      ctx.settings.output_to != "Show Report on Screen" || ctx.settings.no_trend_links)
    return "<TD class=\"tdb\" align=\"Left\">&nbsp;</TD>";
  html::HtmlOut link;
  // The served pages open the trend report through the page script; otherwise a plain link opens
  // it in the target "OVSub", and the image path differs as well.
  if (ctx.settings.asp_mode) {
    link.Raw("<a href='JavaScript:showRep(\"./Reportmenu.asp?Report=")
        .QueryValue(ctx.fields.link_report_name)
        .Raw("&Filename=")
        .QueryValue(value)
        .Raw("\");' title=\"Trend\"><img border=\"0\" src=./images/eye.gif></a>");
  } else {
    link.Raw("<a href=\"./Reportmenu.asp?Report=")
        .QueryValue(ctx.fields.link_report_name)
        .Raw("&Filename=")
        .QueryValue(value)
        .Raw("\" target=\"OVSub\"><img border=\"0\" src=eye.gif></a>");
  }
  return "<TD class=\"tdb\" align=\"Left\" width=24>" + link.str() + "</TD>";
}

}  // namespace

// Writes one summary row and serves both the subtotal and the total, which differ only in label
// and figures. The share comes as ready text. The first branch that matches the report decides the
// cells, and these must follow the columns of WriteHeadingRow.
void WriteTopListSummaryRow(TableContext& ctx, std::string_view label, std::string_view r,
                            std::string_view share, std::int64_t kb, std::int64_t clients,
                            std::int64_t page_views, std::int64_t hits) {
  const std::string label_cell = "<TD class=\"td1\">" + EscapeText(label) + "</TD>";
  const std::string bandwidth = SumCell(ctx.host.BandwidthText(static_cast<double>(kb)));
  ctx.Line(Row(ctx, 7, ">"));
  auto line = [&](std::string_view s) { ctx.Line(s); };
  if (IsViewsPerVisit(r)) {
    line(label_cell);
    // For this report the caller has put the client counts into hits.
    line(SumCell(WholeText(hits)));
    line(SumCell(share));
  } else if (InTopGroup(r, kAdGroup)) {
    line(kSumEmpty);
    line(label_cell);
    line(SumCell(WholeText(hits)));
    line(SumCell(share));
  } else if (r == key::kAuthDetail) {
    line(kSumEmpty);
    line(label_cell);
    line(kSumRightEmpty);
    line(kSumRightEmpty);
    line(bandwidth);
  } else if (r == key::kErrorReferersRow || r == key::kErrorReferers) {
    line(kSumEmpty);
    line(label_cell);
    line(bandwidth);
  } else if (InTopGroup(r, kSearchGroup) ||
             IsOneOf(r, {key::kSearchPhrasesPerEngine, key::kPathThroughSite,
                         key::kSpiderActivityRow, key::kSpiderActivity})) {
    line(kSumEmpty);
    line(label_cell);
    line(SumCell(WholeText(hits)));
    line(SumCell(share));
  } else if (r == key::kLengthOfVisit) {
    line(kSumEmpty);
    line(label_cell);
    // The clients come first and the page views after the share, as in this report's data rows.
    line(SumCell(WholeText(clients)));
    line(SumCell(share));
    line(SumCell(WholeText(page_views)));
    line(bandwidth);
  } else if (IsOneOf(r, {key::kAuthUserDetail, key::kAuthUserDetailByIP, key::kPagesAuth,
                         key::kPagesIP})) {
    line(kSumEmpty);
    line(label_cell);
    line(kSumRightEmpty);
    line(kSumRightEmpty);
    line(kSumRightEmpty);
    line(bandwidth);
  } else {
    const bool visitor = InTopGroup(r, kVisitorGroup);
    line(kSumEmpty);
    // In the visitor lists the label spans the icon and IP address columns; the two empty cells
    // below stand under the name and the country.
    line(visitor ? "<TD class=\"td1\" colspan=\"2\">" + EscapeText(label) + "</TD>" : label_cell);
    if (r == key::kTopBrowsers) line(kSumRightEmpty);
    if (visitor) {
      line(kSumRightEmpty);
      line(kSumRightEmpty);
    }
    if (r == key::kPageReferers) line(kSumRightEmpty);
    if (IsOneOf(r, {key::kCategoryDetail, key::kCategoryDetailByIP}))
      line(SumCell(WholeText(hits)));
    if (IsOneOf(r, {key::kMostPopAcceptWeb, key::kMostPopUnacceptWeb})) line(kSumRightEmpty);
    // The main count is hits or page views, by the same test as in the data rows.
    line(SumCell(WholeText(CountsHits(r) ? hits : page_views)));
    line(SumCell(share));
    if (ctx.state.show_clients_column) line(SumCell(WholeText(clients)));
    line(bandwidth);
    if (TrendColumn(ctx, r)) line(kTrendEmpty);
  }
  ctx.Line("</TR>");
}

void WriteTopListTable(TableContext& ctx, const TableArgs& args) {
  const std::string_view r = args.report;
  // Set before TitleColspan, which turns it off for the reports without this column.
  ctx.state.show_clients_column = true;
  ctx.host.WritePreShadow(kFrame, args.title);
  if (r == key::kNoHitsSearch) {
    WriteNoHitsSearch(ctx);
    return;
  }
  const std::string n = TitleColspan(ctx, r);
  ctx.Line(Row(ctx, 3, ">"));
  ctx.Line("<TD COLSPAN=\"" + n + "\" align=\"CENTER\" class=\"td1\">" + EscapeText(args.title) +
           "</TD>");
  ctx.Line("</TR>");
  std::string count_name = args.count_name;
  WriteHeadingRow(ctx, args, count_name);

  const bool online = InTopGroup(r, kOnlineGroup);
  const bool visitor = InTopGroup(r, kVisitorGroup);
  ReportTotals& totals = ctx.totals;
  // The shares are worked out while the rows are written, so these reports need their totals
  // beforehand. This extra pass adds the rows to the totals, and the main loop then starts again
  // from the first row.
  if (!online && (InTopGroup(r, kCapabilityGroup) || r == key::kLengthOfVisit)) {
    for (ctx.rows.First(); !ctx.rows.Eof(); ctx.rows.Next()) {
      totals.page_views += ctx.rows.Int("PageViews");
      totals.clients += ctx.rows.Int("Clients");
      totals.kb += ctx.rows.Int("NKB");
    }
  }
  // Read by PageKeyValue for each row, so it has to be set before the loop.
  ctx.state.site_url = shared::AddTrailingSlash(ctx.settings.web_site_url);

  std::int64_t sum_hits = 0, sum_clients = 0, sum_views = 0, sum_kb = 0;
  std::string previous_referer;
  // Raised only for rows that are kept, so rows skipped by category leave no gap in the numbers or
  // stripes. With start_at 31 the first row written is number 31.
  std::int64_t i = -1;
  for (ctx.rows.First(); !ctx.rows.Eof(); ctx.rows.Next()) {
    if (InTopGroup(r, kCategoryGroup) &&
        IsOneOf(r, {key::kMostPopAcceptWeb, key::kMostPopUnacceptWeb, key::kURLCatSummary})) {
      LookUpCategory(ctx);
      // The two category reports read the same kind of rows and each drops what belongs to the
      // other. A dropped row does not enter the sums either.
      if (ctx.state.category_acceptable && r == key::kMostPopUnacceptWeb) continue;
      if (!ctx.state.category_acceptable && r == key::kMostPopAcceptWeb) continue;
    }
    ++i;
    ctx.Line(Row(ctx, i % 2 == 1 ? 5 : 6,
                 " align=\"right\" onMouseOver=this.bgColor='#E6E6F0'; "
                 "onMouseOut=this.bgColor='#FFFFFF';>"));
    // Here the first cell is the key itself, the number of views, and not a row number. The step
    // "20" stands for 20 and more.
    if (IsViewsPerVisit(r)) {
      std::string views = ctx.rows.Text("PageVwCnt");
      if (views.empty()) views = "0";
      if (views == "20") views = "20+";
      WriteLeftCell(ctx, EscapeText(views));
    } else {
      WriteLeftCell(ctx, std::to_string(i + ctx.settings.start_at));
    }

    // Key cells.
    KeyValue kv;
    if (visitor || online || r == key::kOrganizations) {
      const Visitor v = ReadVisitor(ctx);
      if (r == key::kOrganizations) {
        WriteLeftCell(ctx, AddressLink(v.address, v.ip, v.resolved));
      } else {
        // The icon cell is written in both cases, with width 0 when there is no icon, so the
        // columns stay in line.
        if (ctx.settings.asp_mode)
          WriteWidthCell(ctx, UserInfoLink(ctx, v), "20");
        else
          WriteWidthCell(ctx, "&nbsp;", "0");
        WriteLeftCell(ctx, AddressLink(v.address, v.ip, v.address));
        kv.text = std::string(ascii::Trim(v.resolved));
      }
    } else if (InTopGroup(r, kPageGroup) || InTopGroup(r, kFileGroup) || InTopGroup(r, kAdGroup) ||
               IsOneOf(r, {key::kServerAttacks, key::kAuthTopClients})) {
      kv = PageKeyValue(ctx, args);
    } else if (IsOneOf(r, {key::kCountriesTop, key::kCountriesTopSpider})) {
      kv.text = CountryName(ctx.host, "." + ctx.rows.Text(ctx.fields.detail_on));
    } else if (IsOneOf(r, {key::kMostPopAcceptWeb, key::kMostPopUnacceptWeb}) ||
               InTopGroup(r, kMediaGroup)) {
      kv.text = ctx.rows.Text("filename");
    } else {
      kv.text = ctx.rows.Text(ctx.fields.detail_on);
    }
    if (kv.markup.empty() && r != key::kOrganizations) {
      // Values from PageKeyValue have been through the rules already; a second pass could decode
      // them once more.
      if (!kv.ruled) {
        ApplyValueRules(ctx, r, kv.text, previous_referer);
        const std::string trimmed(ascii::Trim(kv.text));
        // A key of blanks alone gets no link, and without the link flag the key stays plain text.
        if (!trimmed.empty() && args.link) kv.markup = LinkKeyValue(ctx, r, kv.text);
      }
    }
    WriteKeyCell(ctx, r, kv);

    // Extra cells.
    if (IsOneOf(r, {key::kMostPopAcceptWeb, key::kMostPopUnacceptWeb}))
      WriteLeftCell(ctx, EscapeText(ctx.state.category_name));
    if (IsOneOf(r, {key::kAuthAccept, key::kAuthUnaccept}))
      WriteLeftCell(ctx, EscapeText(ctx.rows.Text("Filename")));
    if (r == key::kTopBrowsers) WriteLeftCell(ctx, EscapeText(ctx.rows.Text("BrowShort")));
    if (online) {
      WriteLeftCell(ctx, EscapeText(CountryName(ctx.host, "." + ctx.rows.Text("Countrycod"))));
      WriteLeftCell(ctx, EscapeText(ctx.rows.Text("RegionCode")));
    }
    if (r == key::kPageReferers) WriteLeftCell(ctx, EscapeText(ctx.rows.Text("Referer")));
    if (visitor) WriteLeftCell(ctx, EscapeText(ctx.host.LangText(ctx.rows.Text("CountryCod"))));

    // Count cells.
    const std::int64_t hits = ctx.rows.Int("Hits");
    const std::int64_t clients = ctx.rows.Int("Clients");
    const std::int64_t views = ctx.rows.Int("PageViews");
    const std::int64_t kb = ctx.rows.Int("NKB");
    if (IsOneOf(r, {key::kCategoryDetail, key::kCategoryDetailByIP}))
      WriteNumberCell(ctx, WholeText(hits));
    if (online) {
      WriteNumberCell(ctx, WholeText(Amount::FromDouble(ctx.rows.Number("TimeSpent")).Whole()));
    } else if (CountsHits(r)) {
      WriteNumberCell(ctx, WholeText(hits));
      WriteNumberCell(
          ctx, Fixed62(Percentage(static_cast<double>(totals.hits), static_cast<double>(hits))));
    } else if (r == key::kLengthOfVisit || IsViewsPerVisit(r)) {
      WriteNumberCell(ctx, WholeText(clients));
      WriteNumberCell(ctx, Fixed62(Percentage(static_cast<double>(totals.clients),
                                              static_cast<double>(clients))));
    } else {
      WriteNumberCell(ctx, WholeText(views));
      WriteNumberCell(ctx, Fixed62(Percentage(static_cast<double>(totals.page_views),
                                              static_cast<double>(views))));
    }
    if (!InTopGroup(r, kSearchGroup) && !InTopGroup(r, kAdGroup) && !online &&
        !IsOneOf(r, {key::kNoHitsSearch, key::kPathThroughSite}) && !IsViewsPerVisit(r)) {
      if (ctx.state.show_clients_column) {
        // Visits by length have shown their clients as the main count, so the page views go here.
        // A count of 0 is written as "Shared".
        const std::int64_t shown = r == key::kLengthOfVisit ? views : clients;
        WriteNumberCell(ctx, shown == 0 ? "Shared" : WholeText(shown));
      }
      WriteNumberCell(ctx, EscapeText(ctx.host.BandwidthText(ctx.rows.Number("NKB"))));
    }
    if (TrendColumn(ctx, r)) ctx.Line(TrendLinkCell(ctx));
    ctx.Line("</TR>");
    if (!online) {
      sum_hits += hits;
      sum_clients += clients;
      sum_views += views;
      sum_kb += kb;
      // These reports count hits only. Putting hits in place of page views on both sides keeps the
      // page views from calling for a subtotal row below.
      if (IsOneOf(r, {key::kMostDownloaded, key::kFilesLeast})) {
        sum_views = sum_hits;
        totals.page_views = totals.hits;
      }
    }
  }

  // The summary row prints hits for this report, so the client figures are moved there. This must
  // happen before the share is worked out.
  if (IsViewsPerVisit(r)) {
    sum_hits = sum_clients;
    totals.hits = totals.clients;
  }
  // Replaces the totals with the sums of the rows just written. The sums then equal the totals, so
  // this report gets no subtotal row and its share is worked out against its own rows.
  if (r == key::kLengthOfVisit) {
    totals.hits = sum_hits;
    totals.page_views = sum_views;
    totals.clients = sum_clients;
    totals.kb = sum_kb;
  }
  const std::string share =
      Fixed62(Percentage(static_cast<double>(totals.hits), static_cast<double>(sum_hits)));
  // A subtotal says something new only when the rows shown are part of the result, so it is left
  // out when all four sums match the totals.
  if (!InTopGroup(r, kCapabilityGroup) && !online &&
      (sum_hits != totals.hits || sum_views != totals.page_views || sum_clients != totals.clients ||
       sum_kb != totals.kb))
    WriteTopListSummaryRow(ctx, ctx.host.LangText("FinSubtotal"), r, share, sum_kb, sum_clients,
                           sum_views, sum_hits);
  // The total is the base of the shares, so its own share is the fixed text "100.00".
  if (!online)
    WriteTopListSummaryRow(ctx, ctx.host.LangText("FinTotal"), r, "100.00", totals.kb,
                           totals.clients, totals.page_views, totals.hits);
  if (r == key::kWhoIsOn) {
    ctx.Line("<SCRIPT Language=JavaScript>");
    ctx.Line("var nRowDeduct=0");
    ctx.Line("</SCRIPT>");
  }
}

}  // namespace orv::report::tables
