#include "engine/engines.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/ai_scratch.h"
#include "engine/call.h"
#include "model/settings.h"
#include "base/sqlite.h"
#include "testing/fake_agents.h"

namespace lumivore_core::engine {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kKey = "sk-ant-api03-" + std::string(30, 'k');
const std::string kRedacted = "‹redacted:anthropic-key›";

std::string shown(const Result<Reply>& r) {
  if (!r) return "error: " + r.error().to_string();
  return r->text + " | " + r->model + " | " + std::to_string(r->input_tokens) + " | " +
         std::to_string(r->output_tokens);
}

class EnginesTest : public testing::FakeAgentTest {
 protected:
  Result<Reply> run(const Engine& engine, std::string_view model = "m-1",
                    const std::optional<std::string>& effort = std::nullopt, std::string_view system = "SYS",
                    std::string_view prompt = "PROMPT") {
    agents_.install_recording(std::string(engine.agent().id()));
    return engine.run(model, effort, system, prompt);
  }
};

// The exact argument vector and standard input of every engine, with and
// without an effort; the prompt always reaches the tool redacted.
TEST_F(EnginesTest, ArgumentsAndInput) {
  struct Case {
    std::string name;
    EngineHandle engine;
    std::string model;
    std::optional<std::string> effort;
    std::vector<std::string> args;  // "{prompt-file}" stands for Grok's file
    std::string stdin_text;
  };
  const std::string system = "Say \"hi\"\nnow";
  const std::string joined = system + "\n\nask " + kRedacted;
  const Case cases[] = {
      {"claude", std::make_shared<ClaudeCode>(), "opus", std::nullopt,
       {"-p", "--output-format", "json", "--model", "opus", "--no-session-persistence", "--tools", "",
        "--system-prompt", system},
       "ask " + kRedacted},
      {"claude with effort", std::make_shared<ClaudeCode>(), "opus", "high",
       {"-p", "--output-format", "json", "--model", "opus", "--no-session-persistence", "--tools", "", "--effort",
        "high", "--system-prompt", system},
       "ask " + kRedacted},
      {"codex", std::make_shared<Codex>(), "gpt", std::nullopt,
       {"exec", "--json", "--ephemeral", "--skip-git-repo-check", "-m", "gpt", "-s", "read-only", "-c",
        R"(developer_instructions="Say \"hi\"\nnow")", "-"},
       "ask " + kRedacted},
      {"codex with effort", std::make_shared<Codex>(), "gpt", "xhigh",
       {"exec", "--json", "--ephemeral", "--skip-git-repo-check", "-m", "gpt", "-s", "read-only", "-c",
        R"(developer_instructions="Say \"hi\"\nnow")", "-c", "model_reasoning_effort=xhigh", "-"},
       "ask " + kRedacted},
      {"pi with provider", std::make_shared<Pi>(), "openrouter/meta/llama", std::nullopt,
       {"-p", "--mode", "json", "--provider", "openrouter", "--model", "meta/llama", "--thinking", "low",
        "--no-tools", "--no-session", "--no-extensions", "--no-skills", "--no-context-files",
        "--no-prompt-templates", "--no-themes", "--offline", "--system-prompt", system},
       "ask " + kRedacted},
      {"pi without provider", std::make_shared<Pi>(), "llama", "off",
       {"-p", "--mode", "json", "--model", "llama", "--thinking", "off", "--no-tools", "--no-session",
        "--no-extensions", "--no-skills", "--no-context-files", "--no-prompt-templates", "--no-themes", "--offline",
        "--system-prompt", system},
       "ask " + kRedacted},
      {"grok", std::make_shared<Grok>(), "grok-4", std::nullopt,
       {"--prompt-file", "{prompt-file}", "-m", "grok-4", "--output-format", "json", "--system-prompt-override",
        system, "--tools", "", "--no-subagents"},
       ""},
      {"grok with effort", std::make_shared<Grok>(), "grok-4", "high",
       {"--prompt-file", "{prompt-file}", "-m", "grok-4", "--output-format", "json", "--system-prompt-override",
        system, "--tools", "", "--no-subagents", "--reasoning-effort", "high"},
       ""},
      {"kimi ignores the effort", std::make_shared<Kimi>(), "", "high",
       {"-p", joined, "-m", "", "--output-format", "stream-json"}, ""},
      {"opencode", std::make_shared<OpenCode>(), "anthropic/sonnet", std::nullopt,
       {"run", "--standalone", "--format", "json", "-m", "anthropic/sonnet", joined}, ""},
      {"opencode with effort", std::make_shared<OpenCode>(), "anthropic/sonnet", "high",
       {"run", "--standalone", "--format", "json", "-m", "anthropic/sonnet#high", joined}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)run(*c.engine, c.model, c.effort, system, "ask " + kKey);
    std::vector<std::string> got = args();
    if (c.engine->agent() == model::Agent::Grok && got.size() > 1) {
      EXPECT_EQ(fs::path(got[1]).parent_path(), ai_scratch::dir());
      EXPECT_TRUE(fs::path(got[1]).filename().string().starts_with("prompt-" + std::to_string(::getpid()) + "-"));
      got[1] = "{prompt-file}";
    }
    EXPECT_EQ(got, c.args);
    EXPECT_EQ(stdin_text(), c.stdin_text);
  }
}

// Grok's prompt file: private, redacted, and gone after the run, whether
// it succeeded, failed or timed out.
TEST_F(EnginesTest, GrokPromptFileIsPrivateAndRemoved) {
  const Grok grok;
  const auto prompt_files = [] {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ai_scratch::dir(), ec))
      if (e.path().filename().string().starts_with("prompt-")) files.push_back(e.path());
    return files;
  };
  answer(R"({"text":"ok"})");
  EXPECT_EQ(shown(run(grok, "g", std::nullopt, "S", "secret " + kKey)), "ok | g | 0 | 0");
  EXPECT_EQ(testing::read_file(log("prompt")), "secret " + kRedacted);
  EXPECT_EQ(testing::read_file(log("prompt_mode")), "600\n");
  EXPECT_TRUE(prompt_files().empty());

  answer("", "", 2);
  EXPECT_FALSE(run(grok));
  EXPECT_TRUE(prompt_files().empty());

  then("PATH=/usr/bin:/bin; sleep 30\n");
  const LimitsGuard limits = Limits::set(200ms);
  Result<Reply> timed_out = run(grok);
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().to_string(), "grok 运行超过 0 分钟，已停止");
  EXPECT_TRUE(prompt_files().empty());
}

// Kimi and OpenCode take the prompt as one argument, which Linux caps at
// 128 KiB; a longer one (a busy day's review) goes on standard input.
TEST_F(EnginesTest, APromptTooLongForOneArgumentGoesOnStandardInput) {
  const std::string under(128 * 1024 - 5, 'x');  // with "S\n\n" and the NUL: just fits
  const std::string over = under + "x";
  struct Case {
    std::string name;
    EngineHandle engine;
    std::string prompt;
    std::vector<std::string> args;
    std::string stdin_text;
    std::string answer;
  };
  const std::string kimi_answer = R"({"role":"assistant","content":"ok"})";
  const std::string opencode_answer = R"({"type":"text","part":{"text":"ok"}})";
  const Case cases[] = {
      {"kimi, fits", std::make_shared<Kimi>(), under,
       {"-p", "S\n\n" + under, "-m", "m", "--output-format", "stream-json"}, "", kimi_answer},
      {"kimi, too long", std::make_shared<Kimi>(), over + " " + kKey,
       {"--print", "-m", "m", "--output-format", "stream-json"}, "S\n\n" + over + " " + kRedacted, kimi_answer},
      {"opencode, fits", std::make_shared<OpenCode>(), under,
       {"run", "--standalone", "--format", "json", "-m", "m", "S\n\n" + under}, "", opencode_answer},
      {"opencode, too long", std::make_shared<OpenCode>(), over + " " + kKey,
       {"run", "--standalone", "--format", "json", "-m", "m", "S"}, over + " " + kRedacted, opencode_answer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.answer);
    EXPECT_EQ(shown(run(*c.engine, "m", std::nullopt, "S", c.prompt)), "ok | m | 0 | 0");
    EXPECT_EQ(args(), c.args);
    EXPECT_EQ(stdin_text(), c.stdin_text);
  }
}

TEST_F(EnginesTest, MissingProgram) {
  const struct {
    EngineHandle engine;
    std::string error;
  } cases[] = {
      {std::make_shared<ClaudeCode>(), "找不到 claude"}, {std::make_shared<Codex>(), "找不到 codex"},
      {std::make_shared<Pi>(), "找不到 pi"},             {std::make_shared<Grok>(), "找不到 grok"},
      {std::make_shared<Kimi>(), "找不到 kimi"},         {std::make_shared<OpenCode>(), "找不到 opencode"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.engine->available());
    Result<Reply> r = c.engine->run("m", std::nullopt, "S", "P");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), c.error);
  }
}

struct OutputCase {
  std::string name;
  std::string out;
  std::string err;
  int code = 0;
  std::string expected;  // shown(...) of the result; a final "*" matches any rest
};

void check_outputs(EnginesTest& test, const Engine& engine, std::span<const OutputCase> cases,
                   const std::function<void(std::string_view, std::string_view, int)>& answer,
                   const std::function<Result<Reply>()>& run) {
  for (const OutputCase& c : cases) {
    answer(c.out, c.err, c.code);
    const std::string got = shown(run());
    if (c.expected.ends_with('*')) {
      EXPECT_TRUE(got.starts_with(c.expected.substr(0, c.expected.size() - 1))) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.expected) << engine.agent().id() << ": " << c.name;
    }
  }
  (void)test;
}

#define CHECK_OUTPUTS(engine, cases)                                                                  \
  check_outputs(*this, engine, cases,                                                                 \
                [&](std::string_view o, std::string_view e, int code) { answer(o, e, code); }, \
                [&] { return run(engine); })

TEST_F(EnginesTest, ClaudeCodeOutput) {
  const OutputCase cases[] = {
      {"document with usage and models",
       R"({"result":"  hi  ","subtype":"success","usage":{"input_tokens":5,"cache_creation_input_tokens":2,"cache_read_input_tokens":3,"output_tokens":7},"modelUsage":{"zeta":{},"alpha":{}}})",
       "", 0, "hi | zeta | 10 | 7"},
      {"warning line before the document", "Warning: something\n{\"result\":\"yes\"}\n", "", 0, "yes | m-1 | 0 | 0"},
      {"an error code with an answer succeeds", R"({"result":"fine"})", "", 1, "fine | m-1 | 0 | 0"},
      {"refused with a subtype", R"({"is_error":true,"result":"","subtype":"error_max_turns"})", "", 0,
       "error: 模型返回错误：error_max_turns"},
      {"refused without anything", R"({"is_error":true})", "", 0, "error: 模型返回错误：未知错误"},
      {"refused with a message", R"({"is_error":true,"result":"API Error: {\"error\":{\"message\":\"overloaded\"}}"})",
       "", 0, "error: 模型返回错误：API Error: overloaded"},
      {"other subtype", R"({"subtype":"error_during_execution","result":"half"})", "", 0, "error: 模型返回错误：half"},
      {"no answer text", R"({"result":"  "})", "", 0, "error: claude 没有返回内容"},
      {"nothing printed", "", "\n  boom  \nsecond\n", 1, "error: claude 没有返回内容（退出码 Some(1)）boom"},
      {"not json", "garbage", "boom", 1, "error: claude 没有返回内容"},
      {"counts of the wrong kind", R"({"result":"x","usage":{"input_tokens":1.5,"output_tokens":99999999999999999999}})",
       "", 0, "x | m-1 | 0 | 0"},
      {"counts whose sum passes the int64 range",
       R"({"result":"x","usage":{"input_tokens":9223372036854775807,"cache_creation_input_tokens":9223372036854775807}})",
       "", 0, "x | m-1 | 9223372036854775807 | 0"},
  };
  CHECK_OUTPUTS(ClaudeCode(), cases);
}

TEST_F(EnginesTest, CodexOutput) {
  const std::string msg1 = R"({"type":"item.completed","item":{"type":"agent_message","text":" first "}})";
  const std::string msg2 = R"({"type":"item.completed","item":{"type":"agent_message","text":"second"}})";
  const std::string reasoning = R"({"type":"item.completed","item":{"type":"reasoning","text":"hmm"}})";
  const std::string usage1 = R"({"type":"turn.completed","usage":{"input_tokens":10,"output_tokens":2}})";
  const std::string usage2 = R"({"type":"turn.completed","usage":{"input_tokens":30,"output_tokens":4}})";
  const std::string error = R"({"type":"error","message":"reconnecting"})";
  const std::string failed = R"({"type":"turn.failed","error":{"message":"{\"error\":{\"message\":\"quota\"}}"}})";
  const std::string failed_bare = R"({"type":"turn.failed","error":{}})";
  const OutputCase cases[] = {
      {"last message and last usage", msg1 + "\n" + usage1 + "\r\n" + msg2 + "\nnoise\n" + usage2 + "\n", "", 0,
       "second | m-1 | 30 | 4"},
      {"a message wins over a failure", msg1 + "\n" + failed + "\n", "", 1, "first | m-1 | 0 | 0"},
      {"the failure's message", error + "\n" + failed + "\n", "", 1, "error: 模型返回错误：quota"},
      {"an error event alone", reasoning + "\n" + error + "\n", "", 1, "error: 模型返回错误：reconnecting"},
      {"a failure without message clears", error + "\n" + failed_bare + "\n", "", 1, "error: codex 没有返回内容"},
      {"nothing printed", "", "fatal: no login\n", 2, "error: codex 没有返回内容（退出码 Some(2)）fatal: no login"},
  };
  CHECK_OUTPUTS(Codex(), cases);
}

TEST_F(EnginesTest, PiOutput) {
  const auto end = [](std::string_view message) {
    return R"({"type":"message_end","message":)" + std::string(message) + "}\n";
  };
  const OutputCase cases[] = {
      {"the last answer with its model",
       end(R"({"role":"assistant","content":[{"type":"text","text":"one"}],"model":"first"})") +
           end(R"({"role":"assistant","content":[{"type":"text","text":" a"},{"type":"image"},{"type":"text","text":"b "}],"model":"second","usage":{"input":1,"cacheRead":2,"cacheWrite":3,"output":4}})") +
           end(R"({"role":"user","content":[{"type":"text","text":"not me"}]})"),
       "", 0, "a\nb | second | 6 | 4"},
      {"counts whose sum passes the int64 range",
       end(R"({"role":"assistant","content":[{"type":"text","text":"x"}],"usage":{"input":9223372036854775807,"cacheRead":9223372036854775807}})"),
       "", 0, "x | m-1 | 9223372036854775807 | 0"},
      {"an answer after a failure", end(R"({"role":"assistant","content":[],"errorMessage":"early"})") +
                                        end(R"({"role":"assistant","content":[{"type":"text","text":"ok"}]})"),
       "", 0, "ok | m-1 | 0 | 0"},
      {"only failures", end(R"({"role":"assistant","content":[{"type":"thinking"}],"errorMessage":"one"})") +
                            end(R"({"role":"assistant","content":"text","errorMessage":"two"})"),
       "", 0, "error: 模型返回错误：two"},
      {"no assistant answer", end(R"({"role":"assistant","content":[{"type":"text","text":" "}]})"), "", 0,
       "error: pi 没有返回内容"},
      {"nothing printed", "", "", 0, "error: pi 没有返回内容（退出码 Some(0)）"},
  };
  CHECK_OUTPUTS(Pi(), cases);
}

TEST_F(EnginesTest, GrokOutput) {
  const OutputCase cases[] = {
      {"answer with usage and model",
       R"( {"text":" done ","usage":{"input_tokens":1,"cache_read_input_tokens":2,"cache_creation_input_tokens":3,"output_tokens":9},"modelUsage":{"grok-b":{},"grok-a":{}}} )",
       "", 0, "done | grok-b | 6 | 9"},
      {"no usage, no models", R"({"text":"x"})", "", 0, "x | m-1 | 0 | 0"},
      {"counts whose sum passes the int64 range",
       R"({"text":"x","usage":{"input_tokens":9223372036854775807,"cache_read_input_tokens":9223372036854775807}})", "", 0,
       "x | m-1 | 9223372036854775807 | 0"},
      {"text around the document", "warning\n{\"text\":\"x\"}", "", 0,
       "error: grok 没有返回内容: *"},
      {"error with a message", R"({"type":"error","message":"rate limited"})", "", 1,
       "error: 模型返回错误：rate limited"},
      {"error without a message", R"({"type":"error"})", "", 1, "error: 模型返回错误：未知错误"},
      {"no text", R"({"text":""})", "", 0, "error: grok 没有返回内容"},
      {"nothing printed", "", "Error: not logged in\n", 1, "error: grok 没有返回内容（退出码 Some(1)）Error: not logged in"},
  };
  CHECK_OUTPUTS(Grok(), cases);
}

TEST_F(EnginesTest, KimiOutput) {
  const OutputCase cases[] = {
      {"parts joined",
       "{\"role\":\"assistant\",\"content\":\"A\"}\nnot json\n{\"role\":\"assistant\",\"content\":\"  B  \"}\n"
       "{\"role\":\"assistant\",\"content\":[{\"type\":\"text\",\"text\":\"C\"}]}\n",
       "", 3, "A\n\nB | m-1 | 0 | 0"},
      {"array content only", R"({"role":"assistant","content":[{"type":"text","text":"C"}]})", "", 0,
       "error: kimi 没有返回内容"},
      {"error line", "", "info: starting\n error: failed to run prompt:   quota exceeded \n", 1,
       "error: kimi 运行失败：quota exceeded"},
      {"the preamble twice with a blank", "", "error: failed to run prompt: failed to run prompt: x\n", 1,
       "error: kimi 运行失败：failed to run prompt: x"},
      {"the preamble twice directly", "", "error: failed to run prompt:failed to run prompt: x\n", 1,
       "error: kimi 运行失败：x"},
      {"bare error line", "", "error:\n", 1, "error: kimi 运行失败："},
      {"no error line, no detail", "", "panic\n", 1, "error: kimi 没有返回内容"},
  };
  CHECK_OUTPUTS(Kimi(), cases);
}

TEST_F(EnginesTest, OpenCodeOutput) {
  const OutputCase cases[] = {
      {"texts joined",
       "{\"type\":\"step_start\",\"sessionID\":\"s1\"}\n{\"type\":\"text\",\"part\":{\"text\":\" one \"}}\n"
       "{\"type\":\"text\",\"part\":{\"text\":\"two\"}}\n{\"type\":\"text\",\"part\":{\"text\":\"  \"}}\n",
       "", 0, "one\n\ntwo | m-1 | 0 | 0"},
      {"data message wins",
       R"({"type":"error","error":{"message":"outer","data":{"message":"inner"}}})", "", 1,
       "error: 模型返回错误：inner"},
      {"the later error", "{\"type\":\"error\",\"message\":\"first\"}\n{\"type\":\"error\",\"error\":{\"message\":\"second\"}}\n",
       "", 1, "error: 模型返回错误：second"},
      {"an error without text clears", "{\"type\":\"error\",\"message\":\"first\"}\n{\"type\":\"error\"}\n", "", 1,
       "error: opencode 没有返回内容"},
      {"nothing printed", "", "\n\n  Error: no provider  \n", 1,
       "error: opencode 没有返回内容（退出码 Some(1)）Error: no provider"},
  };
  CHECK_OUTPUTS(OpenCode(), cases);
}

TEST_F(EnginesTest, OpenCodeReportsTheModelWithoutTheEffort) {
  answer(R"({"type":"text","part":{"text":"ok"}})");
  EXPECT_EQ(shown(run(OpenCode(), "M", "high")), "ok | M | 0 | 0");
}

// Kimi's tokens come from the run's session log, each usage row once.
TEST_F(EnginesTest, KimiTokensFromTheSessionLog) {
  const std::string step = R"({"type":"context.append_loop_event","time":120,"event":{"type":"step.end","messageId":"m7","usage":{"inputOther":10,"output":5,"inputCacheCreation":3,"inputCacheRead":7}}})";
  const std::string other = R"({"type":"context.append_loop_event","time":121,"event":{"type":"step.end","messageId":"m8","usage":{"inputOther":1,"output":2}}})";
  testing::write_file(dir_ / "kimi" / "sessions" / "g1" / "s-1" / "agents" / "main" / "wire.jsonl",
                      step + "\n" + step + "\n" + other + "\n");
  const struct {
    std::string hint;
    std::string expected;
  } cases[] = {
      {R"({"type":"session.resume_hint","session_id":"s-1"})", "ok | m-1 | 21 | 7"},
      {R"({"type":"session.resume_hint","session_id":"nope"})", "ok | m-1 | 0 | 0"},
      {"{\"type\":\"session.resume_hint\",\"session_id\":\"s-1\"}\n{\"type\":\"session.resume_hint\"}",
       "ok | m-1 | 0 | 0"},
      {R"({"type":"session.resume_hint","session_id":"../g1/s-1"})", "ok | m-1 | 0 | 0"},
      {R"({"type":"session.resume_hint","session_id":"g1/s-1"})", "ok | m-1 | 0 | 0"},
  };
  for (const auto& c : cases) {
    answer("{\"role\":\"assistant\",\"content\":\"ok\"}\n" + c.hint + "\n");
    EXPECT_EQ(shown(run(Kimi())), c.expected) << c.hint;
  }
}

// OpenCode's tokens come from the first of its databases that has the
// session's assistant rows.
TEST_F(EnginesTest, OpenCodeTokensFromItsDatabases) {
  const fs::path dir = dir_ / "xdg" / "opencode";
  fs::create_directories(dir);
  const auto make_db = [](const fs::path& path, std::string_view schema) {
    Result<sqlite::Connection> conn =
        sqlite::Connection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->exec(schema));
  };
  make_db(dir / "opencode.db",
          "CREATE TABLE session_message(session_id TEXT, type TEXT, data TEXT);"
          R"(INSERT INTO session_message VALUES('s1','assistant','{"tokens":{"input":1,"output":2,"reasoning":3,"cache":{"read":4,"write":5}}}');)"
          R"(INSERT INTO session_message VALUES('s1','assistant','{"tokens":{"input":10.0,"output":20}}');)"
          R"(INSERT INTO session_message VALUES('s1','assistant','not json');)"
          R"(INSERT INTO session_message VALUES('s1','user','{"tokens":{"input":1000}}');)"
          R"(INSERT INTO session_message VALUES('s4','assistant','{"tokens":{"input":9223372036854775807,"cache":{"read":1}}}');)"
          R"(INSERT INTO session_message VALUES('s4','assistant','{"tokens":{"input":9223372036854775807,"output":1}}');)");
  make_db(dir / "opencode-next.db",
          "CREATE TABLE message(session_id TEXT, data TEXT);"
          R"(INSERT INTO message VALUES('s1','{"role":"assistant","tokens":{"input":500}}');)"
          R"(INSERT INTO message VALUES('s2','{"role":"assistant","tokens":{"input":7,"output":1}}');)");
  const struct {
    std::string session;
    std::string expected;
  } cases[] = {
      {"s1", "ok | m-1 | 10 | 25"},  // the main database only; the float counts 0
      {"s2", "ok | m-1 | 7 | 1"},    // found in the old layout of the next database
      {"s3", "ok | m-1 | 0 | 0"},
      {"s4", "ok | m-1 | 9223372036854775807 | 1"},  // held at the int64 range
  };
  for (const auto& c : cases) {
    answer("{\"type\":\"text\",\"sessionID\":\"" + c.session +
           "\",\"part\":{\"text\":\"ok\"}}\n{\"type\":\"text\",\"sessionID\":\"other\",\"part\":{\"text\":\"\"}}\n");
    EXPECT_EQ(shown(run(OpenCode())), c.expected) << c.session;
  }
}

TEST_F(EnginesTest, PiProgramLookup) {
  agents_.install_recording("pi");
  const fs::path own = testing::write_script(dir_ / "own-pi", "exit 0\n");
  const struct {
    std::optional<std::string> env;
    std::string pi_path;
    fs::path expected;
  } cases[] = {
      {own.string(), "", own},
      {(dir_ / "missing").string(), own.string(), agents_.bin() / "pi"},  // the variable wins, then PATH
      {std::nullopt, own.string(), own},
      {std::nullopt, "", agents_.bin() / "pi"},
      {std::nullopt, (dir_ / "missing").string(), agents_.bin() / "pi"},
  };
  for (const auto& c : cases) {
    if (c.env) {
      env_.set("LUMIVORE_PI", *c.env);
    } else {
      env_.unset("LUMIVORE_PI");
    }
    settings::Settings s;
    s.pi_path = c.pi_path;
    ASSERT_TRUE(s.save());
    EXPECT_EQ(pi_program(), c.expected) << c.env.value_or("-") << " " << c.pi_path;
  }
}

}  // namespace
}  // namespace lumivore_core::engine
