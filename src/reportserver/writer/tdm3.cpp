#include "reportserver/writer/tdm3.h"

#include <array>

#include "base/ascii.h"
#include "platform/paths/paths.h"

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

bool Tdm3::IsReportIncluded(std::string_view report, std::string_view profile_type) {
  if (!ascii::EqualsIgnoreCase(ascii::Trim(profile_type), "Traffic")) return true;
  for (std::string_view name : kCommerceReports)
    if (ascii::EqualsIgnoreCase(name, ascii::Trim(report))) return false;
  return true;
}

}  // namespace orv::writer
