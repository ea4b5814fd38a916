/*
 * Tests the timestamp, user-text, tag and slug helpers directly, then runs whole transcripts
 * through Cursor().parse with a temporary home and state database. The fixture points environment
 * variables into a temp directory, writes transcripts under the projects tree and stores composer
 * records in a cursorDiskKV table. The cases check message order and times, resumed parses,
 * sub-agent restarts and the order in which a project folder is chosen.
 */
#include "adapters/cursor_transcript.h"

#include <gtest/gtest.h>

#include "adapters/cursor.h"
#include "base/sqlite.h"
#include "testing/messages.h"
#include "testing/temp_env.h"

namespace lumivore_core::adapters::cursor {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;

// Lets expectations compare messages as strings such as "user Second @<time>".
std::vector<std::string> describe_transcript(const FileDelta& d) { return testing::describe_messages(d, {}); }

TEST(CursorUserText, TimeStampTable) {
  // 2026-01-05 15:04 as UTC wall time.
  constexpr std::int64_t kWall = 1'767'625'440'000;
  // Each expected value is the wall time minus the offset: UTC+8 subtracts 8 h, UTC-3 adds 3 h,
  // and 12:04 AM is 15 h before 3:04 PM. The lenient row uses an abbreviated weekday, a lower-case
  // month, single digits, an extra ')' and outer spaces. The refused rows have a non-UTC zone, a
  // 24 h offset, trailing junk, a wrong weekday, hour 13, an impossible day, no zone, or no time.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"Monday, Jan 05, 2026, 03:04 PM (UTC+8)", kWall - 8 * 3'600'000},
      {"Monday, Jan 05, 2026, 03:04 PM (UTC+05:30)", kWall - 5 * 3'600'000 - 30 * 60'000},
      {"Monday, Jan 05, 2026, 03:04 PM (UTC-3)", kWall + 3 * 3'600'000},
      {"Monday, Jan 05, 2026, 03:04 PM (UTC)", kWall},
      {"  Mon, jan 5, 2026, 3:04 pm (UTC))  ", kWall},
      {"Monday, Jan 05, 2026, 12:04 AM (UTC)", kWall - 15 * 3'600'000},
      {"Monday, Jan 05, 2026, 03:04 PM (GMT+8)", std::nullopt},
      {"Monday, Jan 05, 2026, 03:04 PM (UTC+24)", std::nullopt},
      {"Monday, Jan 05, 2026, 03:04 PM (UTC+23:59)", kWall - 86'340'000},
      {"Monday, Jan 05, 2026, 03:04 PM (UTC+8x)", std::nullopt},
      {"Tuesday, Jan 05, 2026, 03:04 PM (UTC)", std::nullopt},
      {"Monday, Jan 05, 2026, 13:04 PM (UTC)", std::nullopt},
      {"Monday, Feb 30, 2026, 03:04 PM (UTC)", std::nullopt},
      {"Monday, Jan 05, 2026, 03:04 PM", std::nullopt},
      {"Monday, Jan 05, 2026 (UTC)", std::nullopt},
  };
  // Each stamp is wrapped in <timestamp> tags; streaming the stamp names the failing row.
  for (const auto& [stamp, want] : cases) {
    EXPECT_EQ(parse_user_text("<timestamp>" + stamp + "</timestamp>").ts, want) << stamp;
  }
  EXPECT_EQ(parse_user_text("no stamp").ts, std::nullopt);
}

TEST(CursorUserText, QueryContextAndGuardrail) {
  // The query is trimmed and marked for images. The context keeps only "Project notes", because
  // the stamp, query, image block and marker are all cut.
  const UserText u = parse_user_text(
      "<timestamp>x</timestamp>\nProject notes\n<user_query>\n  Fix it  \n</user_query> [Image] "
      "<image_files>a.png</image_files>");
  EXPECT_EQ(u.query, "Fix it\n[Image]");
  EXPECT_EQ(u.context, "Project notes");
  EXPECT_FALSE(u.guardrail);

  // An unknown tag is kept in the context, with only the outer spaces trimmed.
  const UserText only_context = parse_user_text("  <attached>file</attached>  ");
  EXPECT_EQ(only_context.query, std::nullopt);
  EXPECT_EQ(only_context.context, "<attached>file</attached>");

  // A whitespace-only query is dropped unless an image marker gives it content.
  EXPECT_EQ(parse_user_text("<user_query> </user_query>").query, std::nullopt);
  EXPECT_EQ(parse_user_text("<user_query> </user_query>[Image]").query, "\n[Image]");
  // The marker counts even without its closing tag.
  EXPECT_TRUE(parse_user_text("<side_chat_guardrail>x").guardrail);
  // A closing tag before the opening one cuts nothing.
  EXPECT_EQ(parse_user_text("</user_query>a<user_query>").context, "</user_query>a<user_query>");
}

TEST(CursorUserText, TagContentAndSlug) {
  // The content stops at the first close after the open, not the last.
  EXPECT_EQ(tag_content("a<t> x </t>b</t>", "t"), " x ");
  EXPECT_EQ(tag_content("</t><t>x", "t"), std::nullopt);
  EXPECT_EQ(tag_content("x</t>", "t"), std::nullopt);
  // Covers joined separators, leading and trailing runs, a non-ASCII byte pair, an all-punctuation
  // name and an unchanged name.
  const std::vector<std::pair<std::string, std::string>> slugs = {
      {"/Users/me/my app", "Users-me-my-app"}, {"My_Repo.v2", "My-Repo-v2"}, {"--a--", "a"},
      {"héllo", "h-llo"},                      {"...", ""},                  {"Abc9", "Abc9"},
  };
  for (const auto& [name, want] : slugs) EXPECT_EQ(slug(name), want) << name;
}

TEST(CursorDecodeSlug, PrefersTheLongestMatchAndBacksOff) {
  testing::TempDir dir;
  const fs::path top = dir.path();
  // Under "me", both "my-app" and "my/app" exist, so the walk must choose between them.
  fs::create_directories(top / "Users" / "me" / "my-app");
  fs::create_directories(top / "Users" / "me" / "my" / "app" / "src");
  testing::write_file(top / "Users" / "me" / "file", "");
  EXPECT_EQ(detail::decode_slug_from(top, "Users-me-my-app"), top / "Users" / "me" / "my-app");
  // The "my-app" folder has no "src", so the walk backs off to the shorter "my" branch.
  EXPECT_EQ(detail::decode_slug_from(top, "Users-me-my-app-src"), top / "Users" / "me" / "my" / "app" / "src");
  // A plain file never matches, even when its slug does.
  EXPECT_EQ(detail::decode_slug_from(top, "Users-me-file"), std::nullopt);
  EXPECT_EQ(detail::decode_slug_from(top, "Users-me-nothing"), std::nullopt);
  EXPECT_EQ(detail::decode_slug_from(top, ""), top);
  // The walk from the real root finds what exists there.
  EXPECT_EQ(decode_slug(slug(top.string())), top);
}

class CursorTranscriptTest : public ::testing::Test {
 protected:
  // Points the home and database variables into the temp directory and unsets the others named, so
  // the outer environment cannot change what the parse finds.
  void SetUp() override { env_.set("LUMIVORE_HOME", home_.string()).unset("QW_HOME")
        .set("LUMIVORE_DB", (dir_ / "data" / "index.db").string())
        .unset("QW_DB").unset("XDG_CONFIG_HOME"); }

  // Builds projects/<project>/agent-transcripts/<rest>; `rest` holds the conversation and file
  // parts.
  fs::path path(const std::string& project, const std::string& rest) {
    return home_ / ".cursor" / "projects" / project / "agent-transcripts" / rest;
  }
  fs::path db_path() const { return home_ / ".config" / "Cursor" / "User" / "globalStorage" / "state.vscdb"; }

  void put(const std::string& key, const std::string& value) {
    fs::create_directories(db_path().parent_path());
    auto conn = sqlite::Connection::open(db_path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).value();
    // A repeated key replaces the old row rather than failing.
    ASSERT_TRUE(conn.exec("CREATE TABLE IF NOT EXISTS cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB)"));
    auto stmt = conn.prepare("INSERT INTO cursorDiskKV VALUES (?1, ?2)");
    ASSERT_TRUE(stmt);
    stmt->bind_all(key, value);
    ASSERT_TRUE(stmt->run());
  }

  // The mtime defaults to 50, far from kT, so times that fall back to the mtime are easy to spot.
  FileDelta parse(const fs::path& p, std::uint64_t start = 0, ParseState state = {}, std::int64_t mtime = 50) {
    const FileRef file{p, fs::file_size(p), mtime, model::Agent::Cursor};
    auto d = Cursor().parse(file, start, std::move(state));
    EXPECT_TRUE(d) << d.error().to_string();
    return d ? std::move(d).value() : FileDelta{};
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path home_ = dir_ / "home";
};

constexpr std::string_view kStamp = "<timestamp>Monday, Jan 05, 2026, 03:04 PM (UTC)</timestamp>";
// The same instant as kWall, which is what kStamp decodes to.
constexpr std::int64_t kT = 1'767'625'440'000;

// The text is put raw into a JSON string, so callers must write escapes themselves, such as "\\n".
std::string user_line(std::string_view text) {
  return R"({"role":"user","message":{"content":[{"type":"text","text":")" + std::string(text) + "\"}]}}\n";
}

TEST_F(CursorTranscriptTest, LinesBecomeMessages) {
  const fs::path p = path("work-app", "c1/c1.jsonl");
  std::string log;
  // This line comes before any timestamp, so it is dated with the mtime, 50.
  log += R"({"role":"assistant","message":{"content":[{"type":"text","text":"before any time"}]}})" "\n";
  log += user_line(std::string(kStamp) + "ctx<user_query>First\\nline two</user_query>");
  log += R"({"role":"assistant","message":{"content":[{"type":"thinking","thinking":"hmm"},{"type":"reasoning","text":"why"},)"
         R"({"type":"text","text":"  "},{"type":"tool_use","name":"Shell","input":{"command":"ls"}},{"type":"tool_use","input":"x"},{"type":"image"}]}})" "\n";
  log += R"({"type":"turn_ended","status":"aborted"})" "\n";
  log += R"({"type":"turn_ended","status":"error","error":""})" "\n";
  log += R"({"type":"turn_ended","status":"error","error":"rate limited"})" "\n";
  log += R"({"type":"turn_ended","status":"ok"})" "\n";
  log += R"({"role":"user","message":{"content":"not an array"}})" "\n";
  log += "not json\n";
  log += user_line("<user_query>Second</user_query>");
  testing::write_file(p, log);
  // A repoPath of 1 is skipped as non-string. "/w/app" slugs to "w-app", which does not match;
  // "/work/app" slugs to the folder name "work-app", which does.
  put("composerData:c1", R"({"name":"Title","modelConfig":{"modelName":"m1"},"trackedGitRepos":[{"repoPath":1},{"repoPath":"/w/app"},{"repoPath":"/work/app"}]})");

  const FileDelta d = parse(p);
  EXPECT_EQ(d.key, "cursor:c1");
  EXPECT_EQ(d.native_id, "c1");
  EXPECT_EQ(d.kind, model::SessionKind::Main);
  EXPECT_EQ(d.ai_title, "Title");
  EXPECT_EQ(d.model, "m1");
  EXPECT_EQ(d.project_path, "/work/app");
  EXPECT_EQ(d.source, std::nullopt);
  EXPECT_EQ(d.first_prompt, "First");
  EXPECT_EQ(d.user_msgs, 2);
  EXPECT_EQ(d.assistant_msgs, 1);
  // widen(kT) first gives kT; the end-of-read mtime then lowers created_at to min(kT, 50) = 50,
  // and updated_at stays kT.
  EXPECT_EQ(d.created_at, 50);
  EXPECT_EQ(d.updated_at, kT);
  EXPECT_EQ(d.offset, fs::file_size(p));
  const std::string t = std::to_string(kT);
  // The nameless tool with a string input becomes "[tool] x". The image block, blank text, "ok"
  // status, non-array content and non-JSON line add nothing.
  EXPECT_EQ(describe_transcript(d), (std::vector<std::string>{
                             "assistant before any time @50",
                             "meta ctx @" + t,
                             "user First\nline two @" + t,
                             "thinking hmm @" + t,
                             "thinking why @" + t,
                             "tool_call [Shell] ls @" + t,
                             "tool_call [tool] x @" + t,
                             "meta [interrupted] Interrupted @" + t,
                             "meta [error] Turn failed ! @" + t,
                             "meta [error] rate limited ! @" + t,
                             "user Second @" + t,
                         }));
  EXPECT_TRUE(ParseState::from_json(d.state)->has_prompt);
}

TEST_F(CursorTranscriptTest, ResumedParseKeepsTheFirstPrompt) {
  const fs::path p = path("proj", "c2/c2.jsonl");
  testing::write_file(p, user_line("<user_query>One</user_query>"));
  const FileDelta first = parse(p);
  EXPECT_EQ(first.first_prompt, "One");
  testing::append_file(p, user_line("<user_query>Two</user_query>"));
  // Resumes at the previous end, using the state the first parse saved.
  const FileDelta next = parse(p, first.offset, *ParseState::from_json(first.state));
  EXPECT_FALSE(next.full_replace);
  // has_prompt came through the state, so "Two" is not taken as the first prompt.
  EXPECT_EQ(next.first_prompt, std::nullopt);
  EXPECT_EQ(next.user_msgs, 1);
  // The first new message is tagged with the offset where the resume started.
  EXPECT_EQ(next.messages.at(0).offset, static_cast<std::int64_t>(first.offset));
  // Without the store's conversation, no title or model; the folder name is
  // decoded only on a parse from the start (and "proj" is no folder here).
  EXPECT_EQ(next.ai_title, std::nullopt);
  EXPECT_EQ(next.project_path, std::nullopt);
}

TEST_F(CursorTranscriptTest, SideChatStartsASubAgentTranscriptOver) {
  const std::string lines = user_line(std::string(kStamp) + "<user_query>Old</user_query>") +
                            R"({"role":"assistant","message":{"content":[{"type":"text","text":"old answer"}]}})" "\n" +
                            user_line("<side_chat_guardrail>x</side_chat_guardrail><user_query>Side</user_query>");
  const fs::path sub = path("proj", "parent/subagents/s1.jsonl");
  testing::write_file(sub, lines);
  // The mtime is set just after kT so that the end-of-read widening is visible.
  const FileDelta d = parse(sub, 0, {}, kT + 5);
  EXPECT_EQ(d.key, "cursor:s1");
  EXPECT_EQ(d.kind, model::SessionKind::Subagent);
  EXPECT_EQ(d.parent_key, "cursor:parent");
  EXPECT_TRUE(d.full_replace);
  EXPECT_EQ(d.first_prompt, "Side");
  EXPECT_EQ(d.user_msgs, 1);
  EXPECT_EQ(d.assistant_msgs, 0);
  // restart cleared the range and the side-chat line has no stamp, so only the end-of-read mtime
  // sets created_at.
  EXPECT_EQ(d.created_at, kT + 5);
  // The marker block stays as context. The times are still kT because restart keeps the last turn
  // time.
  EXPECT_EQ(describe_transcript(d), (std::vector<std::string>{"meta <side_chat_guardrail>x</side_chat_guardrail> @" + std::to_string(kT),
                                                   "user Side @" + std::to_string(kT)}));

  // Resumed, the reset still makes the delta replace what was stored.
  const fs::path sub2 = path("proj", "parent/subagents/s2.jsonl");
  testing::write_file(sub2, user_line("<user_query>Old</user_query>"));
  const std::uint64_t at = fs::file_size(sub2);
  testing::append_file(sub2, user_line("<side_chat_guardrail><user_query>New</user_query>"));
  ParseState st;
  st.has_prompt = true;
  // The saved state says a prompt exists, but restart clears that, so "New" becomes the first
  // prompt.
  const FileDelta resumed = parse(sub2, at, st);
  EXPECT_TRUE(resumed.full_replace);
  EXPECT_EQ(resumed.first_prompt, "New");

  // In a main transcript the marker changes nothing.
  const fs::path main = path("proj", "m/m.jsonl");
  testing::write_file(main, lines);
  // Without the sub-agent path, the marker triggers no restart, so all the lines count.
  const FileDelta m = parse(main);
  EXPECT_EQ(m.first_prompt, "Old");
  EXPECT_EQ(m.user_msgs, 2);
  EXPECT_EQ(m.assistant_msgs, 1);
}

TEST_F(CursorTranscriptTest, ProjectFolderRule) {
  const fs::path real = dir_ / "code" / "my-app";
  fs::create_directories(real);
  // The transcript's folder is the slug of a real directory, so decoding from "/" finds it.
  const std::string folder = slug(real.string());
  const fs::path p = path(folder, "c/c.jsonl");
  testing::write_file(p, user_line("<user_query>q</user_query>"));
  EXPECT_EQ(parse(p).project_path, real.string());
  // The store's workspace folder wins.
  put("composerData:c", R"({"workspaceIdentifier":{"uri":{"fsPath":"/ws"}}})");
  EXPECT_EQ(parse(p).project_path, "/ws");
  // A sub-agent's project folder is one level further up.
  const fs::path sub = path(folder, "c/subagents/s.jsonl");
  testing::write_file(sub, user_line("<user_query>q</user_query>"));
  // The sub-agent's folder is four levels up, so it decodes to the same directory.
  EXPECT_EQ(parse(sub).project_path, real.string());
  const fs::path empty = path("empty-window", "e/e.jsonl");
  testing::write_file(empty, user_line("<user_query>q</user_query>"));
  // "empty-window" is never decoded, and no store record names a workspace for it.
  EXPECT_EQ(parse(empty).project_path, std::nullopt);
}

TEST_F(CursorTranscriptTest, MissingTranscriptIsTheReadersError) {
  // The transcript file does not exist, so the line reader fails and the parse returns that
  // failure.
  const FileRef file{path("p", "c/gone.jsonl"), 10, 0, model::Agent::Cursor};
  EXPECT_FALSE(Cursor().parse(file, 0, {}));
}

}  // namespace
}  // namespace lumivore_core::adapters::cursor
