// Logs written by the agents' own programs against a mock model whose usage
// per call is fixed, so every total is known to the token. Each set's
// manifest.json names its sessions and the totals they must yield.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "adapters/adapter.h"
#include "index/reader.h"
#include "index/writer.h"
#include "base/json.h"
#include "testing/temp_env.h"

namespace lumivore_core::adapters {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

struct FixtureSet {
  const char* dir;       // below testdata/real/
  const char* root_env;  // what points the agent at the set
  const char* root_sub;  // the variable's value, relative to the set's copy
  model::Agent agent;
};

const FixtureSet kSets[] = {
    {"claude", "CLAUDE_CONFIG_DIR", "", model::Agent::Claude},
    {"codex", "CODEX_HOME", "", model::Agent::Codex},
    {"opencode", "XDG_DATA_HOME", "", model::Agent::OpenCode},
    {"pi", "PI_CODING_AGENT_DIR", "", model::Agent::Pi},
    {"omp", "PI_CONFIG_DIR", "", model::Agent::Omp},
};

class RealFixtureTest : public ::testing::TestWithParam<FixtureSet> {};

std::int64_t count(sqlite::Connection& c, const std::string& sql, const std::string& arg,
                   const std::string& arg2 = "") {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st) << sql;
  st->bind(1, arg).bind(2, arg2);
  EXPECT_TRUE(*st->step());
  return st->i64(0);
}

TEST_P(RealFixtureTest, SessionsAndUsageMatchTheManifest) {
  const FixtureSet& set = GetParam();
  const fs::path src = testing::source_dir() / "core/src/adapters/testdata/real" / set.dir;
  ASSERT_TRUE(fs::exists(src / "manifest.json")) << src;

  // A copy: opening a store in place would leave -wal and -shm files behind.
  TempDir tmp;
  const fs::path copy = tmp / "set";
  fs::copy(src, copy, fs::copy_options::recursive);
  ScopedEnv env;
  env.set("LUMIVORE_HOME", (tmp / "home").string())
      .set("HOME", (tmp / "home").string())
      .set("LUMIVORE_DATA_DIR", (tmp / "data").string())
      .set(set.root_env, (copy / set.root_sub).string());

  const Adapter* adapter = nullptr;
  auto list = adapters();
  for (const auto& a : list) {
    if (a->agent() == set.agent) adapter = a.get();
  }
  if (!adapter) GTEST_SKIP() << "no " << set.agent.id() << " adapter in this build";

  std::vector<model::FileDelta> deltas;
  for (const FileRef& f : adapter->discover()) {
    auto d = adapter->parse(f, 0, ParseState());
    ASSERT_TRUE(d) << f.path << ": " << d.error().to_string();
    deltas.push_back(std::move(d).value());
  }
  auto db = index::Writer::open(tmp / "data/index.db");
  ASSERT_TRUE(db) << db.error().to_string();
  ASSERT_TRUE(db->apply(deltas));
  sqlite::Connection& c = db->conn();

  const json::Json manifest = *json::parse(testing::read_file(src / "manifest.json"));
  for (const json::Json& s : manifest["sessions"]) {
    const std::string key = s["key"].get<std::string>();
    SCOPED_TRACE(key);
    EXPECT_EQ(count(c, "SELECT count(*) FROM sessions WHERE key = ?1", key), 1);
    EXPECT_EQ(count(c, "SELECT count(*) FROM usage WHERE session_key = ?1", key),
              s["model_calls_recorded"].get<std::int64_t>());
    const std::string parent = s.contains("parent_key") ? s["parent_key"].get<std::string>() : "";
    EXPECT_EQ(count(c, "SELECT count(*) FROM sessions WHERE key = ?1 AND coalesce(parent_key, '') = ?2", key, parent),
              1);
    // Every session holds the user's prompt and the mock's answer; a tool
    // round trip also its call and result.
    const std::string by_kind = "SELECT count(*) FROM messages WHERE session_key = ?1 AND kind = ?2";
    EXPECT_GE(count(c, by_kind, key, "user"), 1);
    EXPECT_GE(count(c, by_kind, key, "assistant"), 1);
    const auto& kinds = s["kinds"];
    if (std::find(kinds.begin(), kinds.end(), "tool round trip") != kinds.end()) {
      EXPECT_GE(count(c, by_kind, key, "tool_call"), 1);
      EXPECT_GE(count(c, by_kind, key, "tool_result"), 1);
    }
    if (!parent.empty()) {
      EXPECT_EQ(count(c, "SELECT count(*) FROM sessions WHERE key = ?1 AND kind = 'subagent'", key), 1);
    }
    // The title the agent wrote, or none: a title is never made up.
    const std::string title = s.contains("title") ? s["title"].get<std::string>() : "";
    EXPECT_EQ(count(c, "SELECT count(*) FROM sessions WHERE key = ?1 AND ai_title = ?2 AND custom_title = ''", key,
                    title),
              1)
        << "title " << title;
  }

  const json::Json& want = manifest["expected_usage_totals"];
  auto st = c.prepare(
      "SELECT count(*), total(input), total(output), total(cache_read), total(cache_write_5m + cache_write_1h)"
      " FROM usage");
  ASSERT_TRUE(st && *st->step());
  EXPECT_EQ(st->i64(0), manifest["model_calls_recorded"].get<std::int64_t>());
  EXPECT_EQ(st->i64(1), want["input"].get<std::int64_t>());
  EXPECT_EQ(st->i64(2), want["output"].get<std::int64_t>());
  EXPECT_EQ(st->i64(3), want["cache_read"].get<std::int64_t>());
  EXPECT_EQ(st->i64(4), want["cache_write"].get<std::int64_t>());
}

INSTANTIATE_TEST_SUITE_P(Agents, RealFixtureTest, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.dir); });

}  // namespace
}  // namespace lumivore_core::adapters
