/*
 * Builds HTML answer pages as strings by appending fixed markup and the caller's values. Each
 * whole page starts with WritePageHead, which leaves the body, paragraph and font elements open,
 * so whoever calls it must add the closing tags. The short notices close with PageEnd, while the
 * no-data pages end through NoDataTail, which writes its own closing tags. Profile names, messages
 * and tab titles are escaped on the way in. The list converters stand apart and only exchange line
 * breaks, blanks and semicolons; nothing here keeps state between calls.
 */
#include "reportserver/object/page_pieces.h"

#include "base/ascii.h"
#include "shared/html/html_out.h"

namespace orv::object {

namespace {

std::string Attr(std::string_view v) { return html::EscapeText(v); }

// The end of the no-data pages from the scan note on.
std::string NoDataTail(std::string_view next_scan) {
  // The first piece continues a sentence that the caller has left open at "is probably ", inside
  // an open cell of kFirstTable. Changing either side means checking that the two still read as
  // one sentence.
  std::string out;
  for (std::string_view line : {
           "that your log files have not been scanned yet for inclusion in the "
           "database.</font></td>",
           "</tr><tr><td width=\"100%\"><ul>",
           "<li><font face=\"Arial\" >The first time a profile is created ",
           "you will only see data once the 1st scan has completed its scan of ",
           "your log files. </font></li>",
           "<li><font face=\"Arial\" >You can set up watches for this ",
           "profile now, but this profile will not be functional until the logs ",
           "have been scanned</font></li></ul></td></tr><tr><td width=\"100%\"></td>",
           "</tr><tr>",
           "<td width=\"100%\"><font face=\"Arial\" >Please check back in a few hours. "
           "</font></td></tr>",
           "<tr><td width=\"100%\"><font face=\"Arial\" >Note: The next scan on this server will "
           "start in ",
       })
    out += line;
  // Inserted as text and not checked to be a number: "120" reads "start in 120 seconds".
  out += html::EscapeText(next_scan);
  out += " seconds </font></td>";
  // Ends the whole document, so PageEnd must not be added after it.
  out += "</tr></table></body></html>";
  return out;
}

std::string NoDataHead(std::string_view profile, std::string_view body_attributes) {
  return WritePageHead("", "5", "#F7F7F7", "", body_attributes, false) + "<br><br><b>" +
         "No data was found in the database for profile " + html::EscapeText(profile) + ".</b>";
}

// Opens a table and its first row but no cell, so the text after each use has to begin with a td.
constexpr std::string_view kFirstTable =
    "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><tr>";

}  // namespace

std::string WritePageHead(std::string_view head_extra, std::string_view margin,
                          std::string_view bg_color, std::string_view head_tail,
                          std::string_view body_attributes, bool no_link_styles) {
  std::string out = "<html><head>";
  out += head_extra;
  out += "<STYLE type=\"text/css\" title=\"Bright Colours\"> ";
  out += kLineBreak;
  for (std::string_view rule : {"TD { font-size : 11px; font-family : Verdana, Arial} ",
                                "P { font-size : 11px; font-family : Verdana, Arial} ",
                                "BODY { font-size : 11px; font-family : Verdana, Arial} "}) {
    out += rule;
    out += kLineBreak;
  }
  // Only the link rules are optional; the TD, P and BODY rules are written in either case.
  if (!no_link_styles)
    for (std::string_view rule : {"A:link { color : black; text-decoration: none } ",
                                  "A:visited { color : black; text-decoration: none } ",
                                  "A:active { color : red; text-decoration: none } "}) {
      out += rule;
      out += kLineBreak;
    }
  out += "</STYLE>";
  // Comes after the built-in styles, so a style sheet given here wins over them where the
  // selectors are equally specific. Like head_extra, it goes in unescaped and must be finished
  // markup.
  out += head_tail;
  out += "</head> ";
  out += kLineBreak;
  out += "<body topmargin=\"" + Attr(margin) + "\" leftmargin=\"" + Attr(margin) + "\" bgcolor=\"" +
         Attr(bg_color) + "\" ";
  out += body_attributes;  // written by the object's own code, never by a caller
  out += "> ";
  out += kLineBreak;
  out += "<p><font face=\"Arial\" >";
  out += kLineBreak;
  return out;
}

// The " Error: " prefix is added outside the escaping, so callers pass the bare message. Markup
// within a message shows as characters instead of taking effect.
std::string WriteMessagePage(std::string_view message, bool is_error, std::string_view bg_color) {
  std::string out = WritePageHead("", "0", bg_color, "", "", false);
  out += "<table border=\"0\" >";
  out += "<tr><td>";
  out += is_error ? "<font face=\"Arial\" color=\"#F00000\"> Error: " : "<font face=\"Arial\" >";
  out += html::EscapeText(message);
  out += "</font></td></tr></body></html>";
  return out;
}

// The number becomes part of the element id, 1 giving "tab-pane-1", so panes on one page need
// different numbers.
std::string TabPaneStart(int n) {
  return "<div class=\"tab-pane\" id=\"tab-pane-" + std::to_string(n) + "\">";
}

std::string TabTitle(std::string_view title) {
  return "<h2 class=\"tab\">" + html::EscapeText(title) + "</h2>";
}

// Replaces characters in place, so the length stays the same: "a\r\nb" becomes "a ;b", with the
// blank left from the CR. A ";" already in the text can't be told from a line end afterwards.
std::string LinesToList(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r')
      c = ' ';
    else if (c == '\n')
      c = ';';
  }
  return out;
}

// Two blanks give one line break, but three collapse to two and so leave an empty line: "a   b"
// becomes "a", an empty line, "b".
std::string BlanksToLines(std::string_view text) {
  std::string once;
  for (std::size_t i = 0; i < text.size(); ++i) {
    once.push_back(text[i]);
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  std::string out;
  // Trimming before the blanks turn into breaks keeps outer blanks from producing empty lines at
  // the ends.
  for (char c : ascii::Trim(once)) {
    if (c == ' ')
      out += "\r\n";
    else
      out.push_back(c);
  }
  return out;
}

// Doesn't undo LinesToList exactly: "a ;b" becomes "a \r\nb", keeping the blank before the break.
// A ";" at the end leaves a trailing CR LF.
std::string ListToLines(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ';')
      out += "\r\n";
    else
      out.push_back(c);
  }
  return out;
}

// CreateSingleReportASP returns this as a successful result when the start date is blank, so its
// caller sees a page and not an error status.
std::string SessionExpiredPage() {
  return WritePageHead("", "0", "#F7F7F7", "", "", false) +
         "<br><br><b><center>The session has expired - Please log in again</center></b>" +
         PageEnd();
}

std::string NotECommercePage() {
  return WritePageHead("", "0", "#FFFFFF", "", "", false) + "<br><br><center>" +
         "Your profile is not a Orvanta eCommerce profile<br>" +
         "Only eCommerce defined profiles can view this report<br><br>" +
         "Please contact your host for more information</center>" + PageEnd();
}

// Answered when the profile record stays locked through all the tries of ProbeProfileLock.
std::string UpdatingPage() {
  return WritePageHead("", "0", "#FFFFFF", "", "", false) +
         "<br><br><font face=\"Arial\" size=\"1\" color=\"#A5A6C6\" >" +
         "<center><B>Your Orvanta database is currently being updated - Please try again in a "
         "few minutes or if you have small site, in a few seconds</B></center></font>" +
         PageEnd();
}

std::string WriteNoDataPage(std::string_view profile, std::string_view next_scan) {
  return NoDataHead(profile, "") + std::string(kFirstTable) +
         "<td width=\"100%\"><font face=\"Arial\" >A reason for this is probably " +
         NoDataTail(next_scan);
}

std::string WriteHostedNoDataPage(std::string_view profile, std::string_view next_scan) {
  // The onload text passes through WritePageHead unescaped, which its quotes need: single ones
  // around the attribute, double ones around the address inside it.
  std::string out =
      NoDataHead(profile, " onload='parent.tabs2.window.location = \"optionssub.asp\";' ");
  out += kFirstTable;
  out += "<td width=\"100%\"><font face=\"Arial\" >If you have not yet placed the orvanta ";
  out += "Javascript tags in your web pages, you must do so now to enable Orvanta to ";
  out += "start tracking your site stats</td></tr>";
  out +=
      "<tr><td><ul><li>Select the link \"<b>Tracking Script</b>\" at the left bottom of this "
      "window under the \"<b>Options</b>\" tab, to get to the script</li>";
  out += "<li>Copy the script to your web pages</li></ul></td></tr></table><BR>";
  // The first table is already closed at this point; this second one is closed by NoDataTail.
  out += kFirstTable;
  out +=
      "<td width=\"100%\"><font face=\"Arial\" >If you have entered the script and you still "
      "reach this page then it is probably ";
  out += NoDataTail(next_scan);
  return out;
}

}  // namespace orv::object
