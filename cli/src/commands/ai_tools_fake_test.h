// Test fixture for the AI subcommands: a home, data directory and scratch
// directory of their own, a login shell whose PATH holds only the test's
// own bin directory (so no real agent tool is ever found), fake agent tools
// written there as shell scripts, and a small index written through the
// batch writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/store.h"
#include "index/reader.h"
#include "index/writer.h"
#include "model/settings.h"
#include "testing/script.h"
#include "testing/temp_env.h"

namespace lumivore_cli::testing {

class AiCommandTest : public ::testing::Test {
 protected:
  AiCommandTest() {
    std::filesystem::create_directories(dir_ / "bin");
    std::filesystem::create_directories(dir_ / "tmp");
    lumivore_core::testing::write_script(dir_ / "shell", "printf %s '" + bin().string() + "'\n");
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", data().string())
        .set("TMPDIR", (dir_ / "tmp").string())
        .set("SHELL", (dir_ / "shell").string())
        .set("TZ", "UTC")
        .set("KIMI_CODE_HOME", (dir_ / "kimi").string())
        .set("XDG_DATA_HOME", (dir_ / "xdg").string());
    for (const char* name : {"LUMIVORE_DB", "QW_DB", "LUMIVORE_PI", "QW_PI", "LUMIVORE_AI_MODEL", "QW_AI_MODEL",
                             "LUMIVORE_AI_FALLBACK", "QW_AI_FALLBACK", "CLAUDE_CONFIG_DIR", "CODEX_HOME"}) {
      env_.unset(name);
    }
  }

  std::filesystem::path bin() const { return dir_ / "bin"; }
  std::filesystem::path data() const { return dir_ / "data"; }
  std::filesystem::path index_path() const { return data() / "index.db"; }

  // A claude that answers every prompt with `answer` as model `model`,
  // keeping its arguments (one a line) and standard input beside it.
  void fake_claude(const std::string& answer = "the answer", const std::string& model = "claude-fake-1",
                   std::int64_t input = 12, std::int64_t output = 3) {
    const std::string log = (dir_ / "claude").string();
    lumivore_core::testing::write_script(
        bin() / "claude",
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + ".args'\n"
        "while IFS= read -r line || [ -n \"$line\" ]; do printf '%s\\n' \"$line\"; done > '" + log + ".stdin'\n"
        "printf '%s' '{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"" + answer +
            "\",\"usage\":{\"input_tokens\":" + std::to_string(input) + ",\"output_tokens\":" +
            std::to_string(output) + "},\"modelUsage\":{\"" + model + "\":{}}}'\n");
  }
  // A claude that fails every run.
  void failing_claude() {
    lumivore_core::testing::write_script(
        bin() / "claude",
        "printf '%s' '{\"type\":\"result\",\"subtype\":\"error\",\"is_error\":true,\"result\":\"quota gone\"}'\n");
  }
  std::string claude_stdin() const { return lumivore_core::testing::read_file(dir_ / "claude.stdin"); }
  std::string claude_args() const { return lumivore_core::testing::read_file(dir_ / "claude.args"); }

  // The settings with the preferred (and fall-back) AI choice.
  void choose(std::optional<lumivore_core::settings::AiChoice> ai,
              std::optional<lumivore_core::settings::AiChoice> fallback = std::nullopt) {
    lumivore_core::settings::Settings s;
    s.ai = std::move(ai);
    s.fallback_ai = std::move(fallback);
    auto saved = s.save_to(data());
    ASSERT_TRUE(saved) << saved.error().to_string();
  }

  lumivore_core::index::Writer& index() {
    if (!db_) {
      auto opened = lumivore_core::index::Writer::open(index_path());
      EXPECT_TRUE(opened) << opened.error().to_string();
      db_.emplace(std::move(opened).value());
    }
    return *db_;
  }

  struct Call {
    std::string model;
    std::string effort;
    std::int64_t tokens;
  };

  // A main session of `agent` with user prompts at `prompts` (epoch ms),
  // an answer after each, and model calls at the first prompt.
  void session(lumivore_core::model::Agent agent, const std::string& key, std::vector<std::int64_t> prompts,
               std::vector<Call> calls = {}, std::string title = "a session") {
    lumivore_core::model::FileDelta d;
    d.agent = agent;
    d.path = "/logs/" + key;
    d.key = key;
    d.native_id = std::string(lumivore_core::model::native_id_of(key));
    d.kind = lumivore_core::model::SessionKind::Main;
    d.project_path = "/w/alpha";
    d.custom_title = std::move(title);
    d.created_at = prompts.empty() ? 0 : prompts.front();
    d.updated_at = prompts.empty() ? 0 : prompts.back() + 60'000;
    d.full_replace = true;
    for (const std::int64_t ts : prompts) {
      for (const auto kind : {lumivore_core::model::MsgKind::User, lumivore_core::model::MsgKind::Assistant}) {
        lumivore_core::model::MsgRow m;
        m.kind = kind;
        m.text = kind == lumivore_core::model::MsgKind::User ? "please fix the parser" : "fixed the parser";
        m.ts = kind == lumivore_core::model::MsgKind::User ? ts : ts + 60'000;
        m.offset = static_cast<std::int64_t>(d.messages.size()) * 10;
        if (kind == lumivore_core::model::MsgKind::User) {
          ++d.user_msgs;
          if (!d.first_prompt) d.first_prompt = m.text;
        } else {
          ++d.assistant_msgs;
        }
        d.messages.push_back(std::move(m));
      }
    }
    int n = 0;
    for (Call& c : calls) {
      lumivore_core::model::UsageRow u;
      u.dedup_key = key + "#" + std::to_string(n++);
      u.ts = prompts.empty() ? 0 : prompts.front();
      u.model = std::move(c.model);
      u.effort = std::move(c.effort);
      u.input = c.tokens;
      d.usage.push_back(std::move(u));
    }
    const lumivore_core::model::FileDelta batch[] = {std::move(d)};
    auto r = index().apply(batch);
    ASSERT_TRUE(r) << r.error().to_string();
  }

  std::optional<lumivore_core::analysis::Analysis> stored(const std::string& id) {
    auto store = lumivore_core::analysis::AnalysisStore::open(data() / "analyses.db");
    EXPECT_TRUE(store) << store.error().to_string();
    if (!store) return std::nullopt;
    auto got = store->get(id);
    EXPECT_TRUE(got) << got.error().to_string();
    return got ? *got : std::nullopt;
  }

  lumivore_core::testing::TempDir dir_;
  lumivore_core::testing::ScopedEnv env_;
  std::optional<lumivore_core::index::Writer> db_;
};

}  // namespace lumivore_cli::testing
