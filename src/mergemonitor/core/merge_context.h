#pragma once
// What every piece of one merge-monitor process reaches: the install folder, the run state, the
// registry channel, the message pump, the stand-in for message boxes, the clock and the profile
// table. The program builds one and hands it down by reference; nothing here is global.

#include <string>

#include "mergemonitor/core/message_pump.h"
#include "mergemonitor/core/notices.h"
#include "mergemonitor/core/profile_table.h"
#include "mergemonitor/core/run_state.h"
#include "mergemonitor/core/settings_channel.h"
#include "platform/datetime/clock.h"

namespace orv::merge {

struct MergeContext {
  // The install (base) folder with a trailing "/": Datamain/, Sites/, DataMDM/, Logs/ are below.
  std::string install_folder;
  RunState& state;
  SettingsChannel& settings;
  MessagePump& pump;
  Notices& notices;
  const dt::Clock& clock;
  ProfileTable& sites;

  std::string DatamainFolder() const { return install_folder + "Datamain"; }
};

}  // namespace orv::merge
