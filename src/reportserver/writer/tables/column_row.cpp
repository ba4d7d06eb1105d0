/*
 * Writes the head row and the body rows of a column table, choosing each cell's markup from the
 * column's type, its field name and the report key r. WriteColumnHeadRow must run before the rows,
 * because it also stores the base that the "%" cells divide by. WriteColumnRow then takes each
 * value from ColumnCellValue, rewrites it for display, writes the cell and adds numeric values to
 * the sums in ctx.state. Icon, visitor and link cells go through their own writers, which write
 * the whole cell. The heat maximum also lives in ctx.state and carries over from row to row.
 */
#include "reportserver/writer/tables/column_row.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "platform/datetime/format.h"
#include "reportserver/writer/tables/cell_writers.h"
#include "reportserver/writer/tables/link_markup.h"
#include "reportserver/writer/tables/report_keys.h"
#include "reportserver/writer/tables/text_rules.h"
#include "shared/funcs.h"
#include "shared/html/html_out.h"

namespace orv::report::tables {

namespace {

using html::EscapeText;

// Heat cells blend from one of these towards the configured heat colour: conversion tables start
// at white, the others at the light grey.
constexpr std::uint32_t kHeatStartGrey = 0x00F7F7F7;
constexpr std::uint32_t kHeatStartWhite = 0x00FFFFFF;

// These reports share two special treatments: their keyword column is looked up as a search
// phrase, and their "Pages" icon becomes a zoom link keyed by visit.
bool IsClickPath(std::string_view r) {
  return r == key::kLastVisitorsClickPath || r == key::kLastSpiderPaths ||
         r == key::kLastVisitorsClickPathDetail || r == key::kLastSpiderPathsDetail;
}

std::string ImageFolder(const TableContext& ctx) {
  return ctx.settings.asp_mode ? "./images/" : "";
}

std::string DrillDate(TableContext& ctx) { return DateText(ctx.host, ctx.rows.Date("ddate")); }

}  // namespace

// "Param3" gives 3 in any letter case, while "param6" and "param10" give 0. The length test comes
// first, so reading the sixth character is in range.
int ParamNumber(std::string_view name) {
  if (name.size() == 6 && ascii::StartsWithIgnoreCase(name, "param") && name[5] >= '1' &&
      name[5] <= '5')
    return name[5] - '0';
  return 0;
}

// The names text holds one "value=display" pair per line. The value must match exactly, the first
// match wins, and a value without a pair is returned unchanged.
std::string ParamDisplayName(const TableContext& ctx, int param, std::string_view value) {
  if (param < 1 || param > 5) return std::string(value);
  const std::string& names = ctx.fields.param_value_names[static_cast<std::size_t>(param - 1)];
  std::size_t start = 0;
  while (start < names.size()) {
    // Either line-end character ends a line, so a CR LF pair yields an extra empty line, which has
    // no "=" and is passed over.
    std::size_t end = names.find_first_of("\r\n", start);
    if (end == std::string::npos) end = names.size();
    const std::string_view line = std::string_view(names).substr(start, end - start);
    // Only the first "=" splits the pair, so "a=b=c" shows "b=c" for the value "a".
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && line.substr(0, eq) == value)
      return std::string(line.substr(eq + 1));
    start = end + 1;
  }
  return std::string(value);
}

// Besides writing the head cells, this fills percent_base for the "%" columns, so it has to run
// before WriteColumnRow for the same table.
void WriteColumnHeadRow(TableContext& ctx, std::string_view r, std::string_view class_attr) {
  const ColumnDefs& cols = ctx.columns;
  ctx.Line("<TR " + ctx.host.RowColorAttr(4) + ">");
  const bool url_param_report = IsOneOf(r, UrlParameterReports());
  for (int col = 0; col < cols.Count(); ++col) {
    std::string head = cols.Head(col);
    const std::string name(ascii::Trim(cols.Name(col)));
    const std::string attrs = std::string(class_attr) + cols.AlignAttr(col);
    if (cols.Type(col) == "d" && !ctx.settings.asp_mode) {
      ctx.Line("<TD width=\"1px\" " + attrs + ">&nbsp;</TD>");
      continue;
    }
    // Set once the head is already display text, so that a caption or translated head is not
    // looked up again under a "Fin" name.
    bool translated = false;
    if (head == "NotSpec") {
      head = ctx.host.LangText("FinNotSpec");
      translated = true;
    } else if (const int p = ParamNumber(head);
               p > 0 && !ctx.fields.param_captions[static_cast<std::size_t>(p - 1)].empty()) {
      head = ctx.fields.param_captions[static_cast<std::size_t>(p - 1)];
      translated = true;
    }
    const bool drill = !ctx.settings.drill_filter.empty();
    if (head == "Trend" && drill) head.clear();
    if (!translated && !head.empty() && head != "Drop" && !name.starts_with("Col") &&
        !name.starts_with("Drop") && !url_param_report)
      head = ctx.host.LangText("Fin" + RemoveBlanks(head));
    // Under a drill filter the row cells of such columns can show the record's date instead of the
    // field, so the head is changed to match. The test uses the unchanged head line, since head
    // may already be translated by now.
    if (drill && r != key::kRefererPage &&
        IsOneOf(name, {"MyIndex", "IP", "Referer", "Filename", "CountryCod", "RegionCode",
                       "Domain Name/IP Address"}) &&
        r != key::kTopReferingSites && cols.Head(col) != "Country")
      head = ctx.host.LangText("FinDate");
    std::string cell;
    if (cols.Head(col) == "Drop") {
      const std::string folder = ImageFolder(ctx);
      cell = "<A HREF=\"JavaScript:ShowAll('Hide')\"><IMG NAME=\"ShowDetails\" SRC=\"" + folder +
             "plusbottom.gif\" ALT=\"Collapse all\" BORDER=0></A><A "
             "HREF=\"JavaScript:ShowAll('Show')\"><IMG NAME=\"ShowDetails\" SRC=\"" +
             folder + "minusbottom.gif\" ALT=\"Expand all\" BORDER=0></A>";
    } else {
      cell = TextOrNbsp(head);
    }
    ctx.Line("<TD " + attrs + cols.WidthAttr(col) + ">" + cell + "</TD>");
  }
  ctx.Line("</TR>");
  const ReportTotals& t = ctx.totals;
  // Each "%" column gets the report total that its values are a share of, chosen by field name. A
  // column named "clients" in a report of 400 clients gets the base 400; a name not listed here is
  // measured against the hits.
  for (int col = 0; col < cols.Count(); ++col) {
    if (cols.Type(col) != "%") continue;
    const std::string name = cols.LowerName(col);
    Amount base = Amount::FromWhole(t.hits);
    if (name == "pageviews")
      base = Amount::FromWhole(t.page_views);
    else if (name == "clients")
      base = Amount::FromWhole(t.clients);
    else if (name == "converted")
      base = Amount::FromWhole(t.converted);
    else if (name == "cost")
      base = t.cost;
    else if (name == "revenue")
      base = t.revenue;
    ctx.state.sums.percent_base.Set(col, base);
  }
}

// Chooses the icon, builds the link key from the current record, then builds the link for the page
// mode. The head can override the icon chosen by type, so the order of the tests at the top
// matters.
void WriteIconLinkCell(TableContext& ctx, std::string_view r, std::string_view type,
                       std::string_view head) {
  const bool conversion = r == key::kConversionPageByReferer;
  std::string icon = "eye.gif";
  if (type == "h") icon = "history.gif";
  if (type == "t") icon = conversion ? ctx.labels.Name(ctx.rows.Text("Pagename")) : "transact.gif";
  bool zoom = false;
  if (head == "Type") icon = ctx.rows.Text("Spider") == "T" ? "spider.gif" : "user.gif";
  if (head == "Pages" && IsClickPath(r)) {
    icon = "zoomin.gif";
    zoom = true;
  }
  // A table that is already drilled down gets no further icon link, except in the country and
  // referer statistics. An empty cell is still written to keep the columns aligned.
  if (!ctx.settings.drill_filter.empty() && !IsCountryRefererStat(r)) {
    ctx.Line("<TD class=\"tdb\" align=\"center\">&nbsp;</TD>");
    return;
  }
  // The link key.
  const std::string keys =
      ctx.fields.detail_keys.empty() ? ctx.fields.detail_on : ctx.fields.detail_keys;
  std::string link_key;
  if (r == key::kRefererPage) {
    link_key = ctx.rows.Text("RefIndex");
  } else if (keys.find(';') != std::string::npos) {
    // Several keys are joined as name and value pairs: keys "A;B" with the field values 1 and 2
    // give "A:1;B:2". A single key normally sends just its value, while type "t" also puts the
    // name in front.
    for (const std::string& k : SplitListLines(keys)) {
      if (!link_key.empty()) link_key += ';';
      link_key += k + ":" + ctx.rows.Text(k);
    }
  } else if (type == "t") {
    link_key =
        keys == "DDate" ? "DDate:" + ctx.rows.Text("MyDDate") : keys + ":" + ctx.rows.Text(keys);
  } else if (zoom) {
    link_key = ctx.rows.Text("visitindex");
  } else {
    link_key = ctx.rows.Text(keys);
  }
  html::HtmlOut link;
  const bool transaction = type == "t";
  // In ASP mode the link calls a page script and takes its images from the images folder;
  // otherwise it is an ordinary link that opens in the OVSub frame, with the icon named without a
  // folder.
  if (ctx.settings.asp_mode) {
    const std::string source = (transaction ? "src=./" : "src=./images/") + icon;
    if (head == "Type") {
      link.Raw("<a href='JavaScript:EditIP(\"./Reportmenu.asp?Report=EditIP&Filename=")
          .QueryValue(link_key)
          .Raw("\");' title=\"Edit Visitor Type\">");
    } else {
      link.Raw("<a href='JavaScript:showRep(\"./Reportmenu.asp?Report=")
          .QueryValue(ctx.fields.link_report_name)
          .Raw("&Filename=")
          .QueryValue(link_key)
          .Raw("\");' title=\"Trend\">");
    }
    link.Raw("<img border=\"0\" ").Raw(source).Raw("></a>");
  } else {
    if (head == "Type") {
      link.Raw("<a href=\"./Reportmenu.asp?Report=EditIP&Filename=")
          .QueryValue(link_key)
          .Raw("\" target=\"OVSub\">");
    } else {
      link.Raw("<a href=\"./Reportmenu.asp?Report=")
          .QueryValue(ctx.fields.link_report_name)
          .Raw("&Filename=")
          .QueryValue(link_key)
          .Raw("\" target=\"OVSub\">");
    }
    link.Raw("<img border=\"0\" src=").Raw(icon).Raw("></a>");
  }
  // The link is dropped when the output is not the screen or trend links are switched off; a blank
  // cell takes its place so the row keeps its shape.
  if (ctx.settings.output_to != "Show Report on Screen" || ctx.settings.no_trend_links)
    ctx.Line("<TD class=\"tdb\" align=\"center\">&nbsp;</TD>");
  else if (conversion)
    ctx.Line("<TD align=right class=td13 width=20>" + link.str() + "</TD>");
  else
    ctx.Line("<TD class=\"tdb\" align=\"center\" >" + link.str() + "</TD>");
}

// Writes an icon whose script call carries the visitor's details as arguments. Each value goes
// through ScriptArg because it sits in a script string inside an HTML attribute.
void WriteVisitorInfoCell(TableContext& ctx) {
  const std::string ip = ctx.rows.Text("IP");
  const std::string spider = ctx.rows.Text("Spider") == "T" ? "Spider" : "";
  std::string resolved = ctx.rows.Text("IPResolved");
  const std::string country = ctx.rows.Text("CountryCod");
  const std::string bandwidth = ctx.host.BandwidthText(ctx.rows.Number("NKB"));
  std::string address = ip;
  // When the resolved name contains the IP itself, the trimmed resolved text serves as the
  // address; otherwise the bare IP does. An empty resolved name then takes over the address.
  if (!ip.empty() && resolved.find(ip) != std::string::npos)
    address = std::string(ascii::Trim(resolved));
  if (resolved.empty()) resolved = address;
  if (!ctx.settings.asp_mode) {
    ctx.Line("<TD class=\"tdb\" bgColor=\"#FFFFFF\"></TD>");
    return;
  }
  html::HtmlOut out;
  out.Raw("<a href='JavaScript:showUserInfo(\"")
      .ScriptArg(address)
      .Raw("\",\"")
      .ScriptArg(resolved)
      .Raw("\",\"")
      .ScriptArg(CountryName(ctx.host, "." + country))
      .Raw("\",\"")
      .ScriptArg(ctx.rows.Text("PageViews"))
      .Raw("\",\"")
      .ScriptArg(bandwidth)
      .Raw("\",\"")
      .ScriptArg(spider)
      .Raw(
          "\");' title=\"Detailed Visitor Information\"><img border=0  "
          "src=./images/userinfo.gif align=absmiddle></img></a>");
  WriteWidthCell(ctx, out.str(), "20");
}

// Writes a whole cell whose link target is file_name when given, else value. The prefix and style
// are inserted as markup and must arrive escaped; the title and the target are plain text and are
// escaped here.
void WriteLinkCell(TableContext& ctx, std::string_view value, int col,
                   std::string_view prefix_markup, std::string_view title, std::string_view style,
                   std::string_view file_name) {
  std::string target(file_name.empty() ? value : file_name);
  // The site URL and the target are later joined with nothing between them, so "/shop/a.htm" is
  // cut to "shop/a.htm" and a site URL ending in a slash does not produce two.
  if (!ctx.state.site_url.empty() && !target.empty() && target.front() == '/') target.erase(0, 1);
  std::string text;
  // Complete URLs are tested first and linked as they are. The placeholder texts follow and stay
  // unlinked, so that they are not mistaken for paths and appended to the site URL in the last
  // branch.
  if (html::IsLinkableUrl(target)) {
    text =
        std::string(prefix_markup) + WindowLink(RemoveBlanks(target), EscapeText(target), target);
  } else if (ascii::StartsWithIgnoreCase(target, "unknown") || target.starts_with("PPC ")) {
    text = EscapeText(target);
  } else if (target == "Direct Traffic") {
    text = EscapeText(ctx.host.LangText("FinDirectTraffic"));
  } else if (!MayLink(target)) {
    text = std::string(prefix_markup) + EscapeText(target);
  } else {
    text = std::string(prefix_markup) +
           WindowLink(ctx.state.site_url + RemoveBlanks(target), SoftBreakSlashes(target), target);
  }
  std::string cell = "<TD class=\"tdb\" " + std::string(style) + ctx.columns.AlignAttr(col) +
                     ctx.columns.WidthAttr(col) + ">";
  if (!ascii::Trim(title).empty()) cell += "<B>" + EscapeText(title) + "</B></BR>";
  ctx.Line(cell + text + "</TD>");
}

// Writes one record as a row, or finishes a row already begun. cell_class and counter belong to
// the caller and can be changed here, so their values carry over to the next call.
void WriteColumnRow(TableContext& ctx, std::string_view r, std::string& cell_class,
                    bool group_total, std::int64_t& counter, ColumnTableKind kind) {
  const ColumnDefs& cols = ctx.columns;
  TableState& st = ctx.state;
  const bool conversion = kind == ColumnTableKind::kConversion;
  int first = 0;
  // The caller has already opened the row and filled the first group_colspan columns. No row tag
  // is written and the counter stays put, but the closing tag at the end is still written here.
  if (st.group_colspan > 0) {
    cell_class = "td2a";
    first = st.group_colspan;
  } else {
    ctx.Line(std::string(conversion ? "<TR qheight=\"18px\" " : "<TR height=\"18px\" ") +
             ctx.host.RowColorAttr(st.row_color) +
             " align=\"right\" onMouseOver=this.bgColor='#E6E6F0'; onMouseOut=this.bgColor='" +
             ctx.host.RowColor(st.row_color) + "';>");
    // Counted before the cells are built: a counter starting at 0 makes the first row number 1,
    // which ColumnCellValue expects.
    ++counter;
  }
  const std::string cls = EscapeText(cell_class);
  const bool drill = !ctx.settings.drill_filter.empty();
  const bool fourth_is_matrix = ascii::Trim(cols.Name(3)).starts_with("Col");
  for (int col = first; col < cols.Count(); ++col) {
    const ColumnValue cv = ColumnCellValue(ctx, col, counter);
    // value is the copy rewritten for display; cv.text keeps the field as read, and the link types
    // "l" and "m" below go back to it.
    std::string value = cv.text;
    bool blank = cv.blank;
    const std::string name(ascii::Trim(cols.Name(col)));
    const std::string lower = ascii::Lower(name);
    const std::string type = cols.Type(col);
    const std::string attrs = cols.AlignAttr(col) + cols.WidthAttr(col);
    if (IsClickPath(r) && lower == "keyword") {
      // The keyword column names a key of the search-phrase table: its phrase is shown.
      value = ctx.host.SearchPhrase(value);
      blank = value.empty();
    } else if (IsOneOf(r, UrlParameterReports()) && ParamNumber(lower) > 0) {
      value = ParamDisplayName(ctx, ParamNumber(lower), value);
    } else if (lower == "image") {
      value = ctx.rows.Text("Filename");
    } else if (lower == "ipresolved" && value.empty()) {
      value = ctx.rows.Text("ip");
    } else if (lower == "referer" && value == "Unknown") {
      value = ctx.host.LangText("FinDirectTraffic");
    } else if (lower == "countrycod") {
      value = CountryName(ctx.host, "." + value);
    } else if (lower == "myddate") {
      value = DateText(ctx.host, ctx.rows.Date(name));
    } else if (lower == "mydatetime") {
      const dt::DateTime when = ctx.rows.Date(name);
      value = when == 0 ? std::string() : dt::FormatDateTime("yyyy/mm/dd hh:nn AM/PM", when);
    } else if (lower == "acceptable") {
      value = ctx.host.LangText(value == "T" ? "FinAcceptable" : "FinUnacceptable");
    }
    if (IsOneOf(name, {"HasVBScr", "HasFrames", "HasJavaScr", "HasJavaApp", "HasActiveX"}))
      value = value == "1" ? "Enabled" : "Disabled";
    // The first non-zero "Clients" value sets the top of the heat scale and is kept for later
    // rows. A "Col" cell is coloured only if that happened earlier, so the Clients column has to
    // come before the "Col" columns.
    if (st.heat_max == 0 && name.starts_with("Clients"))
      st.heat_max = Amount::FromText(value).Whole();
    // Comes after the rewrites so that their fallbacks get a chance first. The dash reads as 0
    // when it is turned into an Amount below, so it adds nothing to the sums.
    if (value.empty() && !blank) value = "-";

    // Heat colour of the "Col" cells.
    std::string heat;
    if (st.heat_max > 0 && value != "0" && name.starts_with("Col")) {
      // The maximum is capped at 2^30 to fit an int, and the step is held between 0 and that
      // maximum. With a maximum of 40, a value of 10 is step 10 of 40 and a value of 55 is step
      // 40.
      const int steps = static_cast<int>(std::min<std::int64_t>(st.heat_max, 1 << 30));
      const int step =
          static_cast<int>(std::clamp<std::int64_t>(Amount::FromText(value).Whole(), 0, steps));
      const std::uint32_t colour = shared::BlendColor(conversion ? kHeatStartWhite : kHeatStartGrey,
                                                      ctx.settings.heat_colour, steps, step);
      heat = conversion ? " bgcolor=#" + ColourHex(colour)
                        : " style=\"background-color: #" + ColourHex(colour) +
                              "; border-bottom: 1px solid #DFDFDF\" ";
    }
    const std::string value_markup = blank ? std::string("&nbsp;") : EscapeText(value);
    const std::string class_cell = "<TD class=\"" + cls + "\" " + attrs + ">";
    const std::string heat_cell = "<TD " + heat + " class=\"" + cls + "\" " + attrs + ">";
    Amount added;
    bool adds = false;
    if (type == "c" || type == "i") {
      std::string text = value_markup;
      if (!conversion) {
        if (ascii::EqualsIgnoreCase(value, "notspec")) text = "-";
        // Text columns are blanked in group rows, where only the figures matter, but the drill
        // date and later replacements below can still fill them.
        if (r == key::kRoiCampaignSourceKeyword || group_total || st.group_colspan > 0)
          text = "&nbsp;";
        const bool drill_column =
            IsOneOf(name, {"Filename", "CountryCod", "BrShort", "RegionCode"}) ||
            (type == "c" && name == "Keyword");
        if (drill && drill_column &&
            !IsOneOf(r, {key::kSearchEngineAndPhrase, key::kLastVisitorsClickPathDetail,
                         key::kLastSpiderPathsDetail}))
          text = EscapeText(DrillDate(ctx));
        if (type == "c" && lower == "srchengine" && value == "Unknown")
          text = EscapeText(ctx.host.LangText("FinDirectTraffic"));
        const bool paid_column = r != key::kTransactions || lower == "source";
        // The check for "&nbsp;" keeps the paid-traffic icon out of cells that were blanked above.
        if (type == "c" && paid_column && IsPaidTraffic(value, ctx.settings.drill_filter) &&
            text != "&nbsp;")
          text = "<img src=dollar.gif> " + text;
        if (type == "i") text = SearchEngineLogo(value, ctx.settings.asp_mode);
      }
      ctx.Line(class_cell + text + "</TD>");
    } else if (type == "n") {
      // Only the display changes to a dash; the value still goes on to the sums below.
      if (ctx.fields.zero_as_dash && value == "0")
        ctx.Line(class_cell + "-</TD>");
      else
        ctx.Line((name.starts_with("Col") ? heat_cell : class_cell) + value_markup + "</TD>");
      added = Amount::FromText(value);
      adds = true;
      // Rows of this class also feed the sub-row sums, whatever accumulate_rows says. A continued
      // row has had its class set to "td2a" above and so does not count here.
      if (cell_class == "tdbOrange") st.sums.sub_rows.Add(col, added);
    } else if (type == "$") {
      ctx.Line(heat_cell + (value == "0.00" ? "-" : "$" + value_markup) + "</TD>");
      added = Amount::FromText(value);
      adds = true;
      if (cell_class == "tdbOrange") st.sums.sub_rows.Add(col, added);
    } else if (type == "k") {
      ctx.Line(class_cell + EscapeText(ctx.host.BandwidthText(Amount::FromText(value).ToDouble())) +
               "</TD>");
      added = Amount::FromText(value);
      adds = true;
    } else if (type == "%") {
      // The base is the one stored by the head row for this column. The sums receive the share
      // itself, kept to four decimals, not the field's value or the shortened text.
      const double share =
          Percentage(st.sums.percent_base.Get(col).ToDouble(), Amount::FromText(value).ToDouble());
      const std::string pct_class =
          conversion && IsCountryRefererStat(r) ? std::string("tdbGrey") : cls;
      ctx.Line("<TD class=\"" + pct_class + "\" " + attrs + ">" + Fixed62Trimmed(share) + "%</TD>");
      added = Amount::FromDouble(share);
      adds = true;
    } else if (type == "r") {
      // The field already holds a percentage, so it is shown without a base.
      ctx.Line(class_cell + Fixed62Trimmed(Amount::FromText(value).ToDouble()) + "%</TD>");
      added = Amount::FromText(value);
      adds = true;
    } else if (type == "e" || type == "t" || type == "h") {
      WriteIconLinkCell(ctx, r, type, cols.Head(col));
    } else if (type == "d") {
      if (ctx.settings.asp_mode)
        WriteVisitorInfoCell(ctx);
      else
        ctx.Line(class_cell + "&nbsp;</TD>");
    } else if (type == "l") {
      // For these two columns the link goes to the record's file name, not to the column's own
      // value.
      const bool file_column = lower == "myindex" || lower == "filename";
      std::string link_value = file_column ? ctx.rows.Text("filename") : cv.text;
      std::string title;
      if (col == 1 && lower == "myindex" && IsOneOf(r, TitledLinkReports()))
        title = ctx.rows.Text("pagetitle");
      std::string plain;
      bool plain_cell = false;
      // In a drilled-down table the date replaces the link, unless the report is listed as keeping
      // its links.
      if (drill && IsOneOf(name, {"MyIndex", "IP", "Referer", "Filename"}) &&
          !IsOneOf(r, NoDrillDateLinkReports())) {
        plain = EscapeText(DrillDate(ctx));
        plain_cell = true;
      } else if (lower == "referer") {
        if (r == key::kTopReferingDomains) {
          plain = (IsPaidTraffic(link_value, ctx.settings.drill_filter) ? "<img src=dollar.gif> "
                                                                        : "") +
                  TextOrNbsp(link_value);
          plain_cell = true;
        } else if (IsClickPath(r)) {
          link_value = cv.text;
          // A visit of no referrer came straight in, whichever way its row names it.
          const std::string_view shown = ascii::Trim(link_value);
          if (shown == "Direct Traffic" || ascii::EqualsIgnoreCase(shown, "Unknown")) {
            plain = EscapeText(ctx.host.LangText("FinDirectTraffic"));
            plain_cell = true;
          }
        } else if (link_value == "Unknown") {
          plain = EscapeText(ctx.host.LangText("FinDirectTraffic"));
          plain_cell = true;
        }
      }
      if (plain_cell) {
        ctx.Line(class_cell + plain + "</TD>");
      } else if (link_value.empty()) {
        ctx.Line(class_cell + "&nbsp;</TD>");
      } else {
        WriteLinkCell(ctx, link_value, col, "", title, "", "");
      }
    } else if (type == "m") {
      // The link target comes from filename2; when that is empty, WriteLinkCell falls back to the
      // column's value.
      WriteLinkCell(ctx, cv.text, col, "", "", "", ctx.rows.Text("filename2"));
    }
    if (adds && (st.accumulate_rows || conversion)) {
      st.sums.page.Add(col, added);
      // When the fourth column is a "Col" column, only "%" values reach the all-pages sums, while
      // the page sums take every numeric column. Conversion tables add to both, even with
      // accumulate_rows off.
      if (!fourth_is_matrix || type == "%" || conversion) st.sums.all_pages.Add(col, added);
    }
  }
  ctx.Line("</TR>");
}

}  // namespace orv::report::tables
