// A test over every view of the catalogue, one case per view, so a test
// program's shards share the views out. The cases of one process share a
// temporary folder, as one loop over the catalogue would.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "testing/temp_env.h"
#include "testing/view_catalogue.h"

namespace lumivore::testing {

class CatalogueCase : public ::testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() { shared_dir_ = std::make_unique<lumivore_core::testing::TempDir>(); }
  static void TearDownTestSuite() { shared_dir_.reset(); }

  const ViewEntry& view() const { return view_catalogue()[GetParam()]; }
  static const lumivore_core::testing::TempDir& shared_dir() { return *shared_dir_; }

 private:
  static inline std::unique_ptr<lumivore_core::testing::TempDir> shared_dir_;
};

// Instantiates `suite` (derived from CatalogueCase) over every view, each
// case named after its view.
#define LUMIVORE_EVERY_VIEW(suite)                                                                        \
  INSTANTIATE_TEST_SUITE_P(EveryView, suite,                                                              \
                           ::testing::Range<std::size_t>(0, ::lumivore::testing::view_catalogue().size()), \
                           [](const auto& info) { return ::lumivore::testing::view_test_name(info.param); })

}  // namespace lumivore::testing
