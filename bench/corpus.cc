// Writes a synthetic agent log corpus of a given size: three quarters
// Claude Code logs, laid out as Claude Code keeps them
// (<dir>/projects/<project>/<session>.jsonl, sub-agent runs in
// <session>/subagents/agent-<id>.jsonl), one quarter Codex rollouts as a
// CODEX_HOME keeps them (<dir>/codex/sessions/YYYY/MM/DD/rollout-*.jsonl).
// Both have the shapes of real logs: long sessions, hook and tool progress
// records, streamed responses written as several records sharing one message
// id and usage, tool calls with large results copied again under
// "toolUseResult", sub-agents, images, compactions and titles; Codex's
// reasoning items, function calls and their outputs, token_count events
// (often written twice) with rate limits.
//
// The output depends only on the size and the seed: the generator has its
// own random number generator and clock, so two runs give the same bytes.
//
//   lumivore-corpus <out dir> <size in MB> [seed]
#include <fcntl.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// splitmix64: small, fast and the same everywhere (the standard library's
// distributions are not).
class Rng {
 public:
  // Any seed, 0 included, is valid: the state is advanced before it is mixed.
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  // Each call adds a fixed increment to the state and mixes the sum, so the sequence depends only
  // on the seed.
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n = 0 yields 0 instead of a division by zero.
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
  // Inclusive on both ends: range(6, 30) draws below(25) and gives 6 to 30.
  std::int64_t range(std::int64_t lo, std::int64_t hi) { return lo + static_cast<std::int64_t>(below(hi - lo + 1)); }
  // The high bits of next() scaled into [0, 1); it never returns 1, so chance(1.0) is always true
  // and chance(0.0) never.
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  bool chance(double p) { return unit() < p; }
  // Log-uniform between lo and hi: many small values, a few large ones.
  std::int64_t log_range(double lo, double hi) {
    // With u in [0, 1) the result runs from lo up to just below hi, then truncates. For 8,000 and
    // 12,000,000, u = 0.5 gives √(8,000·12,000,000) ≈ 309,838, so half the draws fall below that.
    return static_cast<std::int64_t>(lo * std::pow(hi / lo, unit()));
  }
  template <class T>
  const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }

 private:
  std::uint64_t s_;
};

// Word pool for every generated text; the non-ASCII words put multi-byte UTF-8 into the output.
const std::vector<std::string_view> kWords = {
    "the", "session", "transcript", "render", "module", "function", "value", "error", "test", "index", "query",
    "parse", "line", "file", "config", "update", "handler", "stream", "buffer", "cache", "token", "model", "agent",
    "request", "response", "result", "schema", "migration", "table", "column", "row", "batch", "writer", "reader",
    "path", "directory", "option", "default", "return", "struct", "class", "method", "field", "state", "event",
    "and", "of", "to", "in", "for", "with", "from", "when", "then", "that", "this", "is", "not", "we", "it",
    "should", "must", "can", "will", "new", "old", "first", "last", "each", "every", "only", "also", "now",
    "check", "fix", "add", "remove", "move", "rename", "split", "merge", "read", "write", "open", "close",
    "LiveView", "GenServer", "Repo", "Ecto", "pipeline", "worker", "supervisor", "socket", "assign", "mount",
    "sqlite", "zstd", "simdjson", "thread", "pool", "mutex", "channel", "flush", "commit", "rollback",
    "会话", "索引", "解析", "文件", "测试", "错误", "模型", "工具",
};

const std::vector<std::string_view> kTools = {"Bash", "Read", "Edit", "Grep", "Glob", "Write", "TodoWrite",
                                              "WebFetch", "Task"};
const std::vector<std::string_view> kModels = {"claude-opus-4-6", "claude-sonnet-4-5-20250929",
                                               "claude-haiku-4-5-20251001"};
const std::vector<std::string_view> kHooks = {"SessionStart:startup", "PreToolUse:Bash", "PostToolUse:Edit",
                                              "Stop", "UserPromptSubmit"};
const std::vector<std::string_view> kProjects = {
    "spotter", "lumen", "orchard", "quarry", "beacon", "harbor", "tundra", "meadow", "cinder", "atlas",
    "juniper", "mosaic", "pebble", "saffron", "vortex", "willow", "zephyr", "ember", "falcon", "glacier",
    "hollow", "iris", "kestrel", "lagoon", "marble", "nimbus", "onyx", "prairie", "quill", "raven"};

// Escapes quote, backslash, newline and tab; every other byte, UTF-8 included, is copied
// unchanged.
void escape_into(std::string& out, std::string_view s) {
  for (const char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
}

std::string q(std::string_view s) {
  std::string out = "\"";
  escape_into(out, s);
  out += '"';
  return out;
}

// Milliseconds since the epoch as a UTC timestamp with milliseconds, e.g. a time of day of
// 3,723,004 ms prints 01:02:03.004. Days are counted in 400-year eras from a year that starts in
// March, so m <= 2 adds one to the year.
std::string rfc3339(std::int64_t ms) {
  std::int64_t days = ms / 86'400'000;
  std::int64_t rem = ms % 86'400'000;
  // civil_from_days (H. Hinnant).
  days += 719468;
  const std::int64_t era = days / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04" PRId64 "-%02" PRId64 "-%02" PRId64 "T%02" PRId64 ":%02" PRId64 ":%02" PRId64
                                 ".%03" PRId64 "Z",
                y, m, d, rem / 3'600'000, rem / 60'000 % 60, rem / 1000 % 60, rem % 1000);
  return buf;
}

class Text {
 public:
  // Keeps a reference to the generator's Rng, so all text draws from one stream and the order of
  // calls fixes the bytes.
  explicit Text(Rng& rng) : rng_(rng) {}

  // Words are separated by a space or, 8% of the time, by ". "; n of 0 or less gives an empty
  // string.
  std::string words(std::int64_t n) {
    std::string out;
    for (std::int64_t i = 0; i < n; ++i) {
      if (i) out += (rng_.chance(0.08) ? ". " : " ");
      out += rng_.pick(kWords);
    }
    return out;
  }
  // Appends sentences of 6 to 30 words until the length reaches approx_bytes, so it may overshoot
  // by one sentence; 30% of sentences end a paragraph.
  std::string prose(std::int64_t approx_bytes) {
    std::string out;
    while (static_cast<std::int64_t>(out.size()) < approx_bytes) {
      out += words(rng_.range(6, 30));
      out += rng_.chance(0.3) ? ".\n\n" : ". ";
    }
    return out;
  }
  // Numbered source lines, as the Read tool returns them.
  std::string listing(std::int64_t approx_bytes) {
    std::string out;
    char num[24];
    // Lines count from 1, the number right-aligned in six columns with a fixed separator, then 0,
    // 2, 4 or 6 spaces of indent; 15% of lines have no words.
    for (int line = 1; static_cast<std::int64_t>(out.size()) < approx_bytes; ++line) {
      std::snprintf(num, sizeof num, "%6d\xe2\x86\x92", line);
      out += num;
      out.append(static_cast<std::size_t>(rng_.below(4) * 2), ' ');
      out += rng_.chance(0.15) ? "" : words(rng_.range(2, 10));
      out += '\n';
    }
    return out;
  }
  std::string hex(int n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < n; ++i) out += kHex[rng_.below(16)];
    return out;
  }
  // 36 characters in 8-4-4-4-12 groups, every digit random.
  std::string uuid() { return hex(8) + "-" + hex(4) + "-" + hex(4) + "-" + hex(4) + "-" + hex(12); }
  std::string base62(int n) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (int i = 0; i < n; ++i) out += kChars[rng_.below(62)];
    return out;
  }
  // Reserved up front, as an image blob can be 400,000 characters.
  std::string base64(std::int64_t n) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) out += kChars[rng_.below(64)];
    return out;
  }

 private:
  Rng& rng_;
};

// One log being written: the fields every record repeats and the chain of
// parent ids.
struct Log {
  std::string session_id;
  std::string cwd;
  std::string branch;
  std::string agent_id;  // set for sub-agent logs
  bool sidechain = false;
  // Empty until the log's first chained record, so that record is written with a null parent.
  std::string parent_uuid;
  // Time of the log's latest record in milliseconds; each record advances it.
  std::int64_t clock = 0;
  // The whole file's text, held until write puts it on disk.
  std::string out;
};

class Generator {
 public:
  // `rng_` is declared before `text_`, so it is built first and `text_` binds to a constructed
  // generator.
  Generator(fs::path root, std::uint64_t target, std::uint64_t seed)
      : root_(std::move(root)), target_(target), rng_(seed), text_(rng_) {}

  int run() {
    std::int64_t clock = 1'760'000'000'000;  // October 2025
    // The Claude share: for 100,000,000 bytes it is 100,000,000 − 25,000,000 = 75,000,000.
    const std::uint64_t claude_target = target_ - target_ / 4;
    while (written_ < claude_target) {
      // Sessions start 1 minute to 10 hours apart; each returns its last record's time, so the
      // next begins after it ends.
      clock += rng_.range(60'000, 36'000'000);
      clock = session(clock, claude_target);
    }
    // The Codex rollouts restart from the same clock, so both kinds span the same period.
    clock = 1'760'000'000'000;
    // written_ grows only when a file is written, so the last session of each kind can pass its
    // target.
    while (written_ < target_) {
      clock += rng_.range(60'000, 36'000'000);
      clock = codex_session(clock);
    }
    std::fprintf(stderr, "%" PRIu64 " files, %" PRIu64 " lines, %" PRIu64 " bytes\n", files_, lines_, written_);
    return 0;
  }

 private:
  // Opens a record with the fields every record repeats and leaves it open; the caller appends its
  // own fields and tail closes it.
  std::string head(Log& log, std::string_view type) {
    std::string r = "{\"parentUuid\":";
    r += log.parent_uuid.empty() ? "null" : q(log.parent_uuid);
    r += ",\"isSidechain\":";
    r += log.sidechain ? "true" : "false";
    r += ",\"userType\":\"external\",\"cwd\":" + q(log.cwd) + ",\"sessionId\":" + q(log.session_id) +
         ",\"version\":\"2.1.39\",\"gitBranch\":" + q(log.branch);
    if (!log.agent_id.empty()) r += ",\"agentId\":" + q(log.agent_id);
    r += ",\"type\":";
    r += q(type);
    return r;
  }

  // Closes a record with its uuid and time and appends it to the log.
  void tail(Log& log, std::string r, std::int64_t step_lo = 50, std::int64_t step_hi = 4000) {
    // The clock advances first, then the new uuid becomes the parent of the next record, so a
    // log's records form one chain.
    log.clock += rng_.range(step_lo, step_hi);
    const std::string id = text_.uuid();
    r += ",\"uuid\":" + q(id) + ",\"timestamp\":" + q(rfc3339(log.clock)) + "}\n";
    log.parent_uuid = id;
    log.out += r;
    ++lines_;
  }

  void hook_progress(Log& log, std::string_view hook) {
    std::string r = head(log, "progress");
    // hookEvent is the text before ':', e.g. "PreToolUse" from "PreToolUse:Bash"; "Stop" has no
    // colon, so find returns npos and substr keeps the whole name.
    r += ",\"data\":{\"type\":\"hook_progress\",\"hookEvent\":" + q(hook.substr(0, hook.find(':'))) +
         ",\"hookName\":" + q(hook) + ",\"command\":" + q("${CLAUDE_PLUGIN_ROOT}/scripts/" + text_.hex(6) + ".sh") +
         "},\"parentToolUseID\":" + q(text_.uuid()) + ",\"toolUseID\":" + q(text_.uuid());
    tail(log, std::move(r), 1, 20);
  }

  void user_prompt(Log& log) {
    std::string content;
    // The draws are in turn: 10% a slash command, then 3% of the rest (2.7% overall) an image,
    // otherwise prose.
    if (rng_.chance(0.1)) {
      content = q("<command-name>/" + std::string(rng_.pick(kWords)) + "</command-name>\n<command-args>" +
                  text_.words(2) + "</command-args>");
    } else if (rng_.chance(0.03)) {
      // A pasted screenshot: a large base64 blob inside the record.
      content = "[{\"type\":\"image\",\"source\":{\"type\":\"base64\",\"media_type\":\"image/png\",\"data\":\"" +
                text_.base64(rng_.log_range(20'000, 400'000)) + "\"}},{\"type\":\"text\",\"text\":" +
                q(text_.prose(rng_.log_range(40, 600))) + "}]";
    } else {
      content = q(text_.prose(rng_.log_range(30, 3000)));
    }
    std::string r = head(log, "user");
    r += ",\"message\":{\"role\":\"user\",\"content\":" + content + "}";
    // Only main-chain prompts carry the permission mode.
    if (!log.sidechain) r += ",\"permissionMode\":\"bypassPermissions\"";
    tail(log, std::move(r), 5'000, 120'000);
  }

  // One model response, streamed as one record per content block, each with
  // the same message id, request id and usage.
  struct Response {
    std::string model;
    std::string msg_id;
    std::string req_id;
    std::string usage;
  };

  Response response(const std::string& model) {
    Response resp{model, "msg_01" + text_.base62(22), "req_011C" + text_.base62(20), ""};
    // 30% of responses write a 5-minute cache and 10% a 1-hour one; the creation total is their
    // sum.
    const std::int64_t c5 = rng_.chance(0.3) ? rng_.log_range(100, 40'000) : 0;
    const std::int64_t c1 = rng_.chance(0.1) ? rng_.log_range(100, 20'000) : 0;
    char usage[512];
    std::snprintf(usage, sizeof usage,
                  "{\"input_tokens\":%" PRId64 ",\"cache_creation_input_tokens\":%" PRId64
                  ",\"cache_read_input_tokens\":%" PRId64
                  ",\"cache_creation\":{\"ephemeral_5m_input_tokens\":%" PRId64
                  ",\"ephemeral_1h_input_tokens\":%" PRId64 "},\"output_tokens\":%" PRId64
                  ",\"service_tier\":\"standard\",\"inference_geo\":\"global\"}",
                  rng_.range(1, 12), c5 + c1, rng_.log_range(5'000, 180'000), c5, c1, rng_.log_range(1, 4'000));
    resp.usage = usage;
    return resp;
  }

  // Every block of one step repeats the same ids and usage, so they share one message id.
  void assistant_block(Log& log, const Response& resp, const std::string& block) {
    std::string r = head(log, "assistant");
    // "type" comes last in real assistant records; the head put it in front,
    // which is as valid and keeps one writer.
    r += ",\"message\":{\"model\":" + q(resp.model) + ",\"id\":" + q(resp.msg_id) +
         ",\"type\":\"message\",\"role\":\"assistant\",\"content\":[" + block +
         "],\"stop_reason\":null,\"stop_sequence\":null,\"usage\":" + resp.usage + "},\"requestId\":" +
         q(resp.req_id);
    tail(log, std::move(r), 100, 8'000);
  }

  std::string tool_input(std::string_view tool) {
    if (tool == "Bash") return "{\"command\":" + q("mix test " + text_.words(2)) + ",\"description\":" + q(text_.words(4)) + "}";
    if (tool == "Read" || tool == "Write" || tool == "Edit") {
      std::string in = "{\"file_path\":" + q("/home/USER/projects/" + std::string(rng_.pick(kProjects)) + "/lib/" +
                                            text_.hex(6) + ".ex");
      // Edit carries an old and a new listing; Write carries a whole file's content.
      if (tool == "Edit") in += ",\"old_string\":" + q(text_.listing(rng_.log_range(50, 2000))) +
                                ",\"new_string\":" + q(text_.listing(rng_.log_range(50, 2000)));
      if (tool == "Write") in += ",\"content\":" + q(text_.listing(rng_.log_range(200, 20'000)));
      return in + "}";
    }
    if (tool == "Grep" || tool == "Glob") return "{\"pattern\":" + q(text_.words(2)) + ",\"path\":\"lib\"}";
    if (tool == "Task") return "{\"description\":" + q(text_.words(3)) + ",\"prompt\":" + q(text_.prose(800)) +
                               ",\"subagent_type\":\"Explore\"}";
    return "{\"query\":" + q(text_.words(5)) + "}";
  }

  std::string tool_output(std::string_view tool) {
    // Mostly small, now and then very large (a whole file, a test run).
    const std::int64_t size = rng_.chance(0.05) ? rng_.log_range(10'000, 120'000) : rng_.log_range(60, 6'000);
    return tool == "Read" ? text_.listing(size) : text_.prose(size);
  }

  void tool_result(Log& log, const std::string& tool_id, std::string_view tool, const std::string& output,
                   const std::string& assistant_uuid) {
    // 4% of tool results are marked as errors.
    const bool error = rng_.chance(0.04);
    std::string r = head(log, "user");
    r += ",\"message\":{\"role\":\"user\",\"content\":[{\"tool_use_id\":" + q(tool_id) +
         ",\"type\":\"tool_result\",\"content\":" + q(output) + ",\"is_error\":" + (error ? "true" : "false") +
         "}]},\"toolUseResult\":";
    // The output is written twice: once in the tool_result content and again under toolUseResult.
    if (tool == "Bash") {
      r += "{\"stdout\":" + q(output) + ",\"stderr\":\"\",\"interrupted\":false,\"isImage\":false}";
    } else {
      r += "{\"type\":\"text\",\"file\":{\"content\":" + q(output) + "}}";
    }
    // Points the result at the record holding its tool call.
    r += ",\"sourceToolAssistantUUID\":" + q(assistant_uuid);
    tail(log, std::move(r), 100, 30'000);
  }

  void system(Log& log, std::string_view subtype, std::string extra) {
    std::string r = head(log, "system");
    r += ",\"subtype\":" + q(subtype) + extra;
    tail(log, std::move(r), 1, 100);
  }

  // One turn: a prompt and the agent's steps until it stops.
  void turn(Log& log, const std::string& model, bool allow_subagents, std::vector<Log>* subagents) {
    // Sub-agent logs get no hook records.
    if (!log.sidechain) hook_progress(log, "UserPromptSubmit");
    user_prompt(log);
    // log_range(1, 40) never reaches 40, so a turn has 1 to 39 steps.
    const std::int64_t steps = rng_.log_range(1, 40);
    for (std::int64_t s = 0; s < steps; ++s) {
      const Response resp = response(model);
      // Thinking (30%) and text (50%) are drawn independently, so a step may write neither before
      // its tool call.
      if (rng_.chance(0.3)) {
        assistant_block(log, resp, "{\"type\":\"thinking\",\"thinking\":" + q(text_.prose(rng_.log_range(50, 3000))) +
                                       ",\"signature\":\"" + text_.base64(rng_.range(200, 800)) + "\"}");
      }
      if (rng_.chance(0.5)) {
        assistant_block(log, resp, "{\"type\":\"text\",\"text\":" + q(text_.prose(rng_.log_range(20, 4000))) + "}");
      }
      // The last step writes no tool call, so the turn ends on thinking, text or nothing.
      if (s + 1 == steps) break;
      const std::string_view tool = rng_.pick(kTools);
      // Task is skipped when sub-agents are not allowed or six exist; the short-circuit keeps a
      // null `subagents` from being read. `continue` drops this step's tool call, hooks and
      // result.
      if (tool == "Task" && (!allow_subagents || subagents->size() >= 6)) continue;
      const std::string tool_id = "toolu_01" + text_.base62(22);
      assistant_block(log, resp, "{\"type\":\"tool_use\",\"id\":" + q(tool_id) + ",\"name\":" + q(tool) +
                                     ",\"input\":" + tool_input(tool) + ",\"caller\":{\"type\":\"direct\"}}");
      // Captured right after the tool_use record, before the hook records below move the chain on.
      const std::string assistant_uuid = log.parent_uuid;
      // Hooks run around every tool call and each leaves a record.
      if (!log.sidechain) {
        for (std::int64_t i = rng_.range(1, 4); i > 0; --i) hook_progress(log, "PreToolUse:Bash");
      }
      if (tool == "Task") {
        // The sub-agent's records are generated here, drawing from the same stream, before the
        // parent's progress records.
        subagents->push_back(subagent(log));
        for (int i = 0; i < 3; ++i) {
          std::string r = head(log, "progress");
          r += ",\"data\":{\"message\":{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"text\",\"text\":" +
               q(text_.prose(rng_.log_range(100, 3000))) + "}]}},\"type\":\"agent_progress\",\"agentId\":" +
               q(subagents->back().agent_id) + "},\"toolUseID\":" + q(tool_id);
          tail(log, std::move(r));
        }
      } else if (tool == "Bash") {
        // Bash calls get 0 to 6 progress records, 0.5 to 3 s apart.
        for (std::int64_t i = rng_.range(0, 6); i > 0; --i) {
          std::string r = head(log, "progress");
          r += ",\"data\":{\"type\":\"bash_progress\",\"output\":" + q(text_.prose(rng_.log_range(40, 1500))) +
               ",\"elapsedTimeSeconds\":" + std::to_string(rng_.range(1, 90)) + "},\"toolUseID\":" + q(tool_id);
          tail(log, std::move(r), 500, 3000);
        }
      }
      if (!log.sidechain) {
        for (std::int64_t i = rng_.range(1, 4); i > 0; --i) hook_progress(log, "PostToolUse:Edit");
      }
      tool_result(log, tool_id, tool, tool_output(tool), assistant_uuid);
    }
    // Main-chain turns end with a stop-hook summary and a duration record.
    if (!log.sidechain) {
      system(log, "stop_hook_summary", ",\"hookCount\":2,\"hookErrors\":[],\"preventedContinuation\":false");
      system(log, "turn_duration", ",\"durationMs\":" + std::to_string(rng_.range(2'000, 900'000)));
    }
  }

  // A sub-agent run started by a Task call of `parent`; written when the
  // parent's session is.
  Log subagent(const Log& parent) {
    Log log;
    log.session_id = parent.session_id;
    log.cwd = parent.cwd;
    log.branch = parent.branch;
    log.agent_id = "a" + text_.hex(6);
    log.sidechain = true;
    // The sub-agent starts at the parent's current time; the parent's clock is not moved by its
    // run.
    log.clock = parent.clock;
    const std::int64_t turns = rng_.range(1, 3);
    // Sub-agents always use the third model, run one to three turns and never start sub-agents of
    // their own.
    for (std::int64_t t = 0; t < turns; ++t) turn(log, std::string(kModels[2]), false, nullptr);
    return log;
  }

  std::int64_t session(std::int64_t clock, std::uint64_t target) {
    Log log;
    log.session_id = text_.uuid();
    const std::string_view project = rng_.pick(kProjects);
    log.cwd = "/home/USER/projects/" + std::string(project);
    // 20% of sessions are on a detached HEAD, the rest on a word-and-hex branch.
    log.branch = rng_.chance(0.2) ? "HEAD" : std::string(rng_.pick(kWords)) + "-" + text_.hex(3);
    log.clock = clock;
    const std::string model(rng_.pick(kModels));
    // Per-session size budget in bytes, log-uniform from 8,000 to 12,000,000.
    const auto budget = static_cast<std::uint64_t>(rng_.log_range(8'000, 12'000'000));
    std::vector<Log> subagents;

    // The two snapshot lines bypass head and tail: they have no uuid and leave the chain empty, so
    // the first hook record still has a null parent.
    for (int i = 0; i < 2; ++i) {
      std::string r = "{\"type\":\"file-history-snapshot\",\"messageId\":" + q(text_.uuid()) +
                      ",\"snapshot\":{\"trackedFileBackups\":{},\"timestamp\":" + q(rfc3339(log.clock)) +
                      "},\"isSnapshotUpdate\":false}\n";
      log.out += r;
      ++lines_;
    }
    for (int i = 0; i < 4; ++i) hook_progress(log, "SessionStart:startup");
    // Checked before each turn, so the last turn can carry the session past its budget and the
    // corpus past its target.
    while (log.out.size() < budget && written_ + log.out.size() < target) {
      turn(log, model, true, &subagents);
      // After 4% of turns, a compaction boundary and a 6,000-byte summary prompt follow.
      if (rng_.chance(0.04)) {
        system(log, "compact_boundary", ",\"content\":\"Conversation compacted\",\"compactMetadata\":{\"trigger\":\"auto\"}");
        std::string r = head(log, "user");
        r += ",\"message\":{\"role\":\"user\",\"content\":" + q(text_.prose(6000)) + "},\"isCompactSummary\":true";
        tail(log, std::move(r));
      }
    }
    if (rng_.chance(0.5)) {
      // leafUuid points at the last chained record.
      log.out += "{\"type\":\"summary\",\"summary\":" + q(text_.words(6)) + ",\"leafUuid\":" + q(log.parent_uuid) + "}\n";
      ++lines_;
    }
    if (rng_.chance(0.3)) {
      log.out += "{\"type\":\"ai-title\",\"aiTitle\":" + q(text_.words(5)) + ",\"sessionId\":" + q(log.session_id) + "}\n";
      ++lines_;
    }
    if (rng_.chance(0.1)) {
      log.out += "{\"type\":\"custom-title\",\"customTitle\":" + q(text_.words(3)) + ",\"sessionId\":" +
                 q(log.session_id) + "}\n";
      ++lines_;
    }
    // The project directory name is the cwd with each slash turned into a dash.
    const fs::path dir = root_ / "projects" / ("-home-USER-projects-" + std::string(project));
    write(dir / (log.session_id + ".jsonl"), log);
    for (const Log& sub : subagents) {
      // Sub-agent files go in a directory named after the session id, beside its log.
      write(dir / log.session_id / "subagents" / ("agent-" + sub.agent_id + ".jsonl"), sub);
    }
    return log.clock;
  }

  // --- Codex rollouts ---

  // One Codex record: the time, the type and the payload's members.
  void codex_line(Log& log, std::string_view type, const std::string& payload, std::int64_t step_lo = 5,
                  std::int64_t step_hi = 2'000) {
    // Codex records are 5 to 2,000 ms apart unless the caller asks otherwise.
    log.clock += rng_.range(step_lo, step_hi);
    log.out += "{\"timestamp\":" + q(rfc3339(log.clock)) + ",\"type\":" + q(type) + ",\"payload\":{" + payload + "}}\n";
    ++lines_;
  }

  void codex_event(Log& log, std::string_view type, const std::string& rest) {
    // The event's type goes first, so `rest` must begin with a comma.
    codex_line(log, "event_msg", "\"type\":" + q(type) + rest);
  }

  struct CodexTotals {
    std::int64_t input = 0, cached = 0, output = 0, reasoning = 0;
  };

  std::string codex_usage(std::int64_t input, std::int64_t cached, std::int64_t output, std::int64_t reasoning) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"input_tokens\":%" PRId64 ",\"cached_input_tokens\":%" PRId64 ",\"output_tokens\":%" PRId64
                  ",\"reasoning_output_tokens\":%" PRId64 ",\"total_tokens\":%" PRId64 "}",
                  input, cached, output, reasoning, input + output);
    return buf;
  }

  void codex_token_count(Log& log, CodexTotals& totals, std::int64_t start_ms) {
    const std::int64_t input = rng_.log_range(3'000, 200'000);
    // Up to 95% of the input is cached and up to 80% of the output is reasoning.
    const std::int64_t cached = input * rng_.range(0, 95) / 100;
    const std::int64_t output = rng_.log_range(20, 6'000);
    const std::int64_t reasoning = output * rng_.range(0, 80) / 100;
    // The totals accumulate over the session: total_token_usage is cumulative, last_token_usage
    // this call's alone.
    totals.input += input;
    totals.cached += cached;
    totals.output += output;
    totals.reasoning += reasoning;
    std::string rest = ",\"info\":{\"total_token_usage\":" +
                       codex_usage(totals.input, totals.cached, totals.output, totals.reasoning) +
                       ",\"last_token_usage\":" + codex_usage(input, cached, output, reasoning) +
                       ",\"model_context_window\":258400},\"rate_limits\":";
    if (rng_.chance(0.7)) {
      char limits[384];
      std::snprintf(limits, sizeof limits,
                    "{\"primary\":{\"used_percent\":%" PRId64 ".0,\"window_minutes\":300,\"resets_at\":%" PRId64
                    "},\"secondary\":{\"used_percent\":%" PRId64 ".0,\"window_minutes\":10080,\"resets_at\":%" PRId64
                    "},\"plan_type\":\"plus\"}",
                    rng_.range(0, 100), (start_ms + 18'000'000) / 1000, rng_.range(0, 100),
                    (start_ms + 604'800'000) / 1000);
      rest += limits;
    } else {
      rest += "null";
    }
    codex_event(log, "token_count", rest);
    // Codex often writes the same event twice in a row.
    if (rng_.chance(0.4)) {
      // Searching back from size − 2 skips the last record's own newline and finds the one before
      // it, so +1 is where that record starts; with a single line rfind returns npos, npos + 1
      // wraps to 0 and the whole buffer is copied. The copy keeps its timestamp.
      log.out += log.out.substr(log.out.rfind('\n', log.out.size() - 2) + 1);
      ++lines_;
    }
  }

  void codex_message(Log& log, std::string_view role, const std::string& text) {
    // Assistant text is output_text; user and developer text is input_text.
    const std::string_view kind = role == "assistant" ? "output_text" : "input_text";
    codex_line(log, "response_item",
               "\"type\":\"message\",\"role\":" + q(role) + ",\"content\":[{\"type\":" + q(kind) +
                   ",\"text\":" + q(text) + "}]");
  }

  void codex_turn(Log& log, const std::string& model, CodexTotals& totals) {
    const std::string turn_id = text_.uuid();
    codex_event(log, "task_started", ",\"turn_id\":" + q(turn_id) + ",\"model_context_window\":258400");
    codex_line(log, "turn_context",
               "\"turn_id\":" + q(turn_id) + ",\"cwd\":" + q(log.cwd) +
                   ",\"approval_policy\":\"on-request\",\"sandbox_policy\":{\"type\":\"workspace-write\"},\"model\":" +
                   q(model) + ",\"effort\":" + q(rng_.chance(0.5) ? "medium" : "high") + ",\"summary\":\"auto\"");
    const std::string prompt = text_.prose(rng_.log_range(30, 3000));
    codex_message(log, "user", prompt);
    codex_event(log, "user_message", ",\"message\":" + q(prompt) + ",\"images\":[]");
    // Taken after the prompt; every token count of the turn computes its reset times from it.
    const std::int64_t start = log.clock;
    // 1 to 29 steps, each opening with a reasoning item; the last stops there.
    const std::int64_t steps = rng_.log_range(1, 30);
    for (std::int64_t s = 0; s < steps; ++s) {
      codex_line(log, "response_item",
                 "\"type\":\"reasoning\",\"summary\":[{\"type\":\"summary_text\",\"text\":" +
                     q(text_.words(rng_.range(5, 40))) + "}],\"content\":null,\"encrypted_content\":" +
                     q(text_.base64(rng_.range(400, 4000))),
                 500, 20'000);
      if (s + 1 == steps) break;
      const std::string call_id = "call_" + text_.base62(24);
      // 20% of calls are apply_patch edits, the rest exec_command runs.
      const bool patch = rng_.chance(0.2);
      if (patch) {
        codex_line(log, "response_item",
                   "\"type\":\"custom_tool_call\",\"status\":\"completed\",\"call_id\":" + q(call_id) +
                       ",\"name\":\"apply_patch\",\"input\":" +
                       q("*** Begin Patch\n*** Update File: lib/" + text_.hex(6) + ".ex\n@@\n" +
                         text_.listing(rng_.log_range(100, 4000)) + "*** End Patch"));
      } else {
        codex_line(log, "response_item",
                   "\"type\":\"function_call\",\"name\":\"exec_command\",\"arguments\":" +
                       q("{\"cmd\": \"rg " + text_.words(2) + "\", \"workdir\": \"" + log.cwd +
                         "\", \"yield_time_ms\": 1000}") +
                       ",\"call_id\":" + q(call_id));
      }
      // A token count sits between each call and its output.
      codex_token_count(log, totals, start);
      // Patch output is drawn as an Edit's (prose), command output as a Bash run's.
      const std::string output = tool_output(patch ? "Edit" : "Bash");
      codex_line(log, "response_item",
                 std::string("\"type\":") + (patch ? "\"custom_tool_call_output\"" : "\"function_call_output\"") +
                     ",\"call_id\":" + q(call_id) + ",\"output\":" +
                     q("Chunk ID: " + text_.hex(6) + "\nWall time: 0.4 seconds\nOutput:\n" + output),
                 100, 30'000);
    }
    const std::string answer = text_.prose(rng_.log_range(20, 4000));
    codex_event(log, "agent_message", ",\"message\":" + q(answer));
    codex_message(log, "assistant", answer);
    // A final token count follows the answer, before the turn completes.
    codex_token_count(log, totals, start);
    codex_event(log, "task_complete", ",\"turn_id\":" + q(turn_id) + ",\"last_agent_message\":" + q(answer));
  }

  std::int64_t codex_session(std::int64_t clock) {
    Log log;
    log.session_id = text_.uuid();
    log.cwd = "/home/USER/projects/" + std::string(rng_.pick(kProjects));
    log.clock = clock;
    const std::string model = rng_.chance(0.6) ? "gpt-5.2-codex" : "gpt-5.1";
    const std::string started = rfc3339(clock);
    codex_line(log, "session_meta",
               "\"id\":" + q(log.session_id) + ",\"timestamp\":" + q(started) + ",\"cwd\":" + q(log.cwd) +
                   ",\"originator\":\"codex_cli_rs\",\"cli_version\":\"0.77.0\",\"source\":\"cli\","
                   "\"model_provider\":\"openai\",\"git\":{\"branch\":\"main\"}");
    codex_message(log, "developer", "<permissions instructions>\n" + text_.prose(1500));
    codex_message(log, "user", "<environment_context>\n  <cwd>" + log.cwd + "</cwd>\n</environment_context>");
    CodexTotals totals;
    // Per-rollout size budget, log-uniform from 8,000 to 6,000,000 bytes.
    const auto budget = static_cast<std::uint64_t>(rng_.log_range(8'000, 6'000'000));
    while (log.out.size() < budget && written_ + log.out.size() < target_) codex_turn(log, model, totals);

    // rollout-2025-10-09T12-30-05-<id>.jsonl under sessions/YYYY/MM/DD.
    std::string stamp = started.substr(0, 19);
    // From index 11, the time part, colons become dashes: "12:30:05" gives "12-30-05"; the date
    // part already uses dashes.
    for (std::size_t i = 11; i < stamp.size(); ++i) {
      if (stamp[i] == ':') stamp[i] = '-';
    }
    // Year, month and day are cut from the start timestamp, so the folder is the session's first
    // day.
    const fs::path dir = root_ / "codex" / "sessions" / started.substr(0, 4) / started.substr(5, 2) /
                         started.substr(8, 2);
    write(dir / ("rollout-" + stamp + "-" + log.session_id + ".jsonl"), log);
    return log.clock;
  }

  void write(const fs::path& path, const Log& log) {
    fs::create_directories(path.parent_path());
    // Binary and truncating, so the file holds exactly `out`.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(log.out.data(), static_cast<std::streamsize>(log.out.size()));
    out.close();
    // The file's time is that of its last record, as if the agent had just
    // written it.
    const struct timespec times[2] = {{log.clock / 1000, (log.clock % 1000) * 1'000'000},
                                      {log.clock / 1000, (log.clock % 1000) * 1'000'000}};
    // Access and modification times both become the last record's time, e.g. 1,234 ms gives 1 s
    // and 234,000,000 ns.
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    // Counted only after the file is written, which is why the run loops can overshoot.
    written_ += log.out.size();
    ++files_;
  }

  fs::path root_;
  std::uint64_t target_;
  Rng rng_;
  Text text_;
  // Bytes written over all files; both loops in run compare it with their targets.
  std::uint64_t written_ = 0;
  std::uint64_t files_ = 0;
  std::uint64_t lines_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // Fewer than two arguments prints the usage and exits with 2.
  if (argc < 3) {
    std::fprintf(stderr, "usage: lumivore-corpus <out dir> <size in MB> [seed]\n");
    return 2;
  }
  const fs::path out = argv[1];
  // Decimal megabytes; text that is not a number reads as 0, and a size of 0 writes no file.
  const std::uint64_t mb = std::strtoull(argv[2], nullptr, 10);
  // Without a third argument the seed is 1.
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  // Only a `projects` folder counts as an existing corpus; any other content of the directory is
  // left as is.
  if (fs::exists(out / "projects")) {
    std::fprintf(stderr, "lumivore-corpus: %s already holds a corpus\n", out.c_str());
    return 2;
  }
  return Generator(out, mb * 1'000'000, seed).run();
}
