#pragma once
// A suite of report requests over one installation root: the suite's SetUpTestSuite makes
// `root_` (its profiles and logs) and merges it once; each test gets a fresh viewer object on it.

#include <gtest/gtest.h>

#include <memory>

#include "brakkon_harness.h"
#include "reportserver/object/torv_viewer_asp.h"

namespace orv::object::testing {

// `Suite` is the deriving fixture, so that each suite holds a root of its own.
template <typename Suite>
class MergedRootTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override {
    auto made = TOrvViewerASP::Create({.install_root = root_->root()});
    ASSERT_TRUE(made.ok()) << made.status().ToString();
    object_ = std::move(*made);
  }
  static inline merge::testing::BrakkonRoot* root_ = nullptr;
  std::unique_ptr<TOrvViewerASP> object_;
};

}  // namespace orv::object::testing
