#pragma once
// ReportLayouts: the report catalogue rows of the report data module (`TDM3`) that the engine
// reads: per report (by `Emfname`) its column layout, titles and detail settings, and the content
// rows of the overview pages (by `Descript`).

#include <map>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace orv::report {

struct ReportLayoutRow {
  std::string emfname{};
  std::string descript{};
  std::string col_head{};
  std::string col_align{};
  std::string col_widths{};
  std::string col_names{};
  std::string tot_columns{};
  int sub_total = 0;
  std::string col_types{};
  std::string detail_on{};
  int show_detrep = 1;
  bool busegroups = false;
  std::string left_title{};
  std::string bot_title{};
  int show_as_norm = 0;
  std::string hits_desc = "Hits";
  // The report's row counts: bars per chart, first-level table rows and rows per sub-table;
  // 0 for none (the page writer then uses its caps).
  int graph_count = 0;
  int table_count = 0;
  int tab_sub_cnt = 0;
};

class ReportLayouts {
 public:
  virtual ~ReportLayouts() = default;
  // The row whose Emfname is `name` (compared without case), or null.
  virtual const ReportLayoutRow* FindByEmfname(std::string_view name) const = 0;
  // The content row whose Descript is `name` (compared without case), or null.
  virtual const ReportLayoutRow* FindByDescript(std::string_view name) const = 0;
};

// Layout rows held in memory (tests, the command line).
class MemoryReportLayouts : public ReportLayouts {
 public:
  void Add(ReportLayoutRow row) {
    const std::string key = ascii::Lower(row.emfname);
    rows_[key] = std::move(row);
  }
  const ReportLayoutRow* FindByEmfname(std::string_view name) const override {
    auto it = rows_.find(ascii::Lower(name));
    return it == rows_.end() ? nullptr : &it->second;
  }
  const ReportLayoutRow* FindByDescript(std::string_view name) const override {
    for (const auto& [key, row] : rows_)
      if (ascii::EqualsIgnoreCase(row.descript, name)) return &row;
    return nullptr;
  }

 private:
  std::map<std::string, ReportLayoutRow> rows_;
};

}  // namespace orv::report
