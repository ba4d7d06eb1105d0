/*
 * Checks that a Result holds either a value or a failed Status, and that ORV_RETURN_IF_ERROR
 * passes a failure up.
 */
#include "base/status.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

Result<int> Half(int n) {
  if (n % 2 != 0) return Status::Invalid("odd number");
  return n / 2;
}

Status Chain(int n) {
  // For 1 the macro returns Half's failure, so the Ok below is reached only for even numbers.
  ORV_RETURN_IF_ERROR(Half(n).status().ok() ? Status::Ok() : Half(n).status());
  return Status::Ok();
}

TEST(Status, ResultCarriesValueOrFailure) {
  auto good = Half(8);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 4);
  auto bad = Half(3);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.status().code(), Code::kInvalid);
  EXPECT_EQ(bad.status().ToString(), "invalid: odd number");
  EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(Status, ReturnIfErrorPropagates) {
  EXPECT_TRUE(Chain(2).ok());
  EXPECT_EQ(Chain(1).message(), "odd number");
}

}  // namespace
}  // namespace orv
