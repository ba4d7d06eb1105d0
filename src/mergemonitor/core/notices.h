#pragma once
// What stands where the Windows programs showed a message box: nobody sits in front of the
// merge monitor, so an information goes to the run log and the day log, and a question is
// answered at once with the configured unattended answer (and the answer is logged).

#include <string_view>

namespace orv::merge {

class Notices {
 public:
  virtual ~Notices() = default;
  // An information box: logged, never waits.
  virtual void Inform(std::string_view text) = 0;
  // A Yes/No question: logged with the answer given, which is `unattended_answer` unless the
  // implementation was configured otherwise. Never waits.
  virtual bool Confirm(std::string_view question, bool unattended_answer) = 0;
};

}  // namespace orv::merge
