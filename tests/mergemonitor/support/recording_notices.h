#pragma once
// Notices that record what the program would have shown.

#include <string>
#include <vector>

#include "mergemonitor/core/notices.h"

namespace orv::merge::testing {

class RecordingNotices final : public Notices {
 public:
  void Inform(std::string_view text) override { informed.emplace_back(text); }
  bool Confirm(std::string_view question, bool unattended_answer) override {
    asked.emplace_back(question);
    return unattended_answer;
  }
  std::vector<std::string> informed;
  std::vector<std::string> asked;
};

}  // namespace orv::merge::testing
