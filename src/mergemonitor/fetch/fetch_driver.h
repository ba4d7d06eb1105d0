#pragma once
// What the log download and the archive extractor ask of the per-profile driver that owns them:
// its progress messages, its status line and its stop flag. The driver's own interface offers
// the same calls, so it can hand itself over through a thin adapter.

#include <cstdint>
#include <string_view>

namespace orv::merge {

class FetchDriver {
 public:
  virtual ~FetchDriver() = default;
  // Sends a progress message with `code` and the text as its argument; when the receiver
  // answers "stop", the driver sets its stop flag. Returns the answer.
  virtual int SendProgress(std::string_view text, int code) = 0;
  // The driver's status line (code 1174) with the two numbers of a progress bar.
  virtual void ShowStatus(std::string_view text, std::int64_t done, std::int64_t total) = 0;
  // The driver's stop flag.
  virtual bool Stopped() const = 0;
};

// Receives lines of text: the download's log list (status and command lines), the texts the
// extractor sends to its receiving window.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void AddLine(std::string_view line) = 0;
};

}  // namespace orv::merge
