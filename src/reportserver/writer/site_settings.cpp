// The site settings of a report (the profile record, its filters, type and theme palette), the
// condition texts the engine inserts into the report queries, and the texts of a page.

#include <array>
#include <cmath>
#include <fstream>
#include <optional>

#include "base/ascii.h"
#include "platform/chart/palettes.h"
#include "reportserver/data/query_pieces.h"
#include "reportserver/writer/report_texts.h"
#include "reportserver/writer/tfrmreporter.h"
#include "shared/html/html_out.h"
#include "shared/statistics/statistics_catalogue.h"

namespace orv::writer {

namespace {

std::string Esc(std::string_view text) { return html::EscapeText(text); }

struct ThemePalette {
  std::string_view theme;
  int palette;
};
constexpr std::array<ThemePalette, 13> kThemePalettes = {{
    {"base", 9},
    {"classic", 0},
    {"excel", 1},
    {"modern", 7},
    {"newblue", 11},
    {"original", 10},
    {"pastels", 3},
    {"rainbow", 8},
    {"solid", 4},
    {"standard", 5},
    {"victorian", 2},
    {"web", 6},
    {"winxp", 9},
}};

}  // namespace

int ThemePaletteNumber(std::string_view theme) {
  std::string name(ascii::Trim(theme));
  if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  name = ascii::Lower(name);
  for (const ThemePalette& t : kThemePalettes)
    if (t.theme == name) return t.palette;
  return 0;
}

bool TfrmReporter::LocateSite() {
  site_found_ = false;
  if (dmasp_ == nullptr || dmasp_->qrySite() == nullptr) return false;
  xbase::Table& site = *dmasp_->qrySite();
  const std::string_view wanted = ascii::Trim(request_.site_name);
  if (!site.First().ok()) return false;
  while (site.has_record() && !site.eof()) {
    if (!site.deleted() &&
        ascii::EqualsIgnoreCase(ascii::Trim(site.GetString("DESCRIPT")), wanted)) {
      site_ = ReadSiteRecord(site);
      site_found_ = true;
      return true;
    }
    if (!site.Next().ok()) break;
  }
  return false;
}

void TfrmReporter::LoadSiteSettings(std::string_view language) {
  LocateSite();
  if (dm3_ != nullptr) {
    Status changed = dm3_->ChangeLanguage(
        ascii::Trim(language).empty() ? std::string_view(site_.language) : language);
    if (!changed.ok()) Log("the report language could not be loaded: " + changed.message());
  }
  is_media_ = site_.profil_type == "Media";
  palette_ = ThemePaletteNumber(site_.theme);
  ApplyThemeColours();
  PrepareFilterExpressions();
}

void TfrmReporter::ApplyThemeColours() {
  constexpr std::size_t kBarColour = 11;
  const std::span<const chart::Rgb> colours = chart::Palette(palette_);
  if (colours.empty() || back_colours_.size() <= kBarColour) return;
  const auto light = [](chart::Rgb c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; };
  chart::Rgb bar = colours[kBarColour % colours.size()];
  if (light(bar)) bar = colours.front();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "#";
  for (const std::uint8_t part : {bar.r, bar.g, bar.b}) {
    text.push_back(kHex[part >> 4]);
    text.push_back(kHex[part & 0xF]);
  }
  back_colours_[kBarColour] = text;
}

void TfrmReporter::PrepareFilterExpressions() {
  using report::QueryPieces;
  BuildPeriodTexts();
  record_limit_ = 50000;
  QueryPieces& qp = engine_request_.query_pieces;
  qp.SetPeriod(dt::WholeDays(request_.start_date), dt::WholeDays(request_.end_date));
  qp[QueryPieces::kFileFilter] =
      BuildIncludeExcludeFilter("filename", SemicolonsToBlanks(FlattenLines(site_.excl_file)),
                                SemicolonsToBlanks(FlattenLines(site_.incl_file)));
  qp[QueryPieces::kIpFilter] =
      BuildIncludeExcludeFilter("Complete.IP", SemicolonsToBlanks(FlattenLines(site_.excl_ip)),
                                SemicolonsToBlanks(FlattenLines(site_.incl_ip)));
  qp[QueryPieces::kRefererFilter] =
      BuildIncludeExcludeFilter("Referer", SemicolonsToBlanks(FlattenLines(site_.excl_ref)),
                                SemicolonsToBlanks(FlattenLines(site_.incl_ref)));
  if (mdm_ != nullptr) {
    if (auto types = mdm_->GetPageTypeList(); types.ok())
      qp.SetBoundText(QueryPieces::kPageTypes, *types);
  }
  // The page test of the statistics' file rows, which the page lists' summary lines narrow
  // FileStat by; without a page-type list every row counts.
  qp[QueryPieces::kLookup27] =
      qp[QueryPieces::kPageTypes].empty()
          ? report::SqlFragment(" .T. ")
          : report::SqlFragment(" trim(filestat.filetype) $ ") + qp[QueryPieces::kPageTypes] + " ";
  qp[QueryPieces::kDrillDown] = request_.drill_filter;
  engine_request_.site_type = site_.site_type;
  engine_request_.chosen_user = request_.chosen_item;
  engine_request_.referrer_info = site_.ref_avail;
  engine_request_.unattended = !request_.asp_mode;
  paging_.page_start = request_.start_at;
  paging_.page_size = request_.show_count;
  paging_.group_start = request_.start_at_group;
  paging_.group_end = request_.show_count_group;
}

std::string TfrmReporter::Word(std::string_view key) const {
  return dm3_ != nullptr ? dm3_->lang().GetLangNwDescript(key) : "(" + std::string(key) + ")";
}

namespace {

std::string CaptionKey(std::string_view caption, bool media) {
  std::string c(caption);
  if (media) {
    static constexpr std::pair<std::string_view, std::string_view> kMedia[] = {
        {"AvgHitsPerDay", "AvgPacketsPerDay"},
        {"AvgPageViewsPerDay", "AvgClipReqPerDay"},
        {"SucNumhits", "SucNumPackets"},
        {"SucPageViews", "SucClipReq"},
        {"Page Views", "Clip Requests"},
        {"Pages", "Clips"},
        {"Page", "Clip"},
        {"Hits", "Packets"},
    };
    for (const auto& [from, to] : kMedia) c = ReplaceAll(c, from, to);
  }
  std::string key = "Fin";
  for (char ch : c)
    if (ch != ' ') key.push_back(ch);
  return key;
}

}  // namespace

std::string TfrmReporter::TranslateCaption(std::string_view caption) const {
  if (ascii::Trim(caption).empty()) return {};
  return Word(CaptionKey(caption, is_media_));
}

std::string TfrmReporter::GlossaryText(std::string_view caption) const {
  if (caption.empty()) return {};
  const std::string key = CaptionKey(caption, is_media_);
  return dm3_ != nullptr ? dm3_->lang().GetLangGlossary(key) : "(" + key + ")";
}

std::string TfrmReporter::BuildColumnGlossary(std::string_view /*report_name*/) const {
  // The column help of the table writers, as markup: each head's heading text in bold and its
  // glossary text; a report without column heads has none.
  std::string help;
  for (const std::string& head : lists_.col_heads) {
    if (head == "Drop") continue;
    const std::string text = GlossaryText(head);
    if (text.empty() || text.front() == '(') continue;
    if (!help.empty()) help += "<BR><BR>";
    help += "<B>" + Esc(TranslateCaption(head)) + "</B> - " + Esc(text);
  }
  return help;
}

void TfrmReporter::BuildPeriodTexts() {
  struct Parts {
    std::string day, month_short, year, time;
  };
  const auto parts = [&](dt::DateTime d) {
    const dt::DateTimeParts p = dt::Decode(d);
    return Parts{std::to_string(p.date.day) + " ", Word("FinMonShort" + MonthShortName(d)) + " ",
                 std::to_string(p.date.year) + " ",
                 TwoDigits(p.time.hour) + ":" + TwoDigits(p.time.minute) + " "};
  };
  const auto range = [&](dt::DateTime a, dt::DateTime b) {
    const Parts s = parts(a), e = parts(b);
    return s.day + s.month_short + s.year + s.time + " - " + e.day + e.month_short + e.year +
           e.time;
  };
  period_.log_days = std::round((site_.last_date - site_.first_date) * 100) / 100;
  period_.log_range = range(site_.first_date, site_.last_date);
  period_.period_range = range(request_.start_date, request_.end_date);
  period_.period_days = dt::WholeDays(request_.end_date) - dt::WholeDays(request_.start_date) + 1;
  const Parts s = parts(dt::WholeDays(request_.start_date));
  const Parts e = parts(dt::WholeDays(request_.end_date) + 0.9999);
  period_.period = s.day + s.month_short + s.year + s.time + " - " + e.day + e.month_short + " " +
                   e.year + e.time;
  if (site_.time_zone != 0) period_.period += " (" + std::to_string(site_.time_zone) + ")";
}

void TfrmReporter::WriteReportComment(std::string_view name) {
  const std::string comment = dm3_ != nullptr ? dm3_->lang().GetLangComment(name) : std::string();
  if (!comment.empty()) {
    WritePageLine(
        "<TABLE border=\"0\" width=\"96%\" align=\"CENTER\" cellspacing=\"1\" cellpadding=\"0\" "
        "bgcolor=#FFFFFF>");
    WritePageLine("<TR bgcolor=#FFFFFF>");
    WritePageLine("<TD align=\"left\" class=tdwhite>" + Esc(comment) + "</TD>");
    WritePageLine("</TR>");
    WritePageLine("</TABLE>");
    WritePageLine("<br><br>");
  }
  WritePageLine("<P></P>");
}

void TfrmReporter::WriteFilterBox() {
  if (!site_.show_on_rep) return;
  const auto cell = [](const std::string& text) {
    const std::string t(ascii::Trim(text));
    return t.empty() ? std::string("&nbsp;") : Esc(t);
  };
  const std::array<const std::string*, 3> incl = {&site_.incl_file, &site_.incl_ip,
                                                  &site_.incl_ref};
  const std::array<const std::string*, 3> excl = {&site_.excl_file, &site_.excl_ip,
                                                  &site_.excl_ref};
  const auto any = [](const std::array<const std::string*, 3>& list) {
    for (const std::string* s : list)
      if (!ascii::Trim(*s).empty()) return true;
    return false;
  };
  WritePageLine(
      "<TABLE border=\"0\" align=\"CENTER\" width=\"98%\" cellspacing=\"1\" cellpadding=\"0\" "
      "bgColor=\"#B0B0B0\">");
  if (any(incl) || any(excl)) {
    WritePageLine("<TR bgColor=\"#FFFFFF\">");
    WritePageLine("<TD width=\"72\"><STRONG>" + Esc(Word("FinFilters")) + "</STRONG></TD>");
    for (const char* label : {"FinFilename", "FinIP", "FinReferer"})
      WritePageLine("<TD><STRONG>" + Esc(Word(label)) + "</STRONG></TD>");
    WritePageLine("</TR>");
    if (any(incl)) {
      WritePageLine("<TR bgColor=\"#FFFFFF\">");
      WritePageLine("<TD><STRONG>" + Esc(Word("FinInclude")) + "</STRONG></TD>");
      for (const std::string* s : incl) WritePageLine("<TD>" + cell(*s) + "</TD>");
      WritePageLine("</TR>");
    }
    if (any(excl)) {
      WritePageLine("<TR bgColor=\"#FFFFFF\">");
      WritePageLine("<TD><STRONG>" + Esc(Word("FinExclude")) + " </STRONG></TD>");
      for (const std::string* s : excl) WritePageLine("<TD>" + cell(*s) + "</TD>");
      WritePageLine("</TR>");
    }
  }
  WritePageLine("</TABLE>");
  WritePageLine("");
}

void TfrmReporter::WriteNoRefererNotice() {
  static constexpr std::string_view kHead[] = {
      "<BR>",
      "<TABLE border=\"0\" width=\"98%\" align=\"CENTER\" cellspacing=\"1\" cellpadding=\"0\" "
      "bgColor=\"#B0B0B0\">",
      "<TR>",
      "<TD>The Log File(s) did not contain any Referer information and ",
      "that means that some reports could not be generated. <BR><BR>",
      "<B>The Reports that could not be generated are:</B><BR><UL>",
  };
  static constexpr std::string_view kReports[] = {
      "Most Used Browsers", "Netscape Browsers",   "Internet Explorer Browsers",
      "Visiting Spiders",   "Download Managers",   "Most Used Platforms",
      "Top Refering Sites", "Top Refering URLs",   "Top Search Engines",
      "Top Search Phrases", "Top Search Keywords",
  };
  for (std::string_view line : kHead) WritePageLine(line);
  for (std::string_view name : kReports) WritePageLine("<LI>" + std::string(name) + "</LI>");
  WritePageLine("</UL>");
  WritePageLine("<BR><BR>Your Web Host can help you to include Referer information in your ");
  WritePageLine("Web Server log files. </TD></TR>");
  WritePageLine("</TABLE>");
}

void TfrmReporter::AppendTextFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    WritePageLine(line);  // the profile's own header markup
  }
}

void TfrmReporter::EndReportData(std::string_view text) {
  WritePageLine(text);
  if (results_) results_->Close();
  flags_.page_open = false;
  flags_.data_done = true;
}

Result<std::unique_ptr<xbase::Database>> TfrmReporter::OpenStatisticsToRead() const {
  auto folders = Folders();
  if (!folders.ok()) return folders.status();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(folders->statistics, ec))
    return Status::NotFound("the profile has no statistics yet");
  xbase::DatabaseOptions options;
  options.read_only = true;
  return xbase::Database::Open(folders->data, std::string(shared::kStatisticsFile),
                               shared::StatisticsCatalogue(), options);
}

std::optional<std::string> TfrmReporter::WatchField(int watch_number,
                                                    std::string_view field) const {
  if (watch_number < 1) return std::nullopt;
  auto db = OpenStatisticsToRead();
  if (!db.ok()) return std::nullopt;
  // A file written before the catalogue gained a field holds no such column, and a read-only
  // open does not add it: the field is blank then (a read of it would give its own name).
  auto stored =
      (*db)->Query("SELECT 1 FROM pragma_table_info('sWatch') WHERE upper(name) = upper(?1)");
  if (!stored.ok() || !stored->BindText(1, field).ok()) return std::nullopt;
  auto has_field = stored->Step();
  if (!has_field.ok()) return std::nullopt;
  auto watch = xbase::Table::Open(**db, "sWatch");
  if (!watch.ok() || !(*watch)->First().ok()) return std::nullopt;
  int n = 0;
  while ((*watch)->has_record() && !(*watch)->eof()) {
    if (!(*watch)->deleted() && ++n == watch_number)
      return *has_field ? std::string(ascii::Trim((*watch)->GetString(field))) : std::string();
    if (!(*watch)->Next().ok()) break;
  }
  return std::nullopt;
}

std::string TfrmReporter::GetWatchName(int watch_number) const {
  return WatchField(watch_number, "WATCHNAME").value_or("");
}

std::string TfrmReporter::GetWatchGroup(int watch_number) const {
  const std::optional<std::string> group = WatchField(watch_number, "WATCHGROUP");
  if (!group) return {};
  if (!group->empty()) return *group;
  return "Group" + std::to_string(std::min((watch_number - 1) / 3 + 1, 3));
}

}  // namespace orv::writer
