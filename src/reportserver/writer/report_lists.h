#pragma once
// ReportLists: the column layout of the report being written (five lists, one line per column)
// and the column accumulators of the table writers.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orv::writer {

inline constexpr std::size_t kColumnSums = 13;
using ColumnSums = std::array<double, kColumnSums>;

struct ReportLists {
  std::vector<std::string> col_heads{};
  std::vector<std::string> col_types{};
  std::vector<std::string> col_aligns{};
  std::vector<std::string> col_widths{};
  std::vector<std::string> col_names{};
  int col_count = 0;
  int tot_columns = 0;
  bool sub_total = false;
  ColumnSums page_sums{};
  ColumnSums running_sums{};
  ColumnSums percent_bases{};
  ColumnSums all_page_sums{};
  ColumnSums sub_row_sums{};

  // Takes the layout of the next page: each ";"-separated text becomes the lines of its list;
  // col_count is the number of names, or of heads when there are no names. Zeroes page_sums,
  // percent_bases and all_page_sums; running_sums and sub_row_sums stay.
  void Reset(std::string_view heads, std::string_view types, bool subtotal, int total_columns,
             std::string_view names, std::string_view widths, std::string_view aligns);
};

// The lines of a ";"-separated text: none for an empty text.
std::vector<std::string> SplitList(std::string_view text);

}  // namespace orv::writer
