/*
 * Tests the data-source helpers against temporary directories, with HOME set or unset per case. It
 * covers how paths show HOME and invalid UTF-8, the size and count texts, and whether a root
 * exists when links are involved. It also covers summing directory sizes, the count job with and
 * without an index, and the order of the found and missing lists. The last test edits the list of
 * switched-off agent ids.
 */
#include "settings/data_sources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore::settings_view {
namespace {

namespace fs = std::filesystem;
using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

TEST(DisplayPath, HomeBecomesTildeOnlyAtAPathBoundary) {
  struct Case {
    std::optional<std::string> home;
    std::string path;
    std::string shown;
  };
  // The cases cover a trailing slash on HOME, HOME unset or empty, an invalid byte in the path
  // turning into U+FFFD, and an invalid HOME that leaves the path lossy but unreplaced.
  const Case cases[] = {
      {"/home/bob", "/home/bob", "~"},
      {"/home/bob", "/home/bob/.claude/projects", "~/.claude/projects"},
      {"/home/bob", "/home/bob2/x", "/home/bob2/x"},
      {"/home/bob/", "/home/bob/.codex", "~/.codex"},
      {std::nullopt, "/home/bob/.codex", "/home/bob/.codex"},
      {"", "/home/bob/.codex", "/home/bob/.codex"},
      {"/home/bob", "/home/bob/\xff.log", "~/\xEF\xBF\xBD.log"},
      {"/home/\xff", "/home/\xff/x", "/home/\xEF\xBF\xBD/x"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    if (c.home) {
      env.set("HOME", *c.home);
    } else {
      env.unset("HOME");
    }
    EXPECT_EQ(display_path(std::string_view(c.path)), c.shown) << c.path;
  }
}

TEST(ByteSizeText, DecimalUnitsWithTheLastStepInGigabytes) {
  // 1499 rounds to "1 KB", and 999,999 stays at "1000 KB" rather than moving up to MB.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},         {999, "999 B"},       {1000, "1 KB"},
      {1499, "1 KB"},     {999'999, "1000 KB"}, {1'000'000, "1 MB"},
      {1'500'000'000, "1.5 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(byte_size_text(bytes), text) << bytes;
}

TEST(SessionCountText, CompactFromOneHundredThousand) {
  EXPECT_EQ(session_count_text(std::nullopt), "");
  EXPECT_EQ(session_count_text(99'999), "99,999");
  EXPECT_EQ(session_count_text(100'000), "10.0 万");
}

TEST(RootExists, ADanglingLinkIsMissing) {
  TempDir dir;
  write_file(dir / "real/file", "x");
  // good links to an existing directory and dangling links to nothing.
  fs::create_symlink(dir / "real", dir / "good");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  EXPECT_TRUE(root_exists(dir / "real"));
  EXPECT_TRUE(root_exists(dir / "good"));
  EXPECT_FALSE(root_exists(dir / "dangling"));
  EXPECT_FALSE(root_exists(dir / "absent"));
}

TEST(DirSize, SumsRegularFilesWithoutFollowingLinks) {
  TempDir dir;
  write_file(dir / "logs/a.jsonl", "12345");
  write_file(dir / "logs/deep/b.jsonl", "123");
  write_file(dir / "outside/big", std::string(1000, 'x'));
  fs::create_symlink(dir / "outside", dir / "logs/link");
  fs::create_symlink(dir / "outside/big", dir / "logs/file-link");
  // 5 + 3 = 8 bytes; the 1000-byte file reached through logs/link and logs/file-link is not
  // counted.
  EXPECT_EQ(dir_size(dir / "logs"), 8u);
  // A file root counts its own size.
  EXPECT_EQ(dir_size(dir / "logs/a.jsonl"), 5u);
  EXPECT_EQ(dir_size(dir / "absent"), 0u);
}

TEST(SourceCounts, WithoutAnIndexNoCountButTheSize) {
  TempDir dir;
  write_file(dir / "claude/x.jsonl", "1234");
  // The second request has no roots and still gets a result, with 0 bytes.
  const std::vector<CountRequest> requests{{Agent::Claude, {dir / "claude"}}, {Agent::Codex, {}}};
  const auto results = source_counts_job(requests, dir / "no-index.db");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].agent, Agent::Claude);
  EXPECT_FALSE(results[0].sessions.has_value());
  EXPECT_EQ(results[0].bytes, 4u);
  EXPECT_EQ(results[1].bytes, 0u);
}

TEST(SourceCounts, WithAnEmptyIndexCountsZero) {
  TempDir dir;
  lumivore_core::testing::TestIndex index(dir / "index.db");
  // An empty index gives a count of 0, where having no index gives no count.
  const auto results = source_counts_job({{Agent::Codex, {}}}, dir / "index.db");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].sessions, 0);
}

TEST(DataSources, FoundAndMissingKeepAdapterOrderAndLocationsCount) {
  TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  // Claude has a, b and the missing x, so two places; Codex has only the missing y; Pi shares b.
  std::vector<DataSource> sources{
      {std::nullopt, std::nullopt, check_source_roots({dir / "a", dir / "x", dir / "b"}), Agent::Claude},
      {std::nullopt, std::nullopt, check_source_roots({dir / "y"}), Agent::Codex},
      {std::nullopt, std::nullopt, check_source_roots({dir / "b"}), Agent::Pi},
  };
  ScopedEnv env;
  // HOME is the temp dir, so paths show as "~/a".
  env.set("HOME", dir.path().string());
  const auto found = found_sources(sources);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->agent, Agent::Claude);
  EXPECT_EQ(location_text(*found[0]), "~/a 等 2 处");
  EXPECT_EQ(location_text(*found[1]), "~/b");
  const auto missing = missing_sources(sources);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(location_text(*missing[0]), "");
  EXPECT_EQ(join_names(roots_display_paths(missing[0]->roots)), "~/y");
  const auto requests = found_source_roots(sources);
  ASSERT_EQ(requests.size(), 2u);
  // The missing x is dropped from the request, and a and b keep their order.
  EXPECT_EQ(requests[0].roots, (std::vector<fs::path>{dir / "a", dir / "b"}));
}

TEST(AgentsOff, SwitchingOffTwiceKeepsOneIdAndOnRemovesEveryCopy) {
  std::vector<std::string> ids{"codex", "pi", "codex"};
  // Starting with two codex copies, two off calls leave exactly one, placed after pi.
  set_agent_off(ids, Agent::Codex, false);
  set_agent_off(ids, Agent::Codex, false);
  EXPECT_EQ(ids, (std::vector<std::string>{"pi", "codex"}));
  set_agent_off(ids, Agent::Codex, true);
  EXPECT_EQ(ids, (std::vector<std::string>{"pi"}));
}

}  // namespace
}  // namespace lumivore::settings_view
