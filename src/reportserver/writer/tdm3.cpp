#include "reportserver/writer/tdm3.h"

#include <array>
#include <vector>

#include "base/ascii.h"
#include "platform/paths/paths.h"
#include "reportserver/data/report_catalogue.h"

namespace orv::writer {

namespace {

// The reports under the catalogue headings "Revenue Source", "E-Commerce", "Affiliates" and
// "Search Engine Performance": only profiles of a type other than "Traffic" get them.
constexpr std::array<std::string_view, 8> kCommerceReports = {
    "Search Engine Performance",
    "Transactions",
    "Transaction type breakdown",
    "Revenue by Search Phrase",
    "Orders by Search Phrase",
    "Cost by Search Phrase",
    "Conversion",
    "Campaign details",
};

// The result column of one key of a catalogue query ("FilNames.Domainname Filename" is
// "Filename"); empty when it is no plain name.
std::string KeyColumn(std::string_view key) {
  key = ascii::Trim(key);
  if (const std::size_t blank = key.rfind(' '); blank != std::string_view::npos)
    key.remove_prefix(blank + 1);
  if (const std::size_t dot = key.rfind('.'); dot != std::string_view::npos)
    key.remove_prefix(dot + 1);
  for (char c : key)
    if (!ascii::IsAlnum(c) && c != '_') return {};
  return std::string(key);
}

// The column a list names its rows by and keys its trend links with: the catalogue's detail
// field where the report's keys give that column (a page list keys its rows by MyIndex), else
// the result column of its first key.
std::string DetailColumn(const report::ReportDef& def) {
  std::string_view keys = def.keys;
  const std::string first = KeyColumn(keys.substr(0, keys.find(',')));
  while (!keys.empty() && !def.detail_field.empty()) {
    const std::size_t comma = keys.find(',');
    if (ascii::EqualsIgnoreCase(KeyColumn(keys.substr(0, comma)), def.detail_field))
      return std::string(def.detail_field);
    if (comma == std::string_view::npos) break;
    keys.remove_prefix(comma + 1);
  }
  return first;
}

std::string OrDefault(std::string_view a, std::string_view b) {
  return std::string(!a.empty() ? a : b);
}

// The layout row of a report that Datamain's Reports table does not carry: its name, the titles
// of its catalogue entry, and the column that names its rows.
report::ReportLayoutRow DefaultLayout(const report::ReportDef& def) {
  report::ReportLayoutRow row{.emfname = std::string(def.name), .descript = std::string(def.name)};
  row.detail_on = DetailColumn(def);
  row.hits_desc = OrDefault(def.page.value_column, "Hits");
  // The measure the charts plot: the catalogue's own, else the value column.
  row.left_title = OrDefault(OrDefault(def.page.left_title, def.left_title), row.hits_desc);
  row.bot_title = OrDefault(def.page.bottom_title, def.bottom_title);
  return row;
}

// A stored DETAILON names a field; installations made before it held a name kept a logical
// there, which reads as a digit or a truth letter and names nothing.
std::string DetailField(std::string_view stored) {
  stored = ascii::Trim(stored);
  if (stored.size() < 2 || !ascii::IsAlpha(stored.front())) return {};
  return std::string(stored);
}

// The catalogue entry of a stored row's report, whichever variant comes first; null for a name
// the catalogue does not hold.
const report::ReportDef* CatalogueEntry(std::string_view name) {
  for (const report::ReportDef& def : report::ReportCatalogue())
    if (ascii::EqualsIgnoreCase(def.name, name)) return &def;
  return nullptr;
}

}  // namespace

void Tdm3::SetDataPath(std::string profile, std::filesystem::path data_folder) {
  profile_ = std::move(profile);
  data_folder_ = std::move(data_folder);
}

Status Tdm3::ChangeLanguage(std::string_view language) {
  std::string name(ascii::Trim(language));
  if (name.empty()) name = "English";
  ORV_RETURN_IF_ERROR(paths::CheckComponentName(name, "language"));
  auto folder = paths::Resolve(base_, "DataLang/" + name);
  if (!folder.ok()) return folder.status();
  language_ = name;
  return lang_.Load(*folder);
}

void Tdm3::LoadLayouts(xbase::Table* reports) {
  layouts_ = report::MemoryReportLayouts{};
  std::vector<report::ReportLayoutRow> stored;
  if (reports != nullptr && reports->First().ok()) {
    const auto text = [&](std::string_view field) {
      return reports->HasField(field) ? std::string(ascii::Trim(reports->GetString(field)))
                                      : std::string();
    };
    // A count of a table made before the counts were stored reads as 0 (none).
    const auto count = [&](std::string_view field) {
      return reports->HasField(field) ? static_cast<int>(reports->GetInt(field)) : 0;
    };
    while (reports->has_record() && !reports->eof()) {
      if (!reports->deleted() && !text("EMFNAME").empty()) {
        stored.push_back({.emfname = text("EMFNAME"),
                          .descript = text("DESCRIPT"),
                          .col_head = text("COLHEAD"),
                          .col_align = text("COLALIGN"),
                          .col_widths = text("COLWIDTHS"),
                          .col_names = text("COLNAMES"),
                          .tot_columns = text("TOTCOLUMNS"),
                          .sub_total = reports->GetBool("SUBTOTAL") ? 1 : 0,
                          .col_types = text("COLTYPES"),
                          .detail_on = DetailField(text("DETAILON")),
                          .show_detrep = reports->GetBool("SHOWDETREP") ? 1 : 0,
                          .busegroups = reports->GetBool("BUSEGROUPS"),
                          .left_title = text("LEFTTITLE"),
                          .bot_title = text("BOTTITLE"),
                          .show_as_norm = reports->GetBool("SHOWASNORM") ? 1 : 0,
                          .hits_desc = text("HITSDESC"),
                          .graph_count = count("GRAPHCOUNT"),
                          .table_count = count("TABLECOUNT"),
                          .tab_sub_cnt = count("TABSUBCNT")});
      }
      if (!reports->Next().ok()) break;
    }
  }
  // A stored row gives a report its columns; what it leaves empty comes from the report's
  // catalogue entry, as for a report without a row.
  for (report::ReportLayoutRow& row : stored) {
    const report::ReportDef* def = CatalogueEntry(row.emfname);
    const report::ReportLayoutRow fallback =
        def != nullptr ? DefaultLayout(*def) : report::ReportLayoutRow{.emfname = row.emfname};
    if (row.descript.empty())
      row.descript = fallback.descript.empty() ? row.emfname : fallback.descript;
    if (row.detail_on.empty()) row.detail_on = fallback.detail_on;
    if (row.hits_desc.empty()) row.hits_desc = fallback.hits_desc;
    if (row.left_title.empty()) row.left_title = fallback.left_title;
    if (row.bot_title.empty()) row.bot_title = fallback.bot_title;
    layouts_.Add(std::move(row));
  }
  for (const report::ReportDef& def : report::ReportCatalogue())
    if (layouts_.FindByEmfname(def.name) == nullptr) layouts_.Add(DefaultLayout(def));
}

bool Tdm3::IsReportIncluded(std::string_view report, std::string_view profile_type) {
  if (!ascii::EqualsIgnoreCase(ascii::Trim(profile_type), "Traffic")) return true;
  for (std::string_view name : kCommerceReports)
    if (ascii::EqualsIgnoreCase(name, ascii::Trim(report))) return false;
  return true;
}

}  // namespace orv::writer
