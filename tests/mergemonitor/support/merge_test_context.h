#pragma once
// What a test of the merge run or the per-profile driver stands on: a merge context of stand-ins
// (registry in memory, recorded notices, a fixed clock, an in-memory profile table) and a fresh
// install folder of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "mergemonitor/core/merge_context.h"
#include "mergemonitor/core/registry_settings.h"
#include "mergemonitor/support/fake_profile_table.h"
#include "mergemonitor/support/recording_notices.h"
#include "platform/datetime/datetime.h"
#include "platform/registry/memory_registry.h"

namespace orv::merge::testing {

// <temp>/<prefix><pid>_<test name>, emptied.
inline std::filesystem::path FreshTestRoot(std::string_view prefix) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      (std::string(prefix) + std::to_string(::getpid()) + "_" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  return root;
}

struct MergeTestContext {
  reg::MemoryRegistry registry;
  RegistrySettings settings{registry};
  RunState state;
  NullMessagePump pump;
  RecordingNotices notices;
  dt::FixedClock clock{dt::EncodeDateTime(2024, 3, 10, 14, 30, 0)};
  FakeProfileTable sites;
  MergeContext ctx{"", state, settings, pump, notices, clock, sites};
};

}  // namespace orv::merge::testing
