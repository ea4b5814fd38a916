// Test helper: a result's value, failing the test (and giving a default
// value) when it holds an error.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "base/error.h"

namespace lumivore_core::testing {

template <class T>
T value(Result<T> r) {
  EXPECT_TRUE(r) << r.error().to_string();
  return r ? std::move(r).value() : T();
}

}  // namespace lumivore_core::testing
