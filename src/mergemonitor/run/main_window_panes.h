#pragma once
// The visible state of the merge monitor's main window: its log list, status panes, panels and
// edits. No window is shown on this system; `brakkon --console` prints the log list as it grows
// (the OnLogLine hook), and tests read the panes.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::merge {

struct MainWindowPanes {
  // Called with every line added to the run's log list (Memo1).
  std::function<void(std::string_view line)> on_log_line;

  std::vector<std::string> defined_profiles;         // Memo2 "Defined Profiles"
  std::vector<std::string> log_lines;                // Memo1 "Profiles breakdown status"
  std::string start_time;                            // Edit1
  std::string end_time;                              // Edit2
  int iterations = 0;                                // Edit3 "Number of iterations"
  std::string scan_interval;                         // ComboBox1
  std::string comment;                               // RzComment
  std::string total_lines_comment;                   // RzTotLinesComment
  std::string profile_lines_comment;                 // RzTotLinesThisProfileComment
  std::string panel_site = "Ready..";                // PanelSite
  std::string panel_filename = "(No current file)";  // PanelFilename
  long long progress_total = 0;                      // RzProgressBar1 total parts
  long long progress_done = 0;                       // RzProgressBar1 parts complete
  bool timer_enabled = false;                        // Timer1
  int timer_interval_ms = 1000;
  bool tray_enabled = false;
  bool tray_visible = false;

  void AddLog(std::string line) {
    if (on_log_line) on_log_line(line);
    log_lines.push_back(std::move(line));
  }
  void ClearLog() { log_lines.clear(); }
};

}  // namespace orv::merge
