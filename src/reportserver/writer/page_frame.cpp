// The page frame: the page head, the report title box, the framed tables, the graph panels, the
// chart image tag and the page end with its help box.

#include <string>

#include "base/ascii.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/html/html_out.h"

namespace orv::writer {

namespace {

std::string Esc(std::string_view text) { return html::EscapeText(text); }

// "Title - Descript" as the title bar shows it.
std::string BarText(const std::string& heading, const std::string& descript) {
  if (descript.empty()) return heading;
  if (heading.find(descript) != std::string::npos) return heading + " - " + descript;
  // Watch group and conversion headings arrive as "Name - ", so the description is added straight
  // on: "Country - " and "Shop" give "Country - Shop". Without this case the bar would show two
  // dashes.
  if (heading.size() >= 2 && heading.compare(heading.size() - 2, 2, "- ") == 0)
    return heading + descript;
  return heading + " - " + descript;
}

}  // namespace

bool TfrmReporter::IsWordFormat() const {
  // Trimmed and case-blind, so " ms word " counts as Word. Many methods here branch on it, and a
  // frame opened under one answer must be closed under the same, so rep_format must not change
  // within a page.
  return ascii::Upper(ascii::Trim(site_.rep_format)) == "MS WORD";
}

std::string TfrmReporter::RowColor(int number) const {
  // A number outside the list gives an empty colour, not an error. The negative test is needed
  // because the cast below would turn -1 into a huge index.
  if (number < 0 || number >= static_cast<int>(back_colours_.size())) return {};
  return back_colours_[static_cast<std::size_t>(number)];
}

std::string TfrmReporter::RowColorAttr(int number) const {
  const std::string colour = RowColor(number);
  if (colour.empty()) return {};
  // Carries its own spaces on both sides, so it can be set right after a tag name. An empty colour
  // gives no attribute at all.
  return " bgColor=\"" + Esc(colour) + "\" ";
}

// must_have_header decides whether the HTML and HEAD tags, the title and the base are written;
// scripts and style sheets go out either way.
void TfrmReporter::WriteHTTPHeader(std::string_view title, int n_row_deduct) {
  if (request_.must_have_header == 1) {
    WritePageLine("<HTML><HEAD>");
    WritePageLine("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" >");
    WritePageLine("");
    WritePageLine("<TITLE>Orvix log analyzer - " + Esc(title) + " Report</TITLE>");
    if (IsWordFormat()) WritePageLine("<BASE href=\".\\\">");
    WritePageLine("");
  }
  WritePageLine("<SCRIPT Language=JavaScript>");
  WritePageLine("var nRowDeduct=" + std::to_string(n_row_deduct));
  // The backslash in the inner closing tag keeps the browser from ending the outer script block
  // there. nRowDeduct is set one line earlier, so it exists when sortTable.js loads.
  WritePageLine(" document.write('<SCRIPT SRC=\"sortTable.js\"><\\/SCRIPT>') ");
  WritePageLine("</SCRIPT>");
  // ShowAll goes by the ids of the table bodies. On "Show", DetailsOpen3 is shown and
  // DetailsClose3 hidden; on another value DetailsOpen3 is hidden and DetailsClose3 shown. Bodies
  // with neither mark are visible in both cases. Table ids must keep these marks, DetailsClose at
  // the very start.
  static constexpr std::string_view kFunctions[] = {
      "<SCRIPT Language=JavaScript>",
      "function expandTable(OpenTable, CloseTable) {",
      "  var o = document.getElementById(OpenTable);",
      "  var c = document.getElementById(CloseTable);",
      "  if (o) o.style.display = \"\";",
      "  if (c) c.style.display = \"none\";",
      "}",
      "function ShowAll(Change) {",
      "  var bodies = document.getElementsByTagName(\"TBODY\");",
      "  for (var i = 0; i < bodies.length; i++) {",
      "    var id = bodies[i].id || \"\";",
      "    var open = id.indexOf(\"DetailsOpen\");",
      "    var close = id.indexOf(\"DetailsClose\");",
      "    if (Change == \"Show\") {",
      "      bodies[i].style.display = (open < 0 && close == 0) ? \"none\" : \"\";",
      "    } else {",
      "      bodies[i].style.display = (open < 0) ? \"\" : \"none\";",
      "    }",
      "  }",
      "}",
      "var RepWindow;",
      "function showRep (URLToOpen) {",
      "  if (RepWindow && !RepWindow.closed) { RepWindow.location = URLToOpen; RepWindow.focus(); "
      "}",
      "  else RepWindow = window.open(URLToOpen, \"RepInfo\", "
      "\"location=no,toolbar=no,menubar=no,scrollbars=yes,resizable=1,status=0,height=500,"
      "screenx=20,screeny=20,width=500\");",
      "}",
      // A user name of an authenticated-user list: the user's own requests in the report window.
      "function SetValue (Value) {",
      "  showRep(\"./Reportmenu.asp?Report=Authenticated%20User%20Detail&Filename=\" + "
      "encodeURIComponent(Value));",
      "}",
      "var userInfoWindow;",
      "function showUserInfo (IPAddress,WhoIsDetail,Country,PageViews,BandWidth,Spider) {",
      "  var url = \"./RDNSLookup.asp?IPAddress=\" + IPAddress + \"&WhoIsDetail=\" + WhoIsDetail + "
      "\"&Country=\" + Country + \"&PageViews=\" + PageViews + \"&BandWidth=\" + BandWidth + "
      "\"&Spider=\" + Spider;",
      "  userInfoWindow = window.open(url, \"userInfo\", "
      "\"location=no,toolbar=no,scrollbars=yes,resizable=1,menubar=no,status=0,height=120,"
      "screenx=20,screeny=20,width=320\");",
      "}",
      "var EditIPWindow;",
      "function EditIP (IPAddress,WhoIsDetail,Country,PageViews,BandWidth,Spider) {",
      "  var url = \"./EditIP.asp?IPAddress=\" + IPAddress + \"&WhoIsDetail=\" + WhoIsDetail + "
      "\"&Country=\" + Country + \"&PageViews=\" + PageViews + \"&BandWidth=\" + BandWidth + "
      "\"&Spider=\" + Spider;",
      "  EditIPWindow = window.open(url, \"userInfo\", "
      "\"location=no,toolbar=no,scrollbars=yes,resizable=1,menubar=no,status=0,height=200,"
      "screenx=20,screeny=20,width=320\");",
      "}",
      "</SCRIPT>",
  };
  for (std::string_view line : kFunctions) WritePageLine(line);
  const std::string& out = request_.output_folder;
  // A folder such as "Out/" gives the lower-case link out/mainstyle.css; one that starts with a
  // dot gives the fixed link beside the page. The empty test must come first, since front() on an
  // empty string is undefined.
  if (out.empty() || out.front() != '.')
    WritePageLine("<LINK rel=\"stylesheet\" type=\"text/css\" href=\"" +
                  Esc(ascii::Lower(out + "MainStyle.css")) + "\">");
  else
    WritePageLine("<LINK rel=\"stylesheet\" type=\"text/css\" href=\"./mainstyle.css\">");
  std::string theme = site_.theme;
  // "Blue.THM" becomes "Blue" and links blue.css. The search runs on a lower-case copy; its
  // position fits the original because lowering ASCII letters keeps the length. The theme sheet is
  // linked after the main one, so its rules win where both are equally specific.
  if (const std::size_t at = ascii::Lower(theme).find(".thm"); at != std::string::npos)
    theme.resize(at);
  WritePageLine("<LINK rel=\"stylesheet\" type=\"text/css\" href=\"" +
                Esc(ascii::Lower(out + theme + ".css")) + "\">");
  if (request_.must_have_header == 1) {
    WritePageLine("</HEAD>");
    WritePageLine("");
  }
}

// Writes logo, title bar, report range and trend line. The heading passed in is replaced as a
// whole for watch groups and for the five conversion reports, so the text that followed the title
// there is dropped; BarText then adds site_.descript.
void TfrmReporter::WriteReportTitle(std::string_view key, std::string_view logo,
                                    std::string_view title) {
  std::string heading(title);
  // A watch group's page is headed by the group of its first watch (watch 1, 4 or 7). The title
  // of such a page is its language text, so the page's key names the group as well.
  char digit = 0;
  // Covers a title that fell back to its bracketed key: in "(Group2)" the name starts at index 1
  // and the digit is at 6. The size test keeps both reads in range.
  if (heading.size() >= 7 && heading.compare(1, 5, "Group") == 0 && ascii::IsDigit(heading[6]))
    digit = heading[6];
  else if ((key == "Group1" || key == "Group2" || key == "Group3"))
    digit = key[5];
  if (digit != 0) {
    const int n = digit == '2' ? 4 : digit == '3' ? 7 : digit - '0';
    heading = GetWatchGroup(n) + " - ";
  }
  static constexpr std::pair<std::string_view, std::string_view> kConversion[] = {
      {"Referer Page", "ConversionRatebyRefPage"},
      {"Country", "Conversion Rate by Country"},
      {"Search Phrase", "ConversionRatebySearchPhr"},
      {"Search Engine", "ConversionRatebySE"},
      {"Search Engine and Phrase", "ConvRatebySEAndSearchPhrase"},
  };
  for (const auto& [k, caption] : kConversion)
    if (key == k) heading = TranslateCaption(caption) + " - ";
  const std::string& out = request_.output_folder;
  // Outside Word a stamp follows the file name, so the address changes with the stamp and a logo
  // the browser kept under an older one is not reused. Word gets a relative path with no stamp.
  if (!logo.empty()) {
    WritePageLine("<TABLE align=\"CENTER\">");
    if (IsWordFormat())
      WritePageLine("<TR><TD><IMG src=\".\\" + Esc(out + std::string(logo)) +
                    "\" align=\"CENTER\"></TD></TR></TABLE><BR>");
    else
      WritePageLine("<TR><TD><IMG src=\"" + Esc(out + std::string(logo)) + "?" +
                    ImageServerStamp() + "\" align=\"CENTER\"></TD></TR></TABLE><BR>");
    WritePageLine("");
  }
  if (IsWordFormat())
    WritePageLine(
        "<TABLE border=\"0\" align=\"CENTER\" cellspacing=\"1\"  cellpadding=\"0\" width=\"100%\" "
        "height=\"29\" bgColor=\"#FFFFFF\">");
  else
    WritePageLine(
        "<table width=\"98%\" align=center border=0 cellpadding=0 cellspacing=0 "
        "bgcolor=#F4F4F4>");
  WritePageLine("<TR>");
  WritePageLine(
      "<td width=10 height=22 align=left valign=bottom><img border=0 src=lefttopg.gif width=10 "
      "height=22></td>");
  // The heading is escaped here, so callers pass plain text; escaping it earlier would show
  // entities in the bar.
  WritePageLine("<td height=\"22\" background=\"middletopg.gif\"  ><font color=#000000><b>" +
                Esc(BarText(heading, site_.descript)) + "</b></TD>");
  WritePageLine(
      "<td height=\"22\" width=\"10\" valign=\"bottom\"><img border=\"0\" src=\"righttopg.gif\" "
      "width=\"10\" height=\"22\"></td>");
  WritePageLine("</tr></table>");
  WritePageLine(
      "<table width=\"96%\" align=center border=0 cellpadding=0 cellspacing=0 bgcolor=#FFFFFF>");
  WritePageLine("<tr><td class=tdwhite><b>" + Esc(Word("FinReportRange")) + ":</b> " +
                Esc(period_.period) + "</TD></tr>");
  if (!trend_text_.empty())
    WritePageLine("<TR><TD class=tdwhite><b>" + Esc(Word("FinTrend")) + " :</b> " +
                  Esc(trend_text_) + "</td></tr>");
  WritePageLine("</table><br>");
}

// Opens a frame and stops inside its middle cell: what is written next becomes the content, and
// WriteEndTable closes cell, row and table. open_frames counts the frames still open, which
// WritePageEnd reads.
void TfrmReporter::WriteStartTable(std::string_view title, std::string_view attributes) {
  ++flags_.open_frames;
  WritePageLine("<table " + std::string(attributes) +
                " border=0 cellpadding=0 cellspacing=0 bgcolor=#F4F4F4><tr>");
  WritePageLine("<td width=10 height=22 align=left valign=bottom>");
  if (IsWordFormat()) {
    WritePageLine("&nbsp;</td><td>" + std::string(title) + "</td><td>&nbsp;</td>");
  } else {
    WritePageLine("<img border=0 src=lefttop.gif width=10 height=22></td>");
    WritePageLine(
        "<td height=\"22\" background=\"middletop.gif\" width=\"100%\" "
        "class=\"TableTopText\"><font color=#333333>");
    WritePageLine(std::string(title) + "</font></td>");
    WritePageLine("<td height=\"22\" width=\"10\" valign=\"bottom\">");
    WritePageLine("<img border=\"0\" src=\"righttop.gif\" width=\"10\" height=\"22\"></td>");
  }
  WritePageLine("</tr>");
  WritePageLine("<tr>");
  WritePageLine("<td width=\"10\" class=\"lineLeft\">&nbsp;</td>");
  WritePageLine(IsWordFormat() ? "<td bgcolor=\"#FFFFFF\">" : "<td bgcolor=\"#F7F7F7\">");
}

void TfrmReporter::WriteEndTable() {
  // The count stops at zero because in Word format the pre-shadow methods open no frame, yet the
  // closing methods still come here.
  if (flags_.open_frames > 0) --flags_.open_frames;
  WritePageLine("</td><td width=10 class=lineRight>&nbsp;</td></tr><tr>");
  // The bottom row with its corner images is left out for Word or when frame_bottom is off; the
  // table itself is closed either way.
  if (flags_.frame_bottom && !IsWordFormat()) {
    WritePageLine(
        "<td width=10 height=22 valign=top><img border=0 src=leftbottom.gif width=10 "
        "height=22></td>");
    WritePageLine("<td height=22 background=\"middlebottom.gif\" width=\"100%\">&nbsp;</td>");
    WritePageLine(
        "<td height=22 width=10 valign=top><img border=0 src=rightbottom.gif width=10 "
        "height=22></td></tr>");
  }
  WritePageLine("</table>");
}

// Opens the table that holds the report rows. In Word that is a single plain table, and title and
// attributes are not used; otherwise a frame is opened first and the row table set inside it.
// WritePostShadow is the matching close.
void TfrmReporter::WritePreShadow(std::string_view attributes, std::string_view title) {
  if (IsWordFormat()) {
    WritePageLine(
        "<TABLE border=0 cellpadding=\"0\" cellspacing=\"1\" align=\"CENTER\"  width=\"100%\" "
        "bgColor=\"#FFFFFF\">");
    return;
  }
  WriteStartTable(title, attributes);
  // BuildReportPage turns sortable on at the start of a page, so a table that must not sort needs
  // the flag cleared before this call.
  if (flags_.sortable)
    WritePageLine(
        "<TABLE ID=\"table0\" class=sortable border=0 cellspacing=\"0\" cellpadding=\"2\" "
        "align=\"CENTER\" width=\"100%\"  bgcolor=\"#FFFFFF\" bordercolor=\"#E0E0E0\" >");
  else
    WritePageLine(
        "<TABLE border=0 cellspacing=\"0\" cellpadding=\"2\" align=\"CENTER\" width=\"100%\"  "
        "bgcolor=\"#FFFFFF\" bordercolor=\"#E0E0E0\" >");
}

void TfrmReporter::WritePostShadow() {
  if (!IsWordFormat()) {
    // The table of the pre-shadow, then its frame. (Two more table ends here, as the page once
    // had, closed the frame before its bottom row: the frame's corners stood loose under it.)
    WritePageLine("</TABLE>");
    WritePageLine("");
    WriteEndTable();
    return;
  }
  WritePageLine("</TD></TR>");
  WritePageLine("</TABLE>");
  WritePageLine("");
  WritePageLine("");
  WriteEndTable();
}

// Opens a graph panel and leaves the cell for the image open; WriteGraphPostShadow closes it. The
// height is one more than graph_height, so 120 gives 121. A title of blanks counts as none, which
// in Word leaves out the title row.
void TfrmReporter::WriteGraphPreShadow(std::string_view title) {
  const std::string height = std::to_string(flags_.graph_height + 1);
  const std::string t(ascii::Trim(title));
  if (IsWordFormat()) {
    WritePageLine(
        "<TABLE border=\"0\" cellspacing=3 cellpadding=0 align=\"CENTER\" width=\"98%\" "
        "height=\"" +
        height + "\" >");
    if (!t.empty()) {
      WritePageLine("<TR>");
      WritePageLine(
          "<TD align=\"center\" valign=\"middle\" bgcolor=\"#FFFFFF\"  class=\"MainTableHead\"  "
          "bordercolor=\"#FFFFFF\">" +
          t + "</TD>");
      WritePageLine("</TR>");
    }
    WritePageLine("<TR>");
    WritePageLine("<TD class=\"GraphContents\" align=\"CENTER\" height=\"" + height + "\" ><BR>");
    return;
  }
  WriteStartTable(t, "width=\"98%\" align=center");
  WritePageLine(
      "<TABLE border=\"0\" cellspacing=3 cellpadding=0 align=\"CENTER\" width=\"98%\" height=\"" +
      height + "\" >");
  WritePageLine("<TR>");
  WritePageLine("<TD align=\"CENTER\" >");
}

void TfrmReporter::WriteGraphPostShadow(std::string_view /*key*/) {
  // The two plain panel styles end the row as it is. Another value of graph_panel, an empty one
  // included, adds a blank cell beside the image and a blank row below before the table ends.
  if (site_.graph_panel == "Plain with Border" || site_.graph_panel == "Plain No Border") {
    WritePageLine("</TD></TR>");
  } else {
    WritePageLine("</TD>");
    WritePageLine("<TD>&nbsp;</TD>");
    WritePageLine("</TR>");
    WritePageLine("<TR>");
    WritePageLine("<TD>&nbsp;</TD>");
    WritePageLine("<TD>&nbsp;</TD>");
    WritePageLine("</TR>");
  }
  WritePageLine("</TABLE>");
  WriteEndTable();
  WritePageLine("<br><br>");
}

void TfrmReporter::WriteImageTag(std::string_view image_name) {
  const std::string name = Esc(image_name);
  if (request_.asp_mode) {
    // The whole tag is lower-cased, file name included. RewriteForSavedPage searches for this
    // form: "imageserver.asp?filename=pages.png?77" ends up there as pages.png.
    WritePageLine(ascii::Lower("<IMG  src=\"ImageServer.asp?filename=" + name + "?" +
                               ImageServerStamp() + "\" align=\"CENTER\" >"));
  } else if (IsWordFormat()) {
    // Word gets a fixed size, the height five above graph_height: 120 gives 125.
    WritePageLine(ascii::Lower("<IMG width=\"" + std::to_string(flags_.image_width) +
                               "\" height=\"" + std::to_string(flags_.graph_height + 5) +
                               "\" src=\".\\" + name + "\" align=\"CENTER\"  >"));
  } else {
    WritePageLine("<IMG  src=\"" + name + "\" align=\"CENTER\" >");
  }
}

// Closes at most one panel, then writes help and closing tags. Word format closes without asking
// the counter, since its graph and table openings are not counted. An empty report name gives a
// page without a help box.
void TfrmReporter::WritePageEnd(int footer, std::string_view report_name) {
  // The open panel is closed. A page whose tables closed their own frames (the fixed tables),
  // or that opened none, has none left: closing one would leave a stray frame bottom.
  if (IsWordFormat() || flags_.open_frames > 0) WriteGraphPostShadow("Dummy");
  WriteHelpAndFooter(footer, report_name);
}

void TfrmReporter::WriteHelpAndFooter(int footer, std::string_view report_name) {
  const std::string folder = request_.asp_mode ? "./images/" : "./";
  if (!report_name.empty()) {
    const std::string missing = "(" + std::string(report_name) + ")";
    // Without dm3_ the tips are empty and get no row.
    const std::string tips = dm3_ ? dm3_->lang().GetLangTips(report_name) : std::string();
    const std::string help = BuildColumnGlossary(report_name);
    // A missing key reads as its name in brackets, so for report Pages the text "(Pages)" counts
    // as no help. The box is written when tips or glossary has real text, and each gets its own
    // row.
    const bool tips_count = !tips.empty() && tips != missing;
    const bool help_count = !help.empty() && help != missing;
    if (tips_count || help_count) {
      WritePageLine("<BR>");
      WritePageLine(
          "<TABLE border=\"0\" width=\"98%\" align=\"CENTER\" cellspacing=\"1\" "
          "cellpadding=\"4\" bgColor=\"#D0D0D0\">");
      WritePageLine("<TR  " + RowColorAttr(4) + ">");
      WritePageLine("<TD class=\"tdhelp\" COLSPAN=\"2\">Help</TD>");
      WritePageLine("</TR>");
      // The tips are text; the glossary comes as markup with its texts escaped.
      const auto row = [&](const char* image, const std::string& markup) {
        WritePageLine("<TR " + RowColorAttr(5) + ">");
        WritePageLine("<TD class=\"tdhelpback\" width=\"30\" align=\"center\"><IMG src=\"" +
                      folder + image + "\"></TD>");
        WritePageLine("<TD align=\"left\" class=\"tdhelpback\">" + markup + "</TD>");
        WritePageLine("</TR>");
      };
      if (tips_count) row("tips.gif", Esc(tips));
      if (help_count) row("orvhelp.gif", help);
      WritePageLine("</TABLE>");
      WritePageLine("<BR>");
    }
  }
  if (report_name == "summary statistics") {
    WritePageLine(
        "<center><a href=\"https://orvanta.example/\">Orvanta web-site statistics</a></center>");
    WritePageLine("<center>Orvix</center>");
  }
  if (footer == 1 && request_.must_have_header == 1) WritePageLine("");
  WritePageLine("  </center>");
  WritePageLine("</div></body></html>");
}

}  // namespace orv::writer
