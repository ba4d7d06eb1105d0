#pragma once
// The five column accumulators of a column table, 13 exact sums each, indexed by column; columns
// beyond the 13th are not summed.

#include <array>
#include <cstddef>

#include "reportserver/writer/tables/amount.h"

namespace orv::report::tables {

inline constexpr int kSummedColumns = 13;

class ColumnSums {
 public:
  Amount Get(int col) const { return InRange(col) ? sums_[Index(col)] : Amount(); }
  void Set(int col, Amount value) {
    if (InRange(col)) sums_[Index(col)] = value;
  }
  void Add(int col, Amount value) {
    if (InRange(col)) sums_[Index(col)] += value;
  }
  void Clear() { sums_.fill(Amount()); }
  static bool InRange(int col) { return col >= 0 && col < kSummedColumns; }

 private:
  static std::size_t Index(int col) { return static_cast<std::size_t>(col); }
  std::array<Amount, kSummedColumns> sums_{};
};

struct ColumnAccumulators {
  ColumnSums page{};          // PageSums: this page's rows; in grouped tables the group totals
  ColumnSums running{};       // RunningSums: the group totals of all groups
  ColumnSums percent_base{};  // PercentBases: base of each "%" column
  ColumnSums all_pages{};     // AllPageSums: a second copy of the row sums, then the totals
  ColumnSums sub_rows{};      // SubRowSums: detail rows shown of the current group
};

}  // namespace orv::report::tables
