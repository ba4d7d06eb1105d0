/*
 * Keeps what the fetch code sends in plain public vectors, so a test runs a step first and
 * searches the records afterwards. The driver can also steer a run: its stop_when callback sees
 * each progress message and may turn the answer into a stop. Nothing here clears the records or
 * the stop, so a test that reuses an object resets them itself.
 */
#pragma once
// Stand-ins for the driver and the receiving windows of the fetch steps, recording what they get,
// and the scratch folders and files of the fetch tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mergemonitor/fetch/fetch_driver.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace orv::merge::testing {

struct Sent {
  int code;
  std::string text;
};

class RecordingDriver : public FetchDriver {
 public:
  int SendProgress(std::string_view text, int code) override {
    sent.push_back({code, std::string(text)});
    // The message is recorded before stop_when is asked, so the one that triggers the stop is in
    // sent too. Once set, stopped stays set, and later calls answer 1 as well.
    if (stop_when && stop_when(code, text)) stopped = true;
    return stopped ? 1 : 0;
  }
  void ShowStatus(std::string_view text, std::int64_t done, std::int64_t total) override {
    statuses.push_back(std::string(text));
    // All status texts are kept, but only the latest pair of counts.
    last_done = done;
    last_total = total;
  }
  bool Stopped() const override { return stopped; }

  std::vector<std::string> TextsOf(int code) const {
    std::vector<std::string> out;
    for (const auto& s : sent) {
      if (s.code == code) out.push_back(s.text);
    }
    return out;
  }

  std::vector<Sent> sent;
  std::vector<std::string> statuses;
  std::int64_t last_done = 0;
  std::int64_t last_total = 0;
  bool stopped = false;
  std::function<bool(int code, std::string_view text)> stop_when;
};

class RecordingLines : public LineSink {
 public:
  void AddLine(std::string_view line) override { lines.emplace_back(line); }
  bool Has(std::string_view text) const {
    for (const auto& l : lines) {
      if (l == text) return true;
    }
    return false;
  }
  bool HasPart(std::string_view text) const {
    for (const auto& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

using TempDir = test::TempFolder;
using test::ReadFile;
using test::WriteFile;

}  // namespace orv::merge::testing
