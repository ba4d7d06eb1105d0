/*
 * Turns ";"-separated layout texts into the column lists of a report and clears the sums that
 * belong to one layout. Reset must run before the lists are read for a new page.
 */
#include "reportserver/writer/report_lists.h"

namespace orv::writer {

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(';', from);
    if (at == std::string_view::npos) {
      // A trailing ";" gives no empty last line, as a text loaded as lines has none.
      if (from < text.size()) out.emplace_back(text.substr(from));
      break;
    }
    // An empty entry between separators is kept, so "a;;b" gives three lines and later columns
    // keep their index.
    out.emplace_back(text.substr(from, at - from));
    from = at + 1;
  }
  return out;
}

void ReportLists::Reset(std::string_view heads, std::string_view types, bool subtotal,
                        int total_columns, std::string_view names, std::string_view widths,
                        std::string_view aligns) {
  page_sums.fill(0);
  percent_bases.fill(0);
  all_page_sums.fill(0);
  col_heads = SplitList(heads);
  col_types = SplitList(types);
  col_aligns = SplitList(aligns);
  col_widths = SplitList(widths);
  col_names = SplitList(names);
  // Taken after the splits above, since it counts entries of the new lists; the other lists are
  // not padded to this length.
  col_count = static_cast<int>(col_names.empty() ? col_heads.size() : col_names.size());
  tot_columns = total_columns;
  sub_total = subtotal;
}

}  // namespace orv::writer
