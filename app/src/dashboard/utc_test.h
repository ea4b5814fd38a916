// Test base: local days are UTC days while a test runs.
#pragma once

#include <gtest/gtest.h>
#include <time.h>

#include "testing/temp_env.h"

namespace lumivore::dashboard {

class UtcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("TZ", "UTC");
    ::tzset();
  }
  void TearDown() override { ::tzset(); }

  lumivore_core::testing::ScopedEnv env_;
};

}  // namespace lumivore::dashboard
