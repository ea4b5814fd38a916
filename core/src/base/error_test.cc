/*
 * Tests Result and Error: the order of context chaining, propagation through LV_TRY, skipping in
 * and_then and transform, and move-only values.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace lumivore_core {
namespace {

Result<int> parse_positive(int v) {
  if (v <= 0) return fail("not positive");
  return v;
}

Result<int> doubled(int v) {
  // On failure LV_TRY returns the error unchanged, so doubled(-1) reports exactly "not positive";
  // for 4, x is 4 and the result is 8.
  LV_TRY(int x, parse_positive(v));
  return x * 2;
}

TEST(ResultTest, ContextChainsOutermostFirst) {
  // The inner call adds "migration step 2" first and the outer text is inserted before it, giving
  // open index, then migration step 2, then not positive.
  Result<int> r = with_context(with_context(parse_positive(0), "migration step 2"), "open index");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().chain(), (std::vector<std::string>{"open index", "migration step 2", "not positive"}));
  EXPECT_EQ(r.error().to_string(), "open index: migration step 2: not positive");
  EXPECT_EQ(r.error().root_cause(), "not positive");
}

TEST(ResultTest, TryPropagatesAndUnwraps) {
  EXPECT_EQ(*doubled(4), 8);
  EXPECT_EQ(doubled(-1).error().to_string(), "not positive");
}

TEST(ResultTest, AndThenAndTransformSkipOnError) {
  int calls = 0;
  auto ok = parse_positive(3).transform([&](int v) { ++calls; return v + 1; });
  EXPECT_EQ(*ok, 4);
  auto bad = parse_positive(0).and_then([&](int v) { ++calls; return parse_positive(v); });
  EXPECT_FALSE(bad);
  // Only the transform on 3 ran; the and_then lambda was skipped because parse_positive(0) failed.
  EXPECT_EQ(calls, 1);
  Result<void> v;
  EXPECT_TRUE(v);
  Result<void> e = fail("x");
  EXPECT_EQ(std::move(e).context("y").error().to_string(), "y: x");
}

TEST(ResultTest, MoveOnlyValues) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(5);
  std::unique_ptr<int> p = std::move(r).value();
  EXPECT_EQ(*p, 5);
}

}  // namespace
}  // namespace lumivore_core
