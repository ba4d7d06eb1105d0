/*
 * Writes the frame page and the menu page, builds the lines of the All Reports body and has the
 * logo and support files copied. Pages are found by looking in the HTML folder: an entry is linked
 * when its flags pass and its file is there, so the report pages must be on disk before these
 * functions run. Frame names tie the pages together: the menu's links open in the frame Details
 * that the frame page declares. Both writers send their lines through LineFile and learn of a
 * failed write when they close it.
 */
#include "reportserver/delivery/static_site.h"

#include <cstdio>
#include <system_error>

#include "base/ascii.h"
#include "reportserver/delivery/delivery_settings.h"
#include "reportserver/writer/page_resources.h"
#include "shared/html/html_out.h"

namespace orv::delivery {

namespace {

// A write-only page file that gathers its errors until Close, so the writers need no test after
// each line.
class LineFile {
 public:
  explicit LineFile(const fs::path& path) : path_(path), f_(std::fopen(path.c_str(), "wb")) {}
  // Closes the file when a writer returned before Close. Close sets f_ to null, so the handle is
  // not closed twice.
  ~LineFile() {
    if (f_ != nullptr) std::fclose(f_);
  }
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;
  void Line(std::string_view text) {
    if (f_ == nullptr) return;
    // The write stands left of the &&, so it still runs after an earlier failure, while ok_ stays
    // false once it has been false.
    ok_ = std::fwrite(text.data(), 1, text.size(), f_) == text.size() && ok_;
    ok_ = std::fputs("\r\n", f_) >= 0 && ok_;
  }
  Status Close() {
    if (f_ == nullptr) return Status::Io("cannot write " + path_.string());
    // fclose writes out what is still buffered, so a full disk may show only here and its result
    // counts as much as ok_.
    const bool closed = std::fclose(f_) == 0;
    f_ = nullptr;
    if (!ok_ || !closed) return Status::Io("cannot write " + path_.string());
    return Status::Ok();
  }

 private:
  fs::path path_;
  std::FILE* f_;
  bool ok_ = true;
};

bool Exists(const fs::path& p) {
  // With the error_code a missing or unreadable path gives false and no exception.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::string Translate(const SitePages& site, std::string_view caption) {
  return site.texts != nullptr ? site.texts->TranslateCaption(caption) : std::string(caption);
}

std::string LangDescript(const SitePages& site, std::string_view text) {
  return site.texts != nullptr ? site.texts->LangDescript(text) : std::string(text);
}

// The menu text of an entry: watch groups by their names, the language description, one pair of
// parentheses of a missing translation removed.
std::string MenuText(const SitePages& site, const MenuEntry& entry) {
  std::string text = entry.descript;
  if (entry.heading == "Watches") {
    static constexpr struct {
      std::string_view group;
      int watch;
    } kGroups[] = {{"Group1", 1}, {"Group2", 4}, {"Group3", 7}};
    for (const auto& g : kGroups) {
      if (text != g.group) continue;
      if (site.texts != nullptr) {
        const std::string named = site.texts->WatchGroup(g.watch);
        if (!ascii::Trim(named).empty()) text = named;
      }
      // With no usable name "Group2" becomes "Group " plus what follows its first five characters,
      // so "Group 2".
      if (text == g.group) text = "Group " + text.substr(5);
    }
  }
  text = LangDescript(site, text);
  if (!text.empty() && text.front() == '(') text.erase(0, 1);
  if (!text.empty() && text.back() == ')') text.pop_back();
  return text;
}

// The cut of 4 cannot run below zero, as PageNameOf ends in ".htm" for an empty name too.
std::string PageStem(const MenuEntry& entry) {
  const std::string page = PageNameOf(entry.descript);
  return page.substr(0, page.size() - 4);
}

// True for an entry the menu lists: a written page of the profile's type, overviews aside.
bool InMenu(const SitePages& site, const MenuEntry& entry) {
  // The disk is asked last, so entries that the flags rule out cost no file lookup.
  return entry.incl_in_rep && PassesProfileTypeFilter(entry, site.profile_type) &&
         entry.heading != "Overview" && Exists(site.html_folder / PageNameOf(entry.descript));
}

constexpr std::string_view kFirstPage = "summarystatistics.htm";
constexpr std::string_view kNoPages = "noreports.htm";

// The page the frame set shows first: the summary statistics, else the first page of the menu;
// when the run wrote no page at all, a page that says so.
Result<std::string> FirstPage(const SitePages& site) {
  // The summary page needs only to exist; neither its catalogue flags nor the profile type are
  // looked at.
  if (Exists(site.html_folder / kFirstPage)) return std::string(kFirstPage);
  for (const MenuEntry& entry : site.catalogue)
    if (InMenu(site, entry)) return PageStem(entry) + ".htm";
  LineFile f(site.html_folder / kNoPages);
  f.Line("<HTML><HEAD>");
  f.Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" >");
  f.Line("<TITLE>Orvix</TITLE></HEAD>");
  f.Line(
      "<BODY><P>No report page has been written for this site: the report run gave no page of "
      "the profile's type.</P></BODY></HTML>");
  ORV_RETURN_IF_ERROR(f.Close());
  return std::string(kNoPages);
}

}  // namespace

// Names are compared exactly, case included. Both Traffic types look at the traffic flag alone,
// and a type not named here, the empty one too, lets each entry pass.
bool PassesProfileTypeFilter(const MenuEntry& entry, std::string_view profile_type) {
  if (profile_type == "Traffic" || profile_type == "Traffic and eCommerce") return entry.traffic;
  if (profile_type == "eCommerce Only") return entry.ecommerce;
  if (profile_type == "Media") return entry.media;
  if (profile_type == "Proxy") return entry.proxy;
  return true;
}

Status WriteFrameSetPage(const SitePages& site) {
  // Done before the frame file is opened, so a failure to write noreports.htm leaves an existing
  // frame page as it was.
  auto first = FirstPage(site);
  if (!first.ok()) return first.status();
  LineFile f(site.html_folder / CheckedStartPage(site.start_page));
  // Three columns: 230 pixels for the inner set, which stacks the logo (40 pixels high) over the
  // menu, then 1 pixel for pix.htm, and the rest for Details.
  f.Line("<FRAMESET framespacing=\"0\" border=\"0\"  frameborder=\"0\" cols=\"230,1,*\" BORDER=1>");
  f.Line("<FRAMESET framespacing=\"0\" border=\"0\"  frameborder=\"0\" rows=\"40,*\" BORDER=1>");
  f.Line("<FRAME SRC=\"slogo.htm\" NAME=LOGO SCROLLING=NO resize=no>");
  f.Line("<FRAME SRC=\"toc.htm\" NAME=TOC SCROLLING=AUTO>");
  f.Line("</FRAMESET>");
  f.Line("<FRAME SRC=\"pix.htm\" NAME=PITOC SCROLLING=AUTO>");
  f.Line("<FRAME SRC=\"" + html::EscapeText(*first) + "\" NAME=Details SCROLLING=AUTO>");
  f.Line("<NOFRAMES><BODY> ");
  f.Line(
      "<P><a href=\"https://www.orvix.com/\" target=\"_blank\" title=\"Web Stats\">Web stats by "
      "Orvix</a></P>");
  f.Line("<P><a href=\"toc.htm\">Please enter to view reports</a></P>");
  f.Line("</BODY>");
  f.Line("</NOFRAMES>");
  f.Line("</FRAMESET>");
  return f.Close();
}

Status WriteTocPage(const SitePages& site) {
  LineFile f(site.html_folder / "toc.htm");
  f.Line("<HTML><HEAD>");
  f.Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" >");
  f.Line("<TITLE>Orvix TOC</TITLE>");
  f.Line("<script language=\"JavaScript\">");
  // The loops pass over text nodes (nodeType 1 is an element). The line break written after the
  // link's opening tag is such a node and comes ahead of the image, so firstChild alone would not
  // find it.
  f.Line("function Toggle(node) {");
  f.Line("  var next = node.nextSibling;");
  f.Line("  while (next && next.nodeType != 1) next = next.nextSibling;");
  f.Line("  if (!next) return;");
  f.Line("  var img = node.firstChild;");
  f.Line("  while (img && img.nodeType != 1) img = img.nextSibling;");
  f.Line("  if (next.style.display == \"none\") {");
  f.Line("    next.style.display = \"block\";");
  f.Line("    if (img && img.tagName == \"IMG\") img.src = \"minus.gif\";");
  f.Line("  } else {");
  f.Line("    next.style.display = \"none\";");
  f.Line("    if (img && img.tagName == \"IMG\") img.src = \"plus.gif\";");
  f.Line("  }");
  f.Line("}");
  f.Line("</script> ");
  f.Line("<style>");
  // Three classes by five states give 15 rules. For example .main with :hover gets #D27E00, with
  // :active #FF9900 and with :link black.
  for (std::string_view cls : {"", ".sel", ".main"}) {
    for (std::string_view state : {"", ":hover", ":link", ":visited", ":active"}) {
      const bool highlight = state == ":hover" || state == ":active";
      const std::string colour =
          highlight ? (cls == ".main" && state == ":hover" ? "#D27E00" : "#FF9900") : "#000000";
      std::string rule = "a";
      rule.append(cls).append(state);
      rule +=
          " { font-family: verdana,Arial; font-size: 11px; background: #B5BED6; "
          "color: ";
      rule += colour + ";";
      if (cls == ".sel") rule += " text-decoration: none;";
      if (cls == ".main") rule += " cursor: pointer;";
      f.Line(rule + " }");
    }
  }
  f.Line("td { font-family: verdana,Arial; font-size: 11px; border: 0px solid; }");
  f.Line("</style>");
  f.Line("</HEAD>");

  (void)CopySiteFiles(site);

  f.Line(
      "<BODY  leftMargin=\"3\" topMargin=\"3\" marginwidth=\"0\" marginheight=\"0\" "
      "bgcolor=\"#B5BED6\" cellspacing=\"0\" cellpadding=\"0\" scrolling=\"no\">");
  f.Line("<TABLE BORDER=0 cellpadding=\"1\" style=\"border-collapse: collapse\" >");
  std::string current;
  // Needed beside current: an empty heading equals the empty start value, yet its block must still
  // be opened.
  bool open = false;
  for (const MenuEntry& entry : site.catalogue) {
    if (!InMenu(site, entry)) continue;
    // Groups follow table order and are not merged: headings A, B, A give three blocks, the first
    // and last both titled A.
    if (!open || entry.heading != current) {
      if (open) f.Line("</TABLE>       </DIV></TD></TR>");
      current = entry.heading;
      open = true;
      f.Line("<TR ><TD ><a onClick=\"Toggle(this)\" class=\"main\" >");
      f.Line("<IMG   SRC=\"./plus.gif\" width=\"12\" height=\"12\"> " +
             html::EscapeText(Translate(site, entry.heading)) +
             "</a><DIV style=\"display:none;\">");
      f.Line("<TABLE  BORDER=0 cellspacing=\"2\" cellpadding=\"0\">");
    }
    f.Line("<TR><td width=\"18\">&nbsp;</td><td><a class=\"sel\" href=\"" +
           html::EscapeText(PageStem(entry)) + ".htm\" target=Details>");
    f.Line(html::EscapeText(MenuText(site, entry)) + "</a></td></TR>");
  }
  if (open) f.Line("</TABLE>       </DIV></TD></TR>");
  f.Line("</TABLE></BODY></HTML>");
  return f.Close();
}

std::vector<std::string> AllReportsBody(const SitePages& site) {
  const std::string row_colour = site.texts != nullptr ? site.texts->RowColorAttr(2) : "";
  std::vector<std::string> lines;
  lines.emplace_back(
      "<TABLE border=\"0\" align=\"CENTER\" cellspacing=\"1\" cellpadding=\"0\" width=\"98%\" "
      "height=\"29\" bgColor=\"#FFFFFF\">");
  std::string current;
  // Stays true until a row is written, so a heading whose first page is missing is still shown
  // above its next one. With page A absent and B present under one heading, A is skipped and B
  // prints the heading; with both absent the heading does not appear.
  bool new_heading = true;
  for (const MenuEntry& entry : site.catalogue) {
    // The All Reports page is left out so that it does not list itself.
    if (!entry.incl_in_rep || entry.descript == "All Reports" ||
        !PassesProfileTypeFilter(entry, site.profile_type) || entry.heading == "Overview")
      continue;
    if (entry.heading != current) {
      current = entry.heading;
      new_heading = true;
    }
    const std::string page = PageNameOf(entry.descript);
    if (!Exists(site.html_folder / page)) continue;
    if (new_heading) {
      lines.insert(lines.end(), {"<TR>", "<TD>&nbsp;</TD>", "</TR>"});
      lines.push_back("<TR " + row_colour + ">");
      lines.push_back("<TD align=\"CENTER\" class=\"ReportDetails\">" +
                      html::EscapeText(Translate(site, entry.heading)) + "<BR></TD>");
      lines.emplace_back("</TR>");
    }
    lines.emplace_back("<TR>");
    lines.push_back("<TD align=\"Left\"><a href=\"" + html::EscapeText(page) +
                    "\" target=\"Details2\">\t" +
                    html::EscapeText(LangDescript(site, entry.descript)) + "</a></TD>");
    lines.emplace_back("</TR>");
    new_heading = false;
  }
  // Added even when no page was found, so the table is closed in that case too.
  lines.insert(lines.end(),
               {"<TR>", "<TD Height=\"10\"></TD>", "</TR>", "<TR>",
                "<TD></TD>This Report is created to help you to print all the reports of ",
                "Orvix (This only works for Internet Explorer). To do that <UL><LI>select the "
                "<b>PRINT</b> button <LI>Select <b>Print all linked documents</b> and <LI>click "
                "on <b>OK</b></UL>",
                "</TD>", "</TR>", "</TABLE>", ""});
  return lines;
}

// CheckedLogoName runs before the copy, so the profile's raw logo name does not reach
// CopySiteLogo. The support files are copied whatever name comes back.
std::string CopySiteFiles(const SitePages& site) {
  const std::string logo =
      writer::CopySiteLogo(site.base_folder, site.html_folder, CheckedLogoName(site.logo_name));
  writer::CopyPageResources(site.base_folder, site.html_folder, site.theme, site.web_mode);
  return logo;
}

}  // namespace orv::delivery
