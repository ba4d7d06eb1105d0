#pragma once
// The scenario (conversion funnel) chart: one box per result row, the boxes of a step stacked in
// one column, each with the page name, its visits and their share of the report's visits, and a
// bar of that share. The boxes are laid out here and drawn by the chart's custom-draw hook.

#include <string>
#include <vector>

#include "platform/chart/chart.h"
#include "reportserver/writer/charts/chart_inputs.h"

namespace orv::writer::charts {

struct ScenarioBox {
  int left = 0;
  int top = 0;
  int width = 0;
  std::string page_name{};
  std::string step_text{};
  double visits = 0;
  bool first_of_step = false;
};

class ScenarioShapes {
 public:
  // One box per row (fields Stepnum, Pagename, StepDesc, Clients); `total_visits` is what the
  // shares are taken of. True when the report has rows.
  bool Build(const RowReader& rows, double total_visits);
  void Add(int left, std::string page_name, std::string step_text, double visits, int width,
           int top);
  void Clear();

  const std::vector<ScenarioBox>& boxes() const { return boxes_; }
  int width() const { return width_; }
  int height() const { return height_; }
  double total_visits() const { return total_; }

  // Sets the chart's size to the boxes' and its hook to draw them; the bars of the first ten
  // boxes take the colours of the chart palette's first ten series.
  void ApplyTo(chart::Chart& chart) const;
  // The share text of a box: visits + " Visits (" + share + "%)", the share rounded to two
  // decimals.
  std::string ShareText(const ScenarioBox& box) const;
  double Share(const ScenarioBox& box) const;

 private:
  std::vector<ScenarioBox> boxes_;
  int width_ = 30;
  int height_ = 30;
  double total_ = 0;
};

}  // namespace orv::writer::charts
