#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/reader.h"
#include "testing/session_delta.h"
#include "testing/test_index.h"
#include "testing/index_fixture.h"

namespace lumivore_core::index {
namespace {

using model::Agent;
using testing::at;

class SearchTest : public testing::IndexFixture {
 protected:
  void TearDown() override { set_agents_off({}); }

  // One line per hit: "key|seq|kind|minutes|snippet|parent title".
  static std::string hits(Reader& db, std::string_view text, const SearchFilter& filter = {}, std::int64_t limit = 400) {
    return lines(db.search_in(text, filter, limit));
  }

  static std::string lines(const Result<std::vector<SearchHit>>& found) {
    if (!found) return "error: " + found.error().to_string();
    std::string out;
    for (const SearchHit& h : *found) {
      out += h.session.key + "|" + std::to_string(h.seq) + "|" + std::string(to_text(h.kind)) + "|" +
             (h.ts ? std::to_string(testing::minutes_of(*h.ts)) : "-") + "|" + h.snippet + "|" +
             h.parent_title.value_or("-") + "\n";
    }
    return out;
  }
};

// Title hits (updated_at, most recent first) come before message hits
// (newest first, undated last).
TEST_F(SearchTest, HitsForTextAndScope) {
  struct Case {
    const char* name;
    const char* text;
    SearchFilter filter;
    std::int64_t limit;
    std::string hits;
  };
  const Case cases[] = {
      // Full text: every term has three or more characters; the excerpt is
      // a window of 24 characters, its line feeds turned into blanks. Only
      // user and assistant messages are indexed; the internal session gives
      // a message hit but no title hit; the orphan has no parent title.
      {"trigram", "parser", {}, 400,
       "claude:gone/agent-x|-1|meta|330|orphan work on the parser|-\n"
       "claude:p|-1|meta|300|Refactor the parser|-\n"
       "codex:h|-1|meta|210|hidden work on the parser|-\n"
       "claude:gone/agent-x|0|user|310|orphan work on the «parser»|-\n"
       "codex:h|0|user|180|hidden work on the «parser»|-\n"
       "claude:int|0|user|170|internal «parser» summary|-\n"
       "claude:p|1|assistant|120|«Parser» refactored. The tokenizer now streams t…|-\n"
       "claude:p|0|user|60|please refactor the «parser»|-\n"
       "claude:p|6|user|-|an undated note about the «parser»|-\n"},
      {"a sub-agent's hit carries its parent's title", "lexer", {}, 400,
       "claude:p/agent-a|-1|meta|180|explore the lexer|Refactor the parser\n"
       "claude:p|5|user|180|now add tests for the «lexer»|-\n"
       "claude:p/agent-a|1|assistant|160|the «lexer» lives in lex.cc|Refactor the parser\n"
       "claude:p/agent-a|0|user|150|explore the «lexer»|Refactor the parser\n"},
      // Every term must occur; the title matches the whole text.
      {"two terms", "flaky test", {}, 400,
       "codex:q|-1|meta|1500|Flaky test hunt|-\n"
       "codex:q|1|assistant|300|The \"«flaky»\" test is fixed|-\n"
       "codex:q|0|user|240|fix the «flaky» test|-\n"},
      {"terms in any order, split at runs of white space", "test \t flaky", {}, 400,
       "codex:q|1|assistant|300|The \"«flaky»\" test is fixed|-\n"
       "codex:q|0|user|240|fix the «flaky» test|-\n"},
      {"quotes are matched literally", "\"flaky\"", {}, 400,
       "codex:q|1|assistant|300|The «\"flaky\"» test is fixed|-\n"},
      // LIKE: a term under three characters, ASCII letters in any case; the
      // excerpt marks the earliest term.
      {"short term", "CC", {}, 400, "claude:p/agent-a|1|assistant|160|the lexer lives in lex.«cc»|Refactor the parser\n"},
      {"one short term of two", "lexer cc", {}, 400,
       "claude:p/agent-a|1|assistant|160|the «lexer» lives in lex.cc|Refactor the parser\n"},
      // Two characters in six bytes: too short for the trigram index.
      {"short in characters, not bytes", "\xE6\x9E\x84\xE5\xBB\xBA", {}, 400,
       "claude:p/agent-b|-1|meta|250|check the build \xE6\x9E\x84\xE5\xBB\xBA|Refactor the parser\n"
       "claude:p/agent-b|0|user|240|check the build \xC2\xAB\xE6\x9E\x84\xE5\xBB\xBA\xC2\xBB|Refactor the parser\n"},
      // The excerpt: 40 characters on each side of the match.
      {"excerpt window", "zq", {}, 400,
       "claude:shown|1|assistant|60|" + std::string(40, 'a') + "«ZQ»" + std::string(40, 'b') + "…|-\n"},
      {"since", "parser", {.since = at(4)}, 400,
       "claude:gone/agent-x|-1|meta|330|orphan work on the parser|-\n"
       "claude:p|-1|meta|300|Refactor the parser|-\n"
       "claude:gone/agent-x|0|user|310|orphan work on the «parser»|-\n"},
      {"agent", "parser", {.agent = Agent::Codex}, 400,
       "codex:h|-1|meta|210|hidden work on the parser|-\n"
       "codex:h|0|user|180|hidden work on the «parser»|-\n"},
      {"project", "refactor", {.project = "/w/alpha"}, 400,
       "claude:p|-1|meta|300|Refactor the parser|-\n"
       "claude:p|1|assistant|120|Parser «refactor»ed. The tokenizer now streams tokens|-\n"
       "claude:p|0|user|60|please «refactor» the parser|-\n"},
      {"limit caps message hits only", "parser", {}, 2,
       "claude:gone/agent-x|-1|meta|330|orphan work on the parser|-\n"
       "claude:p|-1|meta|300|Refactor the parser|-\n"
       "codex:h|-1|meta|210|hidden work on the parser|-\n"
       "claude:gone/agent-x|0|user|310|orphan work on the «parser»|-\n"
       "codex:h|0|user|180|hidden work on the «parser»|-\n"},
      // Thinking, tool calls and tool results are never hits.
      {"not in other kinds", "grep", {}, 400, ""},
      {"nothing", "zebra", {}, 400, ""},
      {"blank", " \t ", {}, 400, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hits(db(), c.text, c.filter, c.limit), c.hits) << c.name;
  }
}

TEST_F(SearchTest, HiddenAndScriptRunSessionsAreSearchedSwitchedOffAgentsAreNot) {
  auto ro = Reader::open(index_path());
  ASSERT_TRUE(ro) << ro.error().to_string();
  EXPECT_EQ(hits(*ro, "starred"),
            "cursor:r|-1|meta|390|starred and hidden|-\n"
            "cursor:r|0|user|390|«starred» and hidden|-\n");
  EXPECT_EQ(hits(*ro, "review"),
            "claude:ai|-1|meta|425|review this diff|-\n"
            "claude:ai|0|user|420|«review» this diff|-\n");
  set_agents_off({"codex"});
  EXPECT_EQ(hits(*ro, "flaky"), "");
  EXPECT_EQ(hits(*ro, "fl"), "");
}

// The limit still applies to message hits only; every agent and project
// is searched.
TEST_F(SearchTest, UnscopedSearchIsTheScopedOneWithoutAScope) {
  EXPECT_EQ(lines(db().search("parser", 2)),
            "claude:gone/agent-x|-1|meta|330|orphan work on the parser|-\n"
            "claude:p|-1|meta|300|Refactor the parser|-\n"
            "codex:h|-1|meta|210|hidden work on the parser|-\n"
            "claude:gone/agent-x|0|user|310|orphan work on the «parser»|-\n"
            "codex:h|0|user|180|hidden work on the «parser»|-\n");
  EXPECT_EQ(lines(db().search("flaky", 400)), hits(db(), "flaky"));
  EXPECT_EQ(lines(db().search("\t", 400)), "");
}

TEST(SearchErrorTest, BlankTextRunsNoStatementAndFailuresAreReturned) {
  testing::TempDir dir;
  testing::TestIndex index(dir / "index.db");
  ASSERT_TRUE(index.writer().conn().exec("DROP TABLE messages_fts"));
  Reader* db = &index.reader();
  const auto blank = db->search_in("  ", {}, 10);
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->empty());
  const auto broken = db->search_in("parser", {}, 10);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().to_string(), "no such table: messages_fts");
  const auto unscoped = db->search("parser", 10);
  ASSERT_FALSE(unscoped);
  EXPECT_EQ(unscoped.error().to_string(), "no such table: messages_fts");
}

// A word in more than a thousand messages is paged through the time index;
// the page must be the one the plain statement gives: newest first, equal
// times newest row first, only user and assistant messages, in range, and
// without switched-off agents.
TEST(SearchManyMatchesTest, APageOfACommonWordIsTheNewestMatches) {
  testing::TempDir dir;
  testing::TestIndex index(dir / "index.db");
  struct Expected {
    std::int64_t ts;
    std::int64_t order;  // insertion order, which is the row ids' order
    std::string key;
    std::int64_t seq;
  };
  std::vector<Expected> all;
  model::FileDelta a = testing::session_delta(Agent::Claude, "claude:a", "/w/a", at(0), at(9));
  model::FileDelta b = testing::session_delta(Agent::Codex, "codex:b", "/w/b", at(0), at(9));
  for (int i = 0; i < 1400; ++i) {
    model::FileDelta& d = i % 2 == 0 ? a : b;
    model::MsgRow m;
    m.kind = (i / 2) % 2 == 0 ? model::MsgKind::User : model::MsgKind::Assistant;
    m.text = "a needle, number " + std::to_string(i);
    m.ts = at(1) + (i / 2) * 1000;  // the two sessions' messages pair up on equal times
    m.offset = static_cast<std::int64_t>(d.messages.size()) * 10;
    all.push_back({*m.ts, (i % 2) * 100000 + static_cast<std::int64_t>(d.messages.size()), d.key,
                   static_cast<std::int64_t>(d.messages.size())});
    d.messages.push_back(std::move(m));
  }
  model::MsgRow thought;
  thought.kind = model::MsgKind::Thinking;
  thought.text = "a newer needle nobody searches";
  thought.ts = at(8);
  thought.offset = 999999;
  a.messages.push_back(thought);
  a.user_msgs = b.user_msgs = 350;
  a.assistant_msgs = b.assistant_msgs = 350;
  index.apply({a, b});
  std::ranges::sort(all, [](const Expected& x, const Expected& y) {
    return x.ts != y.ts ? x.ts > y.ts : x.order > y.order;
  });

  const auto page = [&](const SearchFilter& filter, std::int64_t limit) {
    auto found = index.reader().search_in("needle", filter, limit);
    EXPECT_TRUE(found) << found.error().to_string();
    std::string out;
    if (!found) return out;
    for (const SearchHit& h : *found) {
      out += h.session.key + "|" + std::to_string(h.seq) + (h.snippet.find("«needle»") == std::string::npos ? "?" : "") +
             " ";
    }
    return out;
  };
  const auto expected = [&](auto keep, std::size_t limit) {
    std::string out;
    for (const Expected& e : all) {
      if (limit == 0) break;
      if (!keep(e)) continue;
      out += e.key + "|" + std::to_string(e.seq) + " ";
      --limit;
    }
    return out;
  };
  const auto every = [](const Expected&) { return true; };

  EXPECT_EQ(page({}, 30), expected(every, 30));
  EXPECT_EQ(page({}, 1), expected(every, 1));
  SearchFilter range;
  range.since = at(1) + 100 * 1000;
  range.until = at(1) + 200 * 1000;
  EXPECT_EQ(page(range, 30), expected([&](const Expected& e) { return e.ts >= *range.since && e.ts < *range.until; }, 30));
  SearchFilter claude;
  claude.agent = Agent::Claude;
  const auto only_claude = [](const Expected& e) { return e.key == "claude:a"; };
  EXPECT_EQ(page(claude, 30), expected(only_claude, 30));
  set_agents_off({"codex"});
  EXPECT_EQ(page({}, 30), expected(only_claude, 30));
  set_agents_off({});
}

}  // namespace
}  // namespace lumivore_core::index
