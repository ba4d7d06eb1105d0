/*
 * Turns result rows into positioned boxes and then into a drawing hook on a chart. Build resets
 * the object, gives each row a column by its step and a place in that column by order of arrival,
 * and Add stores the box while growing the overall size. ApplyTo belongs after Build, since it
 * copies the boxes, total and size as they stand, and the hook draws from those copies.
 */
#include "reportserver/writer/charts/scenario_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/chart/canvas.h"
#include "platform/chart/palettes.h"

namespace orv::writer::charts {

namespace {

constexpr int kColumnPitch = 250 + 10;
constexpr int kBoxWidth = 245;
constexpr int kBoxHeight = 40;
constexpr int kRowPitch = 50;
constexpr chart::Rgb kBoxFill{236, 233, 216};
constexpr chart::Rgb kBoxPen{196, 186, 134};
constexpr chart::Rgb kTitleText{92, 85, 46};
constexpr chart::Rgb kArrowPen{121, 145, 200};
constexpr chart::Rgb kLaterBar{255, 210, 166};
constexpr chart::Rgb kBarTrack{246, 246, 246};

std::string Number(double v) {
  char buf[64];
  if (std::fabs(v - std::round(v)) < 1e-9) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  // Two decimals leave a point that stops the stripping of zeros: 12.50 becomes 12.5, while 0.001
  // prints as 0.00 and ends as 0.
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s(buf);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

bool ScenarioShapes::Build(const RowReader& rows, double total_visits) {
  Clear();
  // Set after Clear, which puts the total back to 0.
  total_ = total_visits;
  std::map<int, int> boxes_in_step;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int step = static_cast<int>(rows.Number(r, "Stepnum"));
    // Counts per step number, so rows of different steps may be mixed: the second row of step 1
    // gets index 1, left 270 and top 80.
    const int index = boxes_in_step[step]++;
    Add(kColumnPitch * step + 10, rows.Text(r, "Pagename"), rows.Text(r, "StepDesc"),
        rows.Number(r, "Clients"), kBoxWidth, 30 + kRowPitch * index);
    boxes_.back().first_of_step = index == 0;
  }
  return !rows.empty();
}

void ScenarioShapes::Add(int left, std::string page_name, std::string step_text, double visits,
                         int width, int top) {
  height_ = std::max(height_, top + kRowPitch);
  width_ = std::max(width_, left + width + 10);
  boxes_.push_back(ScenarioBox{.left = left,
                               .top = top,
                               .width = width,
                               .page_name = std::move(page_name),
                               .step_text = std::move(step_text),
                               .visits = visits});
}

void ScenarioShapes::Clear() {
  boxes_.clear();
  width_ = 30;
  height_ = 30;
  total_ = 0;
}

double ScenarioShapes::Share(const ScenarioBox& box) const {
  if (total_ <= 0) return 0;
  // Rounds the percentage to two decimals: 1 visit of 3 gives 33.33.
  return std::round(box.visits * 100 / total_ * 100) / 100;
}

std::string ScenarioShapes::ShareText(const ScenarioBox& box) const {
  return Number(box.visits) + " Visits (" + Number(Share(box)) + "%)";
}

void ScenarioShapes::ApplyTo(chart::Chart& chart) const {
  chart.width = width_;
  chart.height = height_;
  chart.series.clear();
  chart.legend.visible = false;
  chart.bottom.visible = false;
  chart.left.visible = false;
  chart.back_wall.transparent = true;
  chart.bottom_wall.transparent = true;
  const auto palette = chart::Palette(chart.palette);
  // Captures copies, so drawing does not depend on this object still existing or being unchanged.
  chart.before_draw = [boxes = boxes_, shapes = *this, palette](chart::Canvas& c) {
    const chart::TextStyle title{10.5, true, kTitleText};
    const chart::TextStyle plain{10.5, false, chart::Rgb{32, 32, 32}};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const ScenarioBox& b = boxes[i];
      const double l = b.left, t = b.top, w = b.width;
      c.FillRect(l + 3, t + 3, w, kBoxHeight, chart::kBlack, 0.2);  // the shadow, 80 % clear
      c.FillRect(l, t, w, kBoxHeight, kBoxFill);
      c.StrokeRect(l, t, w, kBoxHeight, kBoxPen);
      c.Text(l + 5, t + 2, c.Fit(b.page_name, title, w - 10), title);
      c.Text(l + 5, t + 14, shapes.ShareText(b), plain);
      c.FillRect(l + 5, t + 30, w - 10, 8, kBarTrack);
      const chart::Rgb bar = i < 10 ? palette[i % palette.size()] : kLaterBar;
      c.FillRect(l + 5, t + 30, shapes.Share(b) / 100 * (w - 10), 8, bar);
      if (b.first_of_step) c.Text(l, t - 20, c.Fit(b.step_text, title, w), title);
      // Boxes of step 0 stand at left 10 and get no arrow. At left 270 the line runs from 261 to
      // 268, in the gap after the previous column's edge at 255.
      if (b.left > 10) {
        c.Line(l - 9, t + 10, l - 2, t + 10, kArrowPen, 2);
        c.ArrowRight(l - 1, t + 10, 5, kArrowPen);
      }
    }
  };
}

}  // namespace orv::writer::charts
