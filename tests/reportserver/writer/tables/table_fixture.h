#pragma once
// A small fixture for the table writers: a result table written by the test, a page host with
// empty language tables (every text is its key in parentheses) and numbered page colours.

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "reportserver/data/result_source.h"
#include "reportserver/writer/tables/table_context.h"
#include "reportserver/writer/tables/text_rules.h"

namespace orv::report::tables::testing {

class FakeTableHost : public TableHost {
 public:
  void WritePageLine(std::string_view markup) override { lines.emplace_back(markup); }
  void WritePreShadow(std::string_view attributes, std::string_view title) override {
    lines.push_back("<TABLE class=sortable id=table0 " + std::string(attributes) + ">");
    frame_title = std::string(title);
    ++frames_opened;
  }
  void WritePostShadow() override {
    lines.emplace_back("</TABLE>");
    ++frames_closed;
  }
  bool IsWordFormat() const override { return word_format; }
  std::string LangText(std::string_view key) override { return "(" + std::string(key) + ")"; }
  std::string HeadingText(std::string_view name) override {
    return "(Fin" + RemoveBlanks(name) + ")";
  }
  std::string GlossaryText(std::string_view name) override {
    return name == "Hits" ? "Requests of any file" : "";
  }
  std::string BandwidthText(double kb) override {
    return std::to_string(static_cast<long long>(kb)) + " KB";
  }
  std::string SearchPhrase(std::string_view keys_index) override {
    const auto it = phrases.find(std::string(keys_index));
    return it == phrases.end() ? std::string() : it->second;
  }
  std::string RowColorAttr(int n) override { return " bgColor=\"" + RowColor(n) + "\" "; }
  std::string RowColor(int n) override { return "#C0C0" + std::to_string(10 + n); }

  std::string Page() const {
    std::string page;
    for (const std::string& line : lines) page += line + "\n";
    return page;
  }

  std::vector<std::string> lines;
  std::map<std::string, std::string> phrases;  // the search-phrase table: key to phrase
  std::string frame_title;
  int frames_opened = 0;
  int frames_closed = 0;
  bool word_format = false;
};

inline ResultRows MakeRows(std::vector<std::string> columns,
                           std::vector<std::vector<CellValue>> rows) {
  ResultRows r;
  r.table = "ZRTEST";
  r.columns = std::move(columns);
  for (std::size_t i = 0; i < rows.size(); ++i)
    r.row_ids.push_back(static_cast<std::int64_t>(i + 1));
  r.rows = std::move(rows);
  return r;
}

struct TableFixture {
  TableFixture() = default;
  TableFixture(const TableFixture&) = delete;
  TableFixture& operator=(const TableFixture&) = delete;

  FakeTableHost host;
  TableSettings settings;
  ReportFields fields;
  ReportTotals totals;
  ReportLists lists;
  ColumnDefs columns;
  ResultRows rows;
  RowCursor cursor{rows};
  TableState state;
  LabelImages labels;

  TableContext Ctx() {
    columns = ColumnDefs(lists);
    cursor = RowCursor(rows);
    return TableContext{host, settings, fields, totals, columns, cursor, state, labels, nullptr};
  }
  std::string Page() const { return host.Page(); }
};

// How often `needle` occurs in `hay`.
inline int Occurrences(const std::string& hay, std::string_view needle) {
  int n = 0;
  for (std::size_t pos = hay.find(needle); pos != std::string::npos;
       pos = hay.find(needle, pos + needle.size()))
    ++n;
  return n;
}

// The contents of the cells that follow `label` up to the end of its row (the cell holding the
// label excluded; upper- or lower-case cell tags).
inline std::vector<std::string> CellsAfter(const std::string& page, std::string_view label) {
  std::vector<std::string> cells;
  std::size_t at = page.find(label);
  if (at == std::string::npos) return cells;
  at = page.find("</", at + label.size());  // the end of the label's own cell
  const std::size_t row_end = std::min(page.find("</TR>", at), page.find("</tr>", at));
  for (;;) {
    std::size_t open = std::min(page.find("<TD", at), page.find("<td", at));
    if (open == std::string::npos || open > row_end) break;
    const std::size_t start = page.find('>', open) + 1;
    const std::size_t end = std::min(page.find("</TD>", start), page.find("</td>", start));
    cells.push_back(page.substr(start, end - start));
    at = end;
  }
  return cells;
}

}  // namespace orv::report::tables::testing
