/*
 * Tests the dsh adapter against logs written under a temporary DSH_HOME: version parsing of file
 * names, discovery of one log per session directory, the mapping of every record type into a
 * FileDelta, skipping of seeded history, resumable frame-by-frame reading of zstd logs, the
 * per-line size limit in compressed logs, and logs without a session or that have vanished. The
 * fixture builds each FileRef from the file's size on disk, and resumed parses take their state
 * back from the JSON the previous delta saved.
 */
#include "adapters/dsh.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zstd.h>

#include <cstring>

#include "adapters/line_reader.h"
#include "testing/msg_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::adapters::dsh {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;

std::vector<std::string> describe(const FileDelta& d) { return testing::describe_rows(d, {.detail = true}); }

// Compresses text into one complete zstd frame at level 1; tests join such frames to build
// multi-frame logs.
std::string frame(std::string_view text) {
  std::string out(ZSTD_compressBound(text.size()), '\0');
  const std::size_t n = ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 1);
  EXPECT_FALSE(ZSTD_isError(n));
  out.resize(n);
  return out;
}

// Builds a skippable frame by hand: magic, then payload length, both in host byte order, which the
// reader assumes is little-endian. The magic differs from the reader's base value only in its low
// four bits, so the mask that frees those bits is exercised.
std::string skippable(std::string_view payload) {
  std::string out(8, '\0');
  const std::uint32_t magic = 0x184D2A53, size = static_cast<std::uint32_t>(payload.size());
  std::memcpy(out.data(), &magic, 4);
  std::memcpy(out.data() + 4, &size, 4);
  return out + std::string(payload);
}

// extra is spliced in before the closing brace, so it must start with a comma.
std::string session_line(const std::string& extra = "") {
  return R"({"type":"session","id":"S1","cwd":"/w","createdAt":50,"origin":"cli")" + extra + "}\n";
}
// text is placed inside a JSON string as is, so any escapes it needs must already be written into
// it.
std::string user_line(int seq, int time, const std::string& text) {
  return R"({"type":"user/message","seq":)" + std::to_string(seq) + R"(,"time":)" + std::to_string(time) +
         R"(,"data":{"content":")" + text + "\"}}\n";
}

class DshTest : public ::testing::Test {
 protected:
  // Points DSH_HOME into the temp directory so a fresh Dsh() looks under root_.
  void SetUp() override {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string()).unset("QW_HOME").set("DSH_HOME", (dir_ / "dsh").string());
  }

  // A missing file gets size 0; the result is returned unchecked so tests can expect failures.
  Result<FileDelta> try_parse(const fs::path& p, std::uint64_t start = 0, ParseState state = {}) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    return Dsh().parse(FileRef{p, ec ? 0 : size, 0, model::Agent::Dsh}, start, std::move(state));
  }
  FileDelta parse(const fs::path& p, std::uint64_t start = 0, ParseState state = {}) {
    auto d = try_parse(p, start, std::move(state));
    EXPECT_TRUE(d) << d.error().to_string();
    return std::move(d).value();
  }
  // Turns the state a delta saved back into a ParseState for the next parse.
  ParseState state_of(const FileDelta& d) { return ParseState::from_json(d.state).value(); }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path root_ = dir_ / "dsh" / "sessions";
};

// Covers the plain name, the compressed suffix, multi-digit and plus-signed versions, the uint32
// maximum and one past it, and names with no digits, a minus sign, a wrong marker, a wrong suffix
// or another stem.
TEST(DshNamesTest, LogVersions) {
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
      {"session.jsonl", 0},          {"session.jsonl.zstd", 0},       {"session.v2.jsonl", 2},
      {"session.v10.jsonl.zstd", 10}, {"session.v+7.jsonl", 7},        {"session.v4294967295.jsonl", 4294967295u},
      {"session.v4294967296.jsonl", std::nullopt}, {"session.v.jsonl", std::nullopt}, {"session.v-1.jsonl", std::nullopt},
      {"session.x1.jsonl", std::nullopt},          {"session.v1.json", std::nullopt}, {"other.jsonl", std::nullopt},
      {"session.v+.jsonl", std::nullopt},
  };
  for (const auto& [name, version] : cases) EXPECT_EQ(log_version(name), version) << name;
}

TEST_F(DshTest, RootsAndDiscoveryPickTheHighestVersion) {
  EXPECT_EQ(Dsh().roots(), std::vector<fs::path>{root_});
  {
    testing::ScopedEnv empty;
    // An empty variable is no folder: the default, never the working directory.
    empty.set("DSH_HOME", "");
    EXPECT_EQ(Dsh().roots(), std::vector<fs::path>{dir_ / "home" / ".dsh" / "sessions"});
  }
  // Directory a holds versions 0, 2 and 10 and a file with no version; b holds one log; the v9 log
  // sits directly in p, one level too shallow to be found.
  const fs::path a = root_ / "p" / "a";
  testing::write_file(a / "session.jsonl", "");
  testing::write_file(a / "session.v2.jsonl", "");
  testing::write_file(a / "session.v10.jsonl.zstd", "");
  testing::write_file(a / "notes.txt", "");
  testing::write_file(root_ / "p" / "b" / "session.jsonl", "x");
  testing::write_file(root_ / "p" / "session.v9.jsonl", "");
  std::vector<FileRef> files = Dsh().discover();
  std::sort(files.begin(), files.end(), [](const FileRef& x, const FileRef& y) { return x.path < y.path; });
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, a / "session.v10.jsonl.zstd");
  EXPECT_EQ(files[1].path, root_ / "p" / "b" / "session.jsonl");
  // The size comes from disk: one byte for "x".
  EXPECT_EQ(files[1].size, 1u);
  // Root ignores file permissions, so the unreadable case runs only as another user; with v10
  // unreadable, the next highest version, 2, is picked rather than 0.
  if (::geteuid() != 0) {
    fs::permissions(a / "session.v10.jsonl.zstd", fs::perms::none);
    files = Dsh().discover();
    std::sort(files.begin(), files.end(), [](const FileRef& x, const FileRef& y) { return x.path < y.path; });
    EXPECT_EQ(files[0].path, a / "session.v2.jsonl");
    // An unreadable log is an error, so the next scan tries it again.
    EXPECT_FALSE(try_parse(a / "session.v10.jsonl.zstd"));
  }
}

// Traced expectations: updated_at is 121, the last tool result, since turn ends and compaction do
// not widen the range; the model ends as m-sub because selection set m-sel, context was ignored,
// the assistant set m-a and the descriptor set m-sub; ai_title is Auto because the later untyped
// title overwrote the Helper label.
TEST_F(DshTest, EveryRecordType) {
  std::string log;
  log += R"({"type":"session","id":"S1","cwd":"/w","createdAt":50,"origin":"subagent","parentSession":"P"})" "\n";
  log += R"({"type":"model/selection","data":{"model":"m-sel"}})" "\n";
  log += R"({"type":"request/context","data":{"model":"m-ctx"}})" "\n";
  log += user_line(1, 100, "Hello\\nthere");
  log += R"({"type":"user/message","seq":2,"time":101,"data":{"content":"hook out","source":{"kind":"hook"}}})" "\n";
  log += R"({"type":"user/message","seq":3,"time":102,"surfaceOp":{"op":"replace"},"data":{"content":"dup"}})" "\n";
  log += R"({"type":"tool/call","data":{"callId":"c0","name":"grep"}})" "\n";
  log += R"({"type":"assistant/message","seq":4,"time":110,"data":{"usage":{"inputTokens":3,"outputTokens":4,)"
         R"("cacheWriteTokens":5,"cacheReadTokens":6,"reasoningTokens":1},"message":{"id":"r1","source":{"model":"m-a"},)"
         R"("content":[{"type":"reasoning","text":"why"},{"type":"text","text":"answer"},{"type":"image-url"},)"
         R"({"type":"tool-call","id":"c1","name":"bash","arguments":"{\"command\":\"ls\"}"},)"
         R"({"type":"tool-call","id":"c2","arguments":"not json"}]}}})" "\n";
  log += R"({"type":"assistant/message","seq":5,"time":111,"data":{"usage":{"inputTokens":1},"message":{"content":[]}}})" "\n";
  log += R"({"type":"tool/result","seq":6,"time":120,"data":{"message":{"content":[)"
         R"({"type":"tool-result","toolCallId":"c1","content":"files"},{"type":"tool-result","toolCallId":"c0","content":[],"isError":true},)"
         R"({"type":"text","text":"x"}]}}})" "\n";
  log += R"({"type":"tool/result","seq":7,"time":121,"data":{"error":"bad","message":{"content":[{"type":"tool-result","toolCallId":"zz","content":"e"}]}}})" "\n";
  log += R"({"type":"turn/end","seq":8,"time":130,"data":{}})" "\n";
  log += R"({"type":"turn/end","seq":9,"time":131,"data":{"reason":{"kind":"aborted"}}})" "\n";
  log += R"({"type":"compaction/end","seq":10,"time":140})" "\n";
  log += R"({"type":"session/title","data":{"title":" Mine ","source":{"kind":"user"}}})" "\n";
  log += R"({"type":"session/title","data":{"title":"Fallback","source":{"kind":"fallback"}}})" "\n";
  log += R"({"type":"subagent/descriptor","data":{"label":"Helper","agentModel":"m-sub"}})" "\n";
  log += R"({"type":"session/title","data":{"title":"Auto"}})" "\n";
  // A line that is not JSON is passed over, yet the offset still reaches the end of the log.
  log += "garbage\n";
  testing::write_file(root_ / "p" / "s" / "session.jsonl", log);

  const FileDelta d = parse(root_ / "p" / "s" / "session.jsonl");
  EXPECT_EQ(d.key, "dsh:S1");
  EXPECT_EQ(d.native_id, "S1");
  EXPECT_EQ(d.offset, log.size());
  EXPECT_EQ(d.kind, model::SessionKind::Subagent);
  EXPECT_EQ(d.parent_key, "dsh:P");
  EXPECT_EQ(d.source, "subagent");
  EXPECT_EQ(d.project_path, "/w");
  EXPECT_EQ(d.custom_title, "Mine");
  EXPECT_EQ(d.ai_title, "Auto");
  EXPECT_EQ(d.model, "m-sub");
  EXPECT_EQ(d.created_at, 50);
  EXPECT_EQ(d.updated_at, 121);
  EXPECT_EQ(d.first_prompt, "Hello");
  // The hook message and the replaced message are not counted, nor is the image part.
  EXPECT_EQ(d.user_msgs, 1);
  EXPECT_EQ(d.assistant_msgs, 1);
  // c1 is named from the assistant's tool-call part and c0 from the tool/call record; the item's
  // isError and the record-level error mark failures, the unknown id zz gives no name, and the
  // text item is skipped.
  EXPECT_EQ(describe(d), (std::vector<std::string>{
                             "user Hello\nthere @100",
                             "meta [hook] hook out @101",
                             "thinking why @110",
                             "assistant answer @110",
                             "assistant [image] @110",
                             "tool_call [bash] ls {{\"command\":\"ls\"}} @110",
                             "tool_call [tool] not json {not json} @110",
                             "tool_result [bash] files @120",
                             "tool_result [grep]  ! @120",
                             "tool_result e ! @121",
                             "meta [interrupt] Turn aborted @131",
                             "meta [compact] Conversation compacted @140",
                         }));
  ASSERT_EQ(d.usage.size(), 2u);
  EXPECT_EQ(d.usage[0], (model::UsageRow{"dsh:m:r1", 110, "m-a", "", 3, 4, 5, 0, 6, 1}));
  // No message id, so the key is the session key plus seq 5, and the model falls back to m-a, the
  // last one known then.
  EXPECT_EQ(d.usage[1], (model::UsageRow{"dsh:S1:5", 111, "m-a", "", 1, 0, 0, 0, 0, 0}));
  const ParseState st = state_of(d);
  EXPECT_EQ(st.key, "dsh:S1");
  EXPECT_EQ(st.model, "m-sub");
  EXPECT_TRUE(st.has_prompt);
}

// Copied history ends at seq 5: the user records at seq 1 and 4 are dropped, while the tool/call
// and title records, which are not filtered, still name the result and set the title.
TEST_F(DshTest, SeededHistoryIsSkipped) {
  std::string log = session_line(R"(,"isSeeded":true)");
  log += user_line(1, 10, "copied");
  log += R"({"type":"tool/call","seq":2,"data":{"callId":"c","name":"bash"}})" "\n";
  log += R"({"type":"session/title","seq":3,"data":{"title":"Kept"}})" "\n";
  log += R"({"type":"session/end-seed","seq":5})" "\n";
  log += user_line(4, 20, "late copy");
  log += user_line(6, 30, "own");
  log += R"({"type":"tool/result","seq":7,"time":31,"data":{"message":{"content":[{"type":"tool-result","toolCallId":"c","content":"r"}]}}})" "\n";
  const fs::path p = root_ / "p" / "s" / "session.jsonl";
  testing::write_file(p, log);
  const FileDelta d = parse(p);
  EXPECT_EQ(d.ai_title, "Kept");
  EXPECT_EQ(describe(d), (std::vector<std::string>{"user own @30", "tool_result [bash] r @31"}));
  EXPECT_EQ(state_of(d).history_start, 5);

  // The boundary carries over to the next parse.
  testing::append_file(p, user_line(3, 40, "still copied") + user_line(8, 50, "mine"));
  // The saved state keeps boundary 5 and the key, so seq 3 is still dropped; first_prompt stays
  // unset because has_prompt was already true.
  const FileDelta next = parse(p, d.offset, state_of(d));
  EXPECT_EQ(next.key, "dsh:S1");
  EXPECT_EQ(describe(next), (std::vector<std::string>{"user mine @50"}));
  EXPECT_FALSE(next.first_prompt);
}

TEST_F(DshTest, CompressedLogFrameByFrame) {
  const std::string l1 = session_line();
  const std::string l2 = user_line(1, 100, "one");
  const std::string l3 = user_line(2, 200, "two");
  const std::string l4 = user_line(3, 300, "three");
  // l3 is split across two frames; a skippable frame sits between frames.
  const std::string f1 = frame(l1 + l2);
  const std::string f2 = skippable("meta");
  const std::string f3 = frame(l3.substr(0, 10));
  const std::string f4 = frame(l3.substr(10));
  const std::string f5 = frame(l4);
  const fs::path p = root_ / "p" / "s" / "session.v1.jsonl.zstd";
  // The last frame is still being written.
  testing::write_file(p, f1 + f2 + f3 + f4 + f5.substr(0, f5.size() - 3));

  // Reading stops at the truncated fifth frame, which still begins with a frame magic and is so
  // taken as unfinished rather than as a bad offset.
  const FileDelta d = parse(p);
  EXPECT_TRUE(d.full_replace);
  EXPECT_EQ(d.offset, f1.size() + f2.size() + f3.size() + f4.size());
  EXPECT_EQ(describe(d), (std::vector<std::string>{"user one @100", "user two @200"}));
  // Lines of one frame share the frame's offset; a line split over frames
  // takes the offset of the frame it began in.
  EXPECT_EQ(d.messages[0].offset, 0);
  EXPECT_EQ(d.messages[1].offset, static_cast<std::int64_t>(f1.size() + f2.size()));

  // The frame completes: the next parse resumes on the boundary.
  testing::write_file(p, f1 + f2 + f3 + f4 + f5);
  const FileDelta next = parse(p, d.offset, state_of(d));
  // Resumed on a frame boundary, so this delta is not a full replacement.
  EXPECT_FALSE(next.full_replace);
  EXPECT_EQ(next.offset, fs::file_size(p));
  EXPECT_EQ(describe(next), (std::vector<std::string>{"user three @300"}));
  EXPECT_EQ(next.key, "dsh:S1");

  // The log was rewritten so the stored offset falls inside a frame: read
  // again from the start with a fresh state.
  testing::write_file(p, frame(l1 + l2 + l3 + l4));
  // Offset 7 lies inside the single new frame, whose bytes there are no frame magic; parse
  // restarts at 0 with fresh state, so all three user messages are counted and first_prompt is set
  // again.
  const FileDelta again = parse(p, 7, state_of(next));
  EXPECT_TRUE(again.full_replace);
  EXPECT_EQ(again.offset, fs::file_size(p));
  EXPECT_EQ(again.user_msgs, 3);
  EXPECT_EQ(again.first_prompt, "one");
}

// A small frame may stand for far more than any line: once a line passes
// the line limit, the complete lines before it are read, the rest of its
// frame is passed over, and the frames after it are read.
TEST_F(DshTest, CompressedLinePastTheLineLimit) {
  // f1 ends mid-line, f2 alone decodes past the limit, and f3 finishes that line, holds the
  // "after" record, then begins another overlong line.
  const std::string huge(kMaxLineBytes + 1, 'x');
  const std::string f1 = frame(session_line() + "{\"type\":\"user/message\",\"data\":{\"content\":\"");
  const std::string f2 = frame(huge);
  const std::string f3 = frame("\"}}\n" + user_line(1, 100, "after") + huge + "\n");
  const std::string f4 = frame(user_line(2, 200, "last"));
  // Keeps the compressed file small: the point is that little input decodes to more than the
  // limit.
  ASSERT_LT(f1.size() + f2.size() + f3.size() + f4.size(), std::size_t{1} << 20);
  const fs::path p = root_ / "p" / "s" / "session.v1.jsonl.zstd";
  testing::write_file(p, f1 + f2 + f3 + f4);

  // The session line in f1 is read once f2 overflows and carry is cut back to its last newline;
  // the tail of the first long line at the start of f3 is no record and is passed over.
  const FileDelta d = parse(p);
  EXPECT_EQ(d.offset, fs::file_size(p));
  EXPECT_EQ(d.key, "dsh:S1");
  EXPECT_EQ(describe(d), (std::vector<std::string>{"user after @100", "user last @200"}));
}

TEST_F(DshTest, RecordsWithoutSessionAndMissingLogs) {
  const fs::path p = root_ / "p" / "s" / "session.jsonl";
  testing::write_file(p, user_line(1, 1, "orphan"));
  // A record before any session record leaves no key, so its message is dropped while the offset
  // still moves to the end.
  const FileDelta d = parse(p);
  EXPECT_EQ(d.key, "");
  EXPECT_TRUE(d.messages.empty());
  EXPECT_EQ(d.offset, fs::file_size(p));

  // A vanished log goes to the line reader, which without an archived copy
  // reports that it is not found.
  EXPECT_FALSE(try_parse(root_ / "p" / "gone" / "session.jsonl"));
  // A missing compressed log is not decompressed; it also goes to the line reader and fails the
  // same way.
  EXPECT_FALSE(try_parse(root_ / "p" / "gone" / "session.jsonl.zstd"));
}

}  // namespace
}  // namespace lumivore_core::adapters::dsh
