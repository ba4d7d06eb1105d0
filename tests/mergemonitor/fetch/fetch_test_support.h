#pragma once
// Stand-ins for the driver and the receiving windows of the fetch steps, recording what they get.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mergemonitor/fetch/fetch_driver.h"

namespace orv::merge::testing {

struct Sent {
  int code;
  std::string text;
};

class RecordingDriver : public FetchDriver {
 public:
  int SendProgress(std::string_view text, int code) override {
    sent.push_back({code, std::string(text)});
    if (stop_when && stop_when(code, text)) stopped = true;
    return stopped ? 1 : 0;
  }
  void ShowStatus(std::string_view text, std::int64_t done, std::int64_t total) override {
    statuses.push_back(std::string(text));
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

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder under /tmp, removed with the object.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/orv-fetch-XXXXXX";
    if (::mkdtemp(tmpl) != nullptr) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace orv::merge::testing
