#pragma once
// The progress channel of the merge monitor.
//
// The per-profile driver and the breakdown engine report what they do to a receiver: the merge
// run (which shows it in the main window's panes) or the breakdown test form (which prints one
// line per message). A message is a text of ";"-separated fields: the numeric code first, then
// the profile name and, where there is one, the argument (see progress_message.h). The receiver's
// answer tells the sender whether to go on: kAnswerStop asks it to stop.
//
// Everything runs on the one thread of the merge monitor; a sink is called synchronously and the
// sender waits for its answer.

#include <string_view>

namespace orv::merge {

inline constexpr int kAnswerGoOn = 0;
inline constexpr int kAnswerStop = 1;

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Receives one message ("1196;Shop;2500"). Returns kAnswerStop to ask the sender to stop,
  // kAnswerGoOn otherwise. Never throws.
  virtual int OnProgress(std::string_view message) = 0;
};

// A sink that drops every message and never asks for a stop.
class NullProgressSink final : public ProgressSink {
 public:
  int OnProgress(std::string_view /*message*/) override { return kAnswerGoOn; }
};

}  // namespace orv::merge
