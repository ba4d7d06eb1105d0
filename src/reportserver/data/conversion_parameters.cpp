// The conversion page of the URL parameter analyses: the request names it (its description, or
// two blanks and its index), and its row of the conversion table gives the page's index to the
// queries and the names and value texts of its five URL parameters to the page.

#include <string>
#include <vector>

#include "base/ascii.h"
#include "reportserver/data/tfrmdatetraffic.h"

namespace orv::report {

namespace {

constexpr std::size_t kParameters = 5;

std::vector<std::string> TabFields(std::string_view line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    out.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

}  // namespace

bool TfrmDateTraffic::TakeConversionPage(const ReportDef& row) {
  const std::string& request = reporter_->Request().funnel_name;
  const std::string wanted(ascii::Trim(request));
  // No conversion page asked: the queries find no row, and the page says there is no data.
  if (wanted.empty()) return true;
  // A request text that begins with two blanks names the page by its index.
  const bool by_index = request.size() >= 2 && request[0] == ' ' && request[1] == ' ';
  SqlFragment query(std::string(kSelectWord) + " myconindex");
  for (const char* kind : {"trans", "name"})
    for (std::size_t i = 1; i <= kParameters; ++i) query.Append(", par" + std::to_string(i) + kind);
  query.Append(std::string(kFromWord) + "conversion where alltrim(" +
               (by_index ? "myconindex" : "pagedesc") + ") == ");
  query.AppendParam(wanted);
  if (!CreateLocalOrvClass() || server_ == nullptr) {
    if (server_ == nullptr && error_text_.empty()) AddError("Error: imyOrvClass = nil");
    return false;
  }
  auto lines = server_->QueryToLines(query);
  ReleaseServer();
  const std::string context = "the report " + std::string(row.name);
  if (!lines.ok()) {
    AddError(lines.status(), context);
    return false;
  }
  std::vector<std::string> fields;
  if (!lines->empty()) fields = TabFields(lines->front());
  if (fields.size() != 1 + 2 * kParameters) {
    AddError(Status::NotFound(std::string("the profile has no conversion page ") +
                              (by_index ? "of index " : "named ") + "\"" + wanted + "\""),
             context);
    return false;
  }
  DetailFlags& d = reporter_->Detail();
  for (std::size_t i = 0; i < kParameters; ++i) {
    d.par_trans[i] = std::string(ascii::Trim(fields[1 + i]));
    d.par_name[i] = std::string(ascii::Trim(fields[1 + kParameters + i]));
  }
  // The page's index, compared whole with the trimmed index of the statistics rows (a plain
  // comparison of texts would take index 10 for index 1, and an empty text for every index).
  d.value_lookup_text = std::string(ascii::Trim(fields[0]));
  d.value_lookup_flag1 = false;
  // The one-parameter list drops an item of the pending list; the cross tables take the four
  // parameter selections from it.
  std::array<std::string, 4>& selections = reporter_->Request().parameter_selection;
  if (row.family == Family::kCrossTab) {
    for (std::string& s : selections) s = NextListItem();
  } else {
    NextListItem();
    selections = {};
  }
  return true;
}

}  // namespace orv::report
