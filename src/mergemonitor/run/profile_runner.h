#pragma once
// How the merge run has one profile merged: the per-profile driver behind a small interface, so
// the walk over the profiles can be tested on its own.

#include <string>

namespace orv::merge {

class ProgressSink;

class ProfileRunner {
 public:
  virtual ~ProfileRunner() = default;
  // Merges one profile: loads the lookup lists, creates the driver with `receiver` as the
  // receiver of its progress messages, opens the profile's statistics tables and runs the driver.
  // Returns the text of the last failure reported while the profile ran (download, extraction,
  // a file that could not be read, tables that could not be opened), "" when there was none.
  // Never throws: a failure inside becomes the returned text.
  virtual std::string RunProfileDriver(const std::string& profile, double last_update,
                                       ProgressSink& receiver) = 0;
  // Sets the stop flag of the driver that is running, if there is one.
  virtual void StopRunningDriver() = 0;
};

}  // namespace orv::merge
