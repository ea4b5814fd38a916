/*
 * Tests the search rules, first in isolation with hand-built hits and transcripts, then over the
 * index fixture, where real queries go through search_filter and group_hits. The cases cover the
 * two-character threshold, the filter per scope and range, and the grouping of title and message
 * hits. They also cover wrapping navigation, and the turn to unfold and the row to scroll to when
 * a match is revealed.
 */
#include "workbench/search_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/index_fixture.h"

namespace lumivore::workbench {
namespace {

namespace model = lumivore_core::model;
using lumivore_core::testing::IndexFixture;
using lumivore_core::testing::kDay;
using lumivore_core::testing::kDay1;

TEST(SearchRules, SearchesFromTwoCharacters) {
  // "中" is one code point but three UTF-8 bytes, so it fails, while two ASCII spaces pass.
  const std::pair<const char*, bool> cases[] = {
      {"", false}, {"a", false}, {"ab", true}, {"中", false}, {"中文", true}, {"  ", true},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(searchable(text), expected) << text;
}

TEST(SearchRules, FilterFollowsScopeAndRange) {
  const std::int64_t now = kDay1 + 10 * kDay;
  EXPECT_FALSE(search_filter(ListScope::starred(), std::nullopt, now).agent);
  EXPECT_FALSE(search_filter(ListScope::starred(), std::nullopt, now).project);
  EXPECT_EQ(search_filter(ListScope::of_agent(model::Agent::Codex), std::nullopt, now).agent, model::Agent::Codex);
  EXPECT_EQ(search_filter(ListScope::of_project("/w/beta"), std::nullopt, now).project, "/w/beta");
  // The day count becomes milliseconds: 7 days lie 604,800,000 ms before now.
  EXPECT_EQ(search_filter(ListScope::all(), 7, now).since, now - 7 * 86'400'000);
  EXPECT_FALSE(search_filter(ListScope::all(), std::nullopt, now).since);
}

// A negative seq gets the Meta kind, as a title row; any other seq gets User.
SearchHit row(const char* key, std::int64_t seq, const char* snippet, std::int64_t ts) {
  SearchHit hit;
  hit.session.key = key;
  hit.seq = seq;
  hit.kind = seq < 0 ? model::MsgKind::Meta : model::MsgKind::User;
  hit.snippet = snippet;
  hit.ts = ts;
  return hit;
}

TEST(SearchRules, GroupsTitleAndMessageMatchesPerSession) {
  // Session s gets a title row, message 12, the title again, message 5 and message 12 again.
  // Session t has one message, and u only a title.
  const SearchHit hits[] = {
      row("s", -1, "title", 100), row("t", 3, "t3", 40), row("s", 12, "m12", 90),
      row("s", -1, "title again", 100), row("s", 5, "m5", 50), row("s", 12, "m12 again", 90),
      row("u", -1, "only title", 10),
  };
  const std::vector<HitGroup> groups = group_hits(hits);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].session.key, "s");
  // The repeated title row added no position, and the second 12 is kept.
  EXPECT_EQ(groups[0].positions, (std::vector<std::int64_t>{12, 5, 12}));  // duplicates kept
  // The first message match, 12, replaced the title row's snippet, time and kind; the later
  // matches left them alone.
  EXPECT_EQ(groups[0].snippet, "m12");
  EXPECT_EQ(groups[0].head_ts, 90);
  EXPECT_EQ(groups[0].head_kind, model::MsgKind::User);
  EXPECT_EQ(groups[1].session.key, "t");
  EXPECT_TRUE(groups[2].positions.empty());
  EXPECT_EQ(groups[2].snippet, "only title");

  const std::optional<HitNav> nav = hit_nav_for(groups[0]);
  ASSERT_TRUE(nav);
  // Navigation sorts and de-duplicates, then starts at 12 because it arrived first, so the counter
  // reads 2 / 2.
  EXPECT_EQ(nav->positions, (std::vector<std::int64_t>{5, 12}));
  EXPECT_EQ(nav->position(), 12);
  EXPECT_EQ(hit_counter(*nav), "2 / 2");
  EXPECT_FALSE(hit_nav_for(groups[2]));  // a title-only group opens without moving
}

TEST(SearchRules, StepsWrapBothWays) {
  HitNav nav{"s", {1, 4, 9}, 0};
  step_hit(nav, -1);
  // Stepping back from index 0 wraps to the last index, 2.
  EXPECT_EQ(nav.current, 2u);
  step_hit(nav, +1);
  // Stepping forward from the last index wraps to 0.
  EXPECT_EQ(nav.current, 0u);
  step_hit(nav, +1);
  EXPECT_EQ(nav.position(), 4);
}

// Nine messages with seq 0 to 8 and only their kinds set, forming three user turns.
std::vector<Message> transcript() {
  // u0 a1 c2 r3 | u4 a5 a6 | u7 a8
  const model::MsgKind kinds[] = {model::MsgKind::User, model::MsgKind::Assistant, model::MsgKind::ToolCall,
                                  model::MsgKind::ToolResult, model::MsgKind::User, model::MsgKind::Assistant,
                                  model::MsgKind::Assistant, model::MsgKind::User, model::MsgKind::Assistant};
  std::vector<Message> out;
  for (std::int64_t i = 0; i < 9; ++i) {
    Message m;
    m.seq = i;
    m.kind = kinds[i];
    out.push_back(std::move(m));
  }
  return out;
}

TEST(SearchRules, RevealUnfoldsOnlyTheTurnHoldingTheMatch) {
  const std::vector<TranscriptEntry> folded = fold_turns(build_entries(transcript(), false), {});
  ASSERT_EQ(folded.size(), 6u);  // U0 {A1 [2/3]} U4 {A5 A6} U7 {A8}
  // Position 6 lies in the second folded turn, A5 and A6, at row 3; position 3 lies in the first
  // turn, at row 1.
  EXPECT_EQ(turn_spanning(folded, 6), 3u);
  EXPECT_EQ(turn_spanning(folded, 3), 1u);
  EXPECT_FALSE(turn_spanning(folded, 4));  // a prompt is never folded
  // No turn reaches a position past the last seq.
  EXPECT_FALSE(turn_spanning(folded, 20));

  // Unfolding is keyed by the turn's first seq. The second turn's replies become rows 3 and 4,
  // while the first and last turns stay folded.
  const std::vector<TranscriptEntry> opened =
      fold_turns(build_entries(transcript(), false), {first_seq(folded[3])});
  ASSERT_EQ(opened.size(), 7u);
  EXPECT_EQ(opened[1].kind, EntryKind::Turn);
  EXPECT_EQ(opened[3].kind, EntryKind::Reply);
  EXPECT_EQ(opened[5].kind, EntryKind::User);
  EXPECT_EQ(opened[6].kind, EntryKind::Turn);
  // Row 3 holds A5, whose last seq is 5, so the first row reaching 6 is row 4.
  EXPECT_EQ(first_row_reaching(opened, 6), 4u);
  EXPECT_FALSE(first_row_reaching(opened, 20));  // past the end: no scroll
}

class SearchOverIndex : public IndexFixture {
 protected:
  // Searches as of day eight after kDay1, through search_filter and group_hits with kSearchLimit;
  // a failed query records a test failure and yields no groups.
  static std::vector<HitGroup> search(const char* text, const ListScope& scope, std::optional<std::int64_t> days) {
    auto hits = db().search_in(text, search_filter(scope, days, kDay1 + 8 * kDay), kSearchLimit);
    EXPECT_TRUE(hits) << hits.error().to_string();
    return hits ? group_hits(*hits) : std::vector<HitGroup>{};
  }
};

TEST_F(SearchOverIndex, ScopeAndRangeNarrowTheGroups) {
  const auto all = search("parser", ListScope::all(), std::nullopt);
  const auto starred = search("parser", ListScope::starred(), std::nullopt);
  ASSERT_FALSE(all.empty());
  ASSERT_EQ(starred.size(), all.size());  // Starred searches every session
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(starred[i].session.key, all[i].session.key);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Every pair of groups is compared, so each session appears in one group only.
    for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i].session.key, all[j].session.key);
  }
  const auto parent = std::ranges::find_if(all, [](const HitGroup& g) { return g.session.key == "claude:p"; });
  ASSERT_NE(parent, all.end());
  EXPECT_FALSE(parent->positions.empty());
  // The fixture's parent session matches in a message, and its snippet contains the « marker.
  EXPECT_NE(parent->snippet.find("«"), std::string::npos);

  for (const HitGroup& g : search("flaky", ListScope::of_agent(model::Agent::Claude), std::nullopt)) {
    EXPECT_EQ(g.session.agent, model::Agent::Claude);
  }
  const auto codex = search("flaky", ListScope::of_agent(model::Agent::Codex), std::nullopt);
  ASSERT_EQ(codex.size(), 1u);
  const auto week = search("flaky", ListScope::all(), 7);
  ASSERT_EQ(week.size(), 1u);
  EXPECT_LT(week[0].positions.size(), codex[0].positions.size());  // only the second day's match
  // A one-day range reaches no matching session at all.
  EXPECT_TRUE(search("flaky", ListScope::all(), 1).empty());
}

}  // namespace
}  // namespace lumivore::workbench
