/*
 * Checks the context breakdown in two layers. The first is the pure ContextData rules (token
 * estimate, moments, snapshots) on calls and items built by hand. The second is load() end to end
 * on a one-session index that the fixture writes, with or without a log beside it. The fixture
 * first records log lines and their byte offsets, then points messages at them, indexes the
 * session and runs load. The traced numbers in the comments are the arithmetic the implementation
 * must reproduce.
 */
#include "analysis/context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore_core::context {
namespace {

using model::MsgKind;

// Characters are counted, not bytes: 36 letters make 36 / 3.6 = 10, and é, two bytes in UTF-8,
// still adds only 0.28. Fractions round to the nearest token, with halves going up.
TEST(ContextTest, EstimateCountsWideCharactersWhole) {
  EXPECT_EQ(estimate_tokens(std::string(36, 'a')), 10);
  EXPECT_EQ(estimate_tokens("中文"), 2);
  EXPECT_EQ(estimate_tokens(""), 0);
  EXPECT_EQ(estimate_tokens("한글ｱ"), 3);
  EXPECT_EQ(estimate_tokens("abcde"), 1);     // 1.39
  EXPECT_EQ(estimate_tokens("abcdefghi"), 3);  // 2.5 rounds away from zero
  EXPECT_EQ(estimate_tokens("é中"), 1);         // 0.28 + 1
}

// Only time, model, input and reasoning are set, so the snapshot totals in these tests equal the
// input.
index::UsageCall call_at(std::int64_t ts, std::int64_t input, std::int64_t reasoning = 0) {
  index::UsageCall c;
  c.ts = ts;
  c.model = "m";
  c.input = input;
  c.reasoning = reasoning;
  return c;
}

// Every test item has seq 0 and the part that part_of gives its kind, so items differ only in
// time, size, kind and label.
Item item(std::optional<std::int64_t> ts, std::int64_t tokens, MsgKind kind, std::string label = "i") {
  return Item{ts, std::move(label), 0, tokens, kind, part_of(kind)};
}

// Items alone give nothing: both moments and snapshots hang on calls.
TEST(ContextTest, WithoutCallsThereAreNoMomentsOrSnapshots) {
  ContextData d;
  d.items = {item(1, 5, MsgKind::User)};
  EXPECT_TRUE(d.moments().empty());
  EXPECT_FALSE(d.snapshot(0));
}

TEST(ContextTest, MomentsAndSnapshotAroundCompactions) {
  ContextData d;
  d.keeps_thinking = true;
  d.compactions = {1000, 5000};
  d.calls = {call_at(500, 10), call_at(2000, 20), call_at(6000, 300)};
  d.items = {item(400, 1, MsgKind::User), item(5000, 7, MsgKind::Assistant), item(6000, 9, MsgKind::ToolResult),
             item(6001, 100, MsgKind::User), item(std::nullopt, 50, MsgKind::User)};
  // Call 2 is both the latest and the peak, so it appears once. Compaction 1 at 1000 follows call
  // 0 (500), and compaction 2 at 5000 follows call 1 (2000).
  EXPECT_EQ(d.moments(), (std::vector<Moment>{{2, "最新"}, {0, "第 1 次压缩前"}, {1, "第 2 次压缩前"}}));
  // The window at call 2 starts at the last compaction, 5000. The user item at 400 is gone, the
  // items at 5000 and 6000 count, the one at 6001 is after the call, and the untimed one enters no
  // snapshot. So counted is 7 + 9 = 16 and the base is 300 − 16 = 284.
  const auto snap = d.snapshot(2);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->ts, 6000);
  EXPECT_EQ(snap->total, 300);
  EXPECT_EQ(snap->counted, 16);
  ASSERT_EQ(snap->top.size(), 2u);
  EXPECT_EQ(snap->top[0].tokens, 9);
  EXPECT_EQ(snap->parts[0], std::pair(Part::Base, std::int64_t{284}));
  EXPECT_EQ(snap->parts[3], std::pair(Part::Reply, std::int64_t{7}));
  EXPECT_EQ(snap->parts[6], std::pair(Part::ToolResult, std::int64_t{9}));
  EXPECT_FALSE(d.snapshot(3));

  // With call 1 as the peak, compaction 2 would name the same call, so it is listed once, as the
  // peak. The order is latest, then peak, then compactions.
  d.calls[1].input = 900;  // the peak is now call 1, before compaction 2
  EXPECT_EQ(d.moments(), (std::vector<Moment>{{2, "最新"}, {1, "峰值"}, {0, "第 1 次压缩前"}}));
}

// Compaction k at k·100 − 50 follows call k − 1. Of the seven, only the last five, numbered 3 to 7
// counting from the first, give moments.
TEST(ContextTest, OnlyTheLastFiveCompactionsGiveMoments) {
  ContextData d;
  for (std::int64_t i = 0; i < 8; ++i) d.calls.push_back(call_at(i * 100, 1));
  for (std::int64_t i = 1; i <= 7; ++i) d.compactions.push_back(i * 100 - 50);
  std::vector<std::string> labels;
  for (const Moment& m : d.moments()) labels.push_back(m.label);
  // Calls are equal: the last is also the peak.
  EXPECT_EQ(labels, (std::vector<std::string>{"最新", "第 3 次压缩前", "第 4 次压缩前", "第 5 次压缩前",
                                              "第 6 次压缩前", "第 7 次压缩前"}));
}

TEST(ContextTest, SnapshotDropsEarlierThinkingUnlessTheAgentKeepsIt) {
  ContextData d;
  d.calls = {call_at(100, 5)};
  d.items = {item(10, 40, MsgKind::Thinking), item(20, 3, MsgKind::User), item(30, 4, MsgKind::Thinking)};
  auto snap = d.snapshot(0);
  ASSERT_TRUE(snap);
  // Without keeps_thinking, thinking older than the last user item is left out: 3 + 4 = 7, and the
  // 40 at time 10 is dropped. The call's 5 is below that, so the base is 0, not negative.
  EXPECT_EQ(snap->counted, 7);
  EXPECT_EQ(snap->parts[0].second, 0);  // the call is smaller than its items: no base
  d.keeps_thinking = true;
  snap = d.snapshot(0);
  // Keeping thinking brings it back: 40 + 3 + 4 = 47, and it becomes the largest item.
  EXPECT_EQ(snap->counted, 47);
  EXPECT_EQ(snap->top.front().tokens, 40);
}

TEST(ContextTest, SnapshotKeepsTheFifteenLargestWithTiesInTimeOrder) {
  ContextData d;
  d.keeps_thinking = true;
  d.calls = {call_at(1000, 5)};
  // Twenty items of three sizes, the large ones spread among the rest.
  const std::vector<std::int64_t> sizes = {3, 7, 3, 9, 7, 3, 7, 3, 9, 7, 3, 7, 3, 7, 3, 9, 7, 3, 7, 3};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    d.items.push_back(item(static_cast<std::int64_t>(i), sizes[i], MsgKind::User, std::to_string(i)));
  }
  // The three 9s (items 3, 8, 15) and all eight 7s fill eleven places. The last four go to the
  // earliest 3s, items 0, 2, 5 and 7, since equal sizes keep their time order.
  const auto snap = d.snapshot(0);
  ASSERT_TRUE(snap);
  std::vector<std::string> labels;
  for (const Item& i : snap->top) labels.push_back(i.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"3", "8", "15", "1", "4", "6", "9", "11", "13", "16", "18", "0", "2",
                                              "5", "7"}));
}

TEST(ContextTest, CompactionMomentsFollowCallTimesOutOfOrder) {
  ContextData d;
  // Latest means the last call in the vector, index 3 at time 200, not the greatest time, 500. For
  // each compaction the chosen call is the last one in vector order whose time precedes it. So 400
  // picks call 3, which as the latest gives no second moment.
  d.calls = {call_at(300, 1), call_at(100, 1), call_at(500, 1), call_at(200, 1)};
  d.compactions = {50, 150, 400};
  // 50 has no call before it; 150 follows call 1 only; 400 follows call 3 last.
  EXPECT_EQ(d.moments(), (std::vector<Moment>{{3, "最新"}, {1, "第 2 次压缩前"}}));
}

// A session in an index of its own, with its log beside it.
class ContextLoadTest : public ::testing::Test {
 protected:
  // Places home and data under the temp dir and clears both DB variables, so no path from the
  // caller's environment is in play.
  ContextLoadTest() {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string()).set("LUMIVORE_DATA_DIR", (dir_ / "data").string());
    env_.unset("LUMIVORE_DB").unset("QW_DB");
  }

  // Appends a log line and returns its offset.
  std::int64_t line(const std::string& json) {
    // The offset is the byte length before appending, that is, where this line starts; it is the
    // value messages store to find their line.
    const std::int64_t offset = static_cast<std::int64_t>(log_.size());
    log_ += json + "\n";
    return offset;
  }

  void message(MsgKind kind, std::string text, std::int64_t offset, std::int64_t ts,
               std::optional<std::string> name = std::nullopt) {
    model::MsgRow m;
    m.kind = kind;
    m.text = std::move(text);
    m.offset = offset;
    m.ts = ts;
    m.name = std::move(name);
    delta_.messages.push_back(std::move(m));
  }

  // Indexes the recorded messages and usage as one main session keyed "<agent id>:s" with
  // full_replace, then runs load on it. A failed load is reported and gives an empty ContextData,
  // so the caller's checks fail instead of crashing.
  ContextData load_session(model::Agent agent, bool write_log = true) {
    const std::filesystem::path log = dir_ / "s.jsonl";
    // Skipping the write leaves the path without a file, as for a log that can no longer be read.
    if (write_log) testing::write_file(log, log_);
    delta_.agent = agent;
    delta_.path = log.string();
    delta_.key = std::string(agent.id()) + ":s";
    delta_.kind = model::SessionKind::Main;
    delta_.created_at = 0;
    delta_.updated_at = 1;
    delta_.full_replace = true;
    testing::TestIndex index(dir_ / "data" / "index.db");
    index.apply({delta_});
    auto info = index.reader().session(delta_.key);
    EXPECT_TRUE(info && *info);
    auto data = load(index.reader(), **info);
    EXPECT_TRUE(data) << data.error().to_string();
    return data ? std::move(data).value() : ContextData();
  }

  std::vector<std::string> items(const ContextData& d) {
    std::vector<std::string> out;
    for (const Item& i : d.items)
      out.push_back(i.label + " " + std::to_string(i.tokens) + " @" + (i.ts ? std::to_string(*i.ts) : "-"));
    return out;
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  std::string log_;
  model::FileDelta delta_;
};

std::string text_of(std::size_t n, char c) { return std::string(n, c); }

TEST_F(ContextLoadTest, ClaudeLogScalesMessagesAndAddsAttachmentsAndHiddenThinking) {
  // The user's line measures its content only; bookkeeping members do not count.
  const std::int64_t l0 = line(R"({"type":"user","uuid":"u1","timestamp":"1970-01-01T00:00:01Z","message":{"role":"user","content":")" +
                               text_of(36, 'u') + R"("}})");
  // The label is the text's first line, "prompt", while the tokens come from what the line's
  // content measures.
  message(MsgKind::User, "prompt\n" + text_of(36, 'u'), l0, 1000);
  // Three messages from one line estimated 10, 30 and 60, measured 50.
  const std::int64_t l1 = line(
      R"({"type":"assistant","timestamp":"1970-01-01T00:00:02Z","message":{"id":"r1","model":"claude-x","content":[{"type":"text","text":")" +
      text_of(180, 'a') + R"("}],"usage":{"output_tokens":300}}})");
  message(MsgKind::Assistant, text_of(36, 'a'), l1, 2000);
  // A tool call is labelled with its tool name and the first 90 characters after the leading blank
  // lines.
  message(MsgKind::ToolCall, "\n  \n" + text_of(108, 'b'), l1, 2000, "Bash");
  message(MsgKind::Thinking, text_of(216, 'c'), l1, 2000);
  // A second reply whose output barely exceeds what it shows: no thinking item.
  const std::int64_t l2 = line(
      R"({"type":"assistant","timestamp":"1970-01-01T00:00:03Z","message":{"id":"r2","content":[{"type":"text","text":")" +
      text_of(2340, 'd') + R"("}],"usage":{"output_tokens":800}}})");
  message(MsgKind::Assistant, "", l2, 3000);
  // An image block counts 1,600 whatever its size.
  const std::int64_t l3 = line(
      R"({"type":"user","timestamp":"1970-01-01T00:00:04Z","message":{"content":[{"type":"image","source":{"data":")" +
      text_of(5000, 'z') + R"("}},{"type":"tool_result","content":")" + text_of(36, 'r') + R"("}]}})");
  message(MsgKind::ToolResult, "[image]", l3, 4000, "Read");
  line(R"({"type":"attachment","timestamp":"1970-01-01T00:00:05Z","attachment":{"type":"file","content":")" +
       text_of(36, 'f') + R"("}})");
  line("not json");

  const ContextData d = load_session(model::Agent::Claude);
  EXPECT_TRUE(d.measured);
  EXPECT_TRUE(d.keeps_thinking);
  // The user's 36 letters measure 10. The l1 messages, estimated 10, 30 and 60, are scaled by
  // 50/100 to 5, 15 and 30, and output 300 less the 50 shown adds 250 of unseen thinking. The
  // empty reply takes its line's 650. The image's 1,600 plus 10 of text make 1,610. The attachment
  // enters as an injected item, and the bad line is skipped.
  EXPECT_EQ(items(d), (std::vector<std::string>{
                          "prompt 10 @1000",
                          text_of(36, 'a') + " 5 @2000",
                          "Bash · " + text_of(90, 'b') + " 15 @2000",
                          text_of(90, 'c') + " 30 @2000",
                          "思考（日志未记录原文，按输出 token 推算） 250 @2000",
                          " 650 @3000",
                          "Read · [image] 1610 @4000",
                          "注入 · file 10 @5000",
                      }));
}

TEST_F(ContextLoadTest, GoneLogLeavesEstimatesAndCodexThinkingBecomesReasoning) {
  const std::int64_t l0 = line(R"({"timestamp":"1970-01-01T00:00:01Z","payload":{"text":"x"}})");
  message(MsgKind::User, text_of(36, 'u'), l0, 1000);
  message(MsgKind::Thinking, text_of(36, 't'), l0, 1000);
  message(MsgKind::Meta, "", 99, 1500, "compact");
  model::UsageRow u;
  u.dedup_key = "k1";
  u.ts = 2000;
  u.model = "gpt-5.5";
  u.input = 50;
  u.reasoning = 77;
  delta_.usage.push_back(u);
  // With no log file nothing is measured, and Codex does not keep thinking.
  const ContextData d = load_session(model::Agent::Codex, /*write_log=*/false);
  EXPECT_FALSE(d.measured);
  EXPECT_FALSE(d.keeps_thinking);
  EXPECT_EQ(d.compactions, (std::vector<std::int64_t>{1500}));
  // The thinking message gives no item. Instead, the usage row's 77 reasoning tokens appear at the
  // call's time, and the compaction marker stays as an item of its own.
  EXPECT_EQ(items(d), (std::vector<std::string>{text_of(36, 'u') + " 10 @1000", " 1 @1500",
                                                "推理（加密，按用量记录的 reasoning token） 77 @2000"}));
  ASSERT_EQ(d.calls.size(), 1u);
  // The window is known because the one call names a model.
  EXPECT_TRUE(d.window);
}

}  // namespace
}  // namespace lumivore_core::context
