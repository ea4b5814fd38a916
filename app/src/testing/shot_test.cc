#include "testing/shot.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "analysis/store.h"
#include "format/clock.h"
#include "quota/claude.h"
#include "testing/demo_data.h"
#include "testing/temp_env.h"
#include "testing/catalogue_case.h"
#include "testing/view_catalogue.h"

namespace lumivore::testing {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::read_file;

// Every variable the demo environment sets, restored after the test.
void guard_demo_variables(ScopedEnv& env) {
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "LUMIVORE_DATA_DIR", "CLAUDE_CONFIG_DIR", "CODEX_HOME", "PI_CODING_AGENT_DIR",
                           "LUMIVORE_APPEARANCE", "SHELL"}) {
    env.set(name, "");
  }
}

void build_and_check_demo_data() {
  TempDir dir;
  ScopedEnv env;
  guard_demo_variables(env);
  auto demo = build_demo_data(dir / "demo", lumivore_core::testing::source_dir() / "app/testdata/fixtures");
  ASSERT_TRUE(demo.has_value()) << demo.error().to_string();
  EXPECT_TRUE(std::filesystem::exists(demo->data_dir / "index.db"));
  EXPECT_GT(std::filesystem::file_size(demo->data_dir / "index.db"), 100'000u);
  EXPECT_EQ(lumivore_core::quota::claude::load().size(), 5u);
  auto store = lumivore_core::analysis::AnalysisStore::open(demo->data_dir / "analyses.db");
  ASSERT_TRUE(store.has_value());
  for (const char* id : {"day:2026-05-11", "week:2026-05-11"}) {
    auto report = store->get(id);
    ASSERT_TRUE(report.has_value() && report->has_value()) << id;
    EXPECT_EQ((*report)->model, "claude-demo-1");
    EXPECT_FALSE((*report)->content.empty());
  }
  // A second build reuses the folder as it is.
  const auto written = std::filesystem::last_write_time(demo->data_dir / "index.db");
  ASSERT_TRUE(build_demo_data(dir / "demo", "/nonexistent").has_value());
  EXPECT_EQ(std::filesystem::last_write_time(demo->data_dir / "index.db"), written);
}

// The agents' PATH is read from the login shell once per process, so the
// demo's own shell must be the first one asked: the build runs in a fresh
// process of this program, whatever ran before it here.
TEST(DemoData, ScansTheFixtureLogsAndStoresQuotaReadingsAndReports) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        build_and_check_demo_data();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

class Shot : public CatalogueCase {};

TEST_P(Shot, RendersLightAndDarkTheSameTwice) {
  const ViewEntry& entry = view();
  const TempDir& dir = shared_dir();
  ScopedEnv env;
  guard_demo_variables(env);
  // As the tool does: what moves (spinners) stands still on a pinned clock.
  lumivore::ui::PinnedClock clock(1'778'500'140'000);
  std::string pictures[2];
  for (const bool dark : {false, true}) {
    auto first = render_view(entry, dark, dir / "data", dir / "first");
    auto second = render_view(entry, dark, dir / "data", dir / "second");
    ASSERT_TRUE(first.has_value()) << first.error().to_string();
    ASSERT_TRUE(second.has_value()) << second.error().to_string();
    EXPECT_EQ(first->filename(), std::string(entry.name) + (dark ? "-dark.png" : "-light.png"));
    EXPECT_EQ(read_file(*first), read_file(*second));
    pictures[dark] = read_file(*first);
  }
  // The mode reaches the view.
  EXPECT_NE(pictures[0], pictures[1]);
}

LUMIVORE_EVERY_VIEW(Shot);

}  // namespace
}  // namespace lumivore::testing
