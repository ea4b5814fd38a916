/*
 * Builds a self-contained demo folder and points the process environment at it. Fixture logs are
 * copied under agents and scanned into the index. Quota readings and AI reports are then recorded
 * through the core libraries, after the environment is set. build_demo_data runs these steps in
 * order under a lock and writes the marker last, so only a complete build is reused and a failed
 * one is rebuilt next time.
 */
#include "testing/demo_data.h"

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "analysis/days.h"
#include "analysis/store.h"
#include "base/paths.h"
#include "engine/runner.h"
#include "index/path.h"
#include "model/settings.h"
#include "quota/claude.h"
#include "index/reader.h"
#include "scan/lock.h"
#include "scan/scanner.h"

namespace lumivore::testing {
namespace fs = std::filesystem;
namespace {

// Name of the file whose presence marks a finished build.
constexpr char kMarker[] = "demo-ready";

// The newest fixture message is on 2026-05-11; the readings lead up to it.
constexpr std::int64_t kLastReadingMs = 1778499000000;  // 2026-05-11 11:30 UTC
constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

// Overwrites any value the variable already has.
void set(const char* name, const fs::path& value) { setenv(name, value.c_str(), 1); }

lumivore_core::Result<void> copy_fixtures(const fs::path& fixtures, const fs::path& agents) {
  std::error_code ec;
  // Stops at the first agent whose copy fails, naming the source path in the error.
  for (const char* agent : {"claude", "codex", "pi"}) {
    fs::copy(fixtures / agent, agents / agent, fs::copy_options::recursive, ec);
    if (ec) return lumivore_core::fail("copy " + (fixtures / agent).string() + ": " + ec.message());
  }
  return {};
}

lumivore_core::Result<void> record_quota_sample() {
  namespace claude = lumivore_core::quota::claude;
  // Five days of one reading a day, the week filling up, the five-hour
  // window rising and falling.
  for (int day = 4; day >= 0; --day) {
    // Day counts down from 4 to 0, so readings are recorded oldest first, one day apart, with the
    // last at kLastReadingMs.
    const std::int64_t ts = kLastReadingMs - day * kDayMs;
    claude::Reading reading;
    // The week figure grows by 14 a day, from 12 four days back to 68 on the last day. Every
    // reading shares the same last field: two days after the last reading, in seconds.
    reading.week = {lumivore_core::model::Agent::Claude, ts, "max", 12.0 + 14.0 * (4 - day), claude::kWeekMinutes,
                    (kLastReadingMs + 2 * kDayMs) / 1000};
    // The five-hour figure alternates between 38 on even days and 71 on odd ones; its last field
    // is three hours after that reading, in seconds.
    reading.five_hour = lumivore_core::model::Quota{
        lumivore_core::model::Agent::Claude, ts, "max", day % 2 == 0 ? 38.0 : 71.0, claude::kFiveHourMinutes,
        (ts + 3 * 3600 * 1000) / 1000};
    if (auto written = claude::record(reading); !written) return lumivore_core::fail(std::move(written).error().context("quota sample"));
  }
  return {};
}

void write_script(const fs::path& path, const std::string& body) {
  // Truncates any earlier script at the path, then adds owner read, write and execute to the
  // existing permissions.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// The newest main session, for its review.
lumivore_core::Result<std::string> newest_session(lumivore_core::scan::Scanner& scanner) {
  LV_TRY(lumivore_core::index::Reader reader, lumivore_core::index::Reader::open(scanner.writer().path()));
  lumivore_core::index::SessionFilter filter;
  filter.include_hidden = true;
  filter.limit = 1;
  LV_TRY(const std::vector<lumivore_core::model::SessionInfo> newest, reader.sessions(filter));
  if (newest.empty()) return lumivore_core::fail("the demo index holds no session");
  return newest.front().key;
}

struct DemoReport {
  std::string id;
  std::string content;
};

// Stored AI reports made the way the application makes them: the runner
// asks a fake "claude" on the agents' PATH, whose answer is the report.
lumivore_core::Result<void> store_ai_reports(const fs::path& root, const std::string& session_key) {
  namespace analysis = lumivore_core::analysis;
  const fs::path bin = root / "bin";
  fs::create_directories(bin);
  // The agents' PATH comes from the login shell; this one names only bin.
  write_script(bin / "shell", "printf %s '" + bin.string() + "'\n");
  setenv("SHELL", (bin / "shell").c_str(), 1);
  // The runner looks for the tool when it is made; each report rewrites it.
  write_script(bin / "claude", "exit 1\n");

  lumivore_core::settings::Settings settings;
  settings.ai = lumivore_core::settings::AiChoice{"claude", "claude-demo-1", std::nullopt};
  auto runner = lumivore_core::engine::AiRunner::from_settings(settings);
  if (!runner) return lumivore_core::fail(std::move(runner).error().context("demo AI runner"));
  auto store = analysis::AnalysisStore::open(analysis::AnalysisStore::default_path());
  if (!store) return lumivore_core::fail(std::move(store).error().context("demo analyses"));

  const analysis::Date day = std::chrono::year{2026} / std::chrono::May / 11;
  const DemoReport reports[] = {
      {analysis::day_id(day),
       "## 今日概览\n\n上午用 Codex 整理了两个会话，下午用 Claude 修复了索引的增量扫描。\n\n"
       "- 主要项目：lumivore\n- 用时最长：索引写入\n"},
      {analysis::week_id(day),
       "## 本周回顾\n\n本周以 Codex 为主，Claude 和 Pi 各有少量会话。\n\n"
       "1. 周一集中处理扫描器\n2. 其余时间零散提问\n"},
      {analysis::session_id(session_key),
       "## 会话评审\n\n目标明确，工具调用集中在读取文件和运行测试；最后一次修改已验证。\n"},
  };
  for (const DemoReport& report : reports) {
    const nlohmann::json reply = {{"type", "result"},   {"subtype", "success"}, {"is_error", false},
                                  {"result", report.content},
                                  {"usage", {{"input_tokens", 1840}, {"output_tokens", 212}}},
                                  {"modelUsage", {{"claude-demo-1", nlohmann::json::object()}}}};
    // The PATH holds nothing but bin, so the tool uses shell built-ins only.
    std::string quoted = reply.dump();
    // Escapes each single quote for the single-quoted printf argument as '\'' and steps past the
    // four inserted characters, so it's becomes it'\''s.
    for (std::size_t at = 0; (at = quoted.find('\'', at)) != std::string::npos; at += 4) quoted.replace(at, 1, "'\\''");
    // The fake tool reads its whole standard input, including a last line without a newline,
    // before it prints the canned reply.
    write_script(bin / "claude",
                 "while IFS= read -r line || [ -n \"$line\" ]; do :; done\nprintf '%s' '" + quoted + "'\n");
    auto answered = runner->run("You write the report.", "Report on " + report.id);
    if (!answered) return lumivore_core::fail(std::move(answered).error().context("demo report " + report.id));
    // Both timestamps are the fixed last-reading time, so the stored reports do not depend on when
    // the demo was built.
    analysis::Analysis stored{report.id, kLastReadingMs,         answered->model, answered->input_tokens,
                              answered->output_tokens, kLastReadingMs, answered->text};
    if (auto put = store->put(stored); !put) return lumivore_core::fail(std::move(put).error());
  }
  return {};
}

}  // namespace

void use_demo_environment(const fs::path& root) {
  set("HOME", root / "home");
  set("XDG_CONFIG_HOME", root / "xdg/config");
  set("XDG_DATA_HOME", root / "xdg/data");
  set("XDG_CACHE_HOME", root / "xdg/cache");
  set("XDG_STATE_HOME", root / "xdg/state");
  set("LUMIVORE_DATA_DIR", root / "data");
  set("CLAUDE_CONFIG_DIR", root / "agents/claude");
  set("CODEX_HOME", root / "agents/codex");
  set("PI_CODING_AGENT_DIR", root / "agents/pi/agent");
  // Removes these variables, so only the values set above remain in the environment.
  for (const char* name : {"LUMIVORE_DB", "QW_DB", "QW_DATA_DIR", "LUMIVORE_HOME", "CLAUDE_HOME",
                           "PI_CODING_AGENT_SESSION_DIR", "LUMIVORE_PI", "QW_PI"}) {
    unsetenv(name);
  }
}

lumivore_core::Result<DemoData> build_demo_data(const fs::path& root, const fs::path& fixtures) {
  DemoData demo{root, root / "data"};
  use_demo_environment(root);
  std::error_code ec;
  // Several processes may want the folder at once (the screenshot tool's
  // test entries run side by side): one builds it while the others wait on
  // the lock beside it, then find its marker.
  fs::create_directories(root.parent_path(), ec);
  // The lock is taken before the marker check, so a waiting process sees the marker only after the
  // builder has written it and released the lock on return.
  auto lock = lumivore_core::scan::ScanLock::acquire(root, {});
  if (!lock) return lumivore_core::fail(std::move(lock).error().context("lock the demo folder"));
  if (fs::exists(root / kMarker)) return demo;

  // Removes anything left by an unfinished build before the directories are recreated.
  fs::remove_all(root, ec);
  for (const char* dir : {"home", "xdg/config", "xdg/data", "xdg/cache", "xdg/state", "data", "agents"}) {
    fs::create_directories(root / dir, ec);
    if (ec) return lumivore_core::fail("create " + (root / dir).string() + ": " + ec.message());
  }
  if (auto copied = copy_fixtures(fixtures, root / "agents"); !copied) return lumivore_core::fail(std::move(copied).error());

  // Opened only after use_demo_environment has run, so default_path sees the demo environment.
  auto scanner = lumivore_core::scan::Scanner::open(lumivore_core::index::default_path());
  if (!scanner) return lumivore_core::fail(std::move(scanner).error().context("open the demo index"));
  if (auto scanned = scanner->scan({}); !scanned) return lumivore_core::fail(std::move(scanned).error().context("scan the demo logs"));

  if (auto quota = record_quota_sample(); !quota) return lumivore_core::fail(std::move(quota).error());
  // Looked up after the scan, because its key names the session report.
  auto session = newest_session(*scanner);
  if (!session) return lumivore_core::fail(std::move(session).error());
  if (auto reports = store_ai_reports(root, *session); !reports) return lumivore_core::fail(std::move(reports).error());

  // Written last: a failure in any earlier step returns without a marker, so the next run removes
  // and rebuilds the folder.
  std::ofstream marker(root / kMarker);
  if (!marker) return lumivore_core::fail("write " + (root / kMarker).string());
  return demo;
}

}  // namespace lumivore::testing
