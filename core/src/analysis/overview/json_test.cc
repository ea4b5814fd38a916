/*
 * Tests the text form of the overview document: to_text writes members in a fixed order with no
 * spaces, parse reads that text back to an equal value, and non-finite floats are written as null.
 * Two helpers build the exact text of an empty document and a document with every record set. A
 * table of single edits to the full text then checks which changes still read: parse rejects
 * malformed input but accepts missing records, unknown members and missing agent ids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/json.h"
#include "analysis/overview/overview.h"

namespace lumivore_core::overview {
namespace {

// Seven rows of 24 zeros, the heat grid of an empty document, written the way to_text writes it:
// no spaces, and commas only between elements.
std::string zero_heat() {
  std::string row = "[";
  for (int h = 0; h < 24; ++h) row += h ? ",0" : "0";
  row += "]";
  std::string heat = "[";
  for (int d = 0; d < 7; ++d) heat += (d ? "," : "") + row;
  return heat + "]";
}

// Exact text expected for a default document with only range_days set. cost is written 0.0 as a
// float while counts are plain integers, lists are empty and every record is null.
std::string empty_text(int range) {
  return "{\"range_days\":" + std::to_string(range) +
         ",\"first_day\":\"\",\"days\":0,\"agents\":0,\"tokens\":0,\"cost\":0.0,\"fresh\":0,\"cache_read\":0,"
         "\"recent\":0,\"before\":0,\"sessions\":0,\"subagents\":0,\"prompts\":0,\"replies\":0,\"tool_calls\":0,"
         "\"tool_errors\":0,\"agent_minutes\":0,\"active_minutes\":0,\"active_days\":0,\"longest_streak\":0,"
         "\"weeks\":[],\"by_agent\":[],\"heat\":" +
         zero_heat() +
         ",\"projects\":[],\"projects_rest\":[0,0],\"models\":[],\"models_rest\":[0,0],\"records\":{\"biggest\":null,"
         "\"longest\":null,\"busiest_day\":null,\"priciest_call\":null,\"most_subagents\":null,\"longest_stretch\":"
         "null}}";
}

// A document with every record present. One agent row lacks an agent and one model has an empty
// name. A title holds quotes to check escaping, and the priciest call's session has no agent and
// empty strings.
Overview full_document() {
  Overview d;
  d.range_days = 30;
  d.first_day = "2024-01-01";
  d.days = 3;
  d.agents = 2;
  d.tokens = 1500;
  d.cost = 0.125;
  d.weeks = {{"2024-01-01", 1500}};
  d.by_agent = {{model::Agent::CodeBuddy, 1, 2, 1000, 0.1, 5, 9}, {std::nullopt, 0, 1, 500, 0.025, -3, 4}};
  // The last hour of the last weekday, so the heat text ends in 4]] and the edit table can cut
  // that row short.
  d.heat[6][23] = 4;
  d.projects = {{"/w/alpha", "alpha", 1, 1000, 0.1}};
  d.projects_rest = {1, 7};
  d.models = {{"", 1, 500, 0.025}};
  const SessionRef ref{"claude:p", "Refactor \"it\"", model::Agent::Claude, "alpha"};
  d.records.biggest = Biggest{ref, 1000, 0.1};
  d.records.longest = Longest{ref, 3'600'000, 2};
  d.records.busiest_day = BusiestDay{"2024-01-02", 1500, 1, 2};
  d.records.priciest_call = PriciestCall{SessionRef{"x:1", "", std::nullopt, ""}, 42, 900, 0.5};
  d.records.most_subagents = MostSubagents{ref, 2};
  d.records.longest_stretch = LongestStretch{"2024-01-01", 35, ""};
  return d;
}

TEST(OverviewJsonTest, EmptyDocumentIsCompactAndReadsBack) {
  Overview empty;
  empty.range_days = 7;
  EXPECT_EQ(to_text(empty), empty_text(7));
  // Reading back must give a value equal to the original, not just accept the text.
  const auto back = parse(to_text(empty));
  ASSERT_TRUE(back) << back.error().to_string();
  EXPECT_EQ(*back, empty);
}

TEST(OverviewJsonTest, FullDocumentRoundTripsInMemberOrder) {
  const Overview d = full_document();
  const std::string text = to_text(d);
  // Rows are objects in member order and records are arrays whose first element is the session
  // object; an unset agent is written as null rather than dropped.
  EXPECT_NE(text.find("\"by_agent\":[{\"agent\":\"CodeBuddy\",\"sessions\":1,\"calls\":2,\"tokens\":1000,\"cost\":0.1,"
                      "\"first_ms\":5,\"last_ms\":9},{\"agent\":null,"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"records\":{\"biggest\":[{\"key\":\"claude:p\",\"title\":\"Refactor \\\"it\\\"\",\"agent\":"
                      "\"Claude\",\"project\":\"alpha\"},1000,0.1],"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"longest_stretch\":[\"2024-01-01\",35,\"\"]}}"), std::string::npos) << text;
  const auto back = parse(text);
  ASSERT_TRUE(back) << back.error().to_string();
  EXPECT_EQ(*back, d);
  // The null agent reads back as an empty optional rather than failing the read.
  EXPECT_FALSE(back->by_agent[1].agent);
}

TEST(OverviewJsonTest, FloatsThatAreNotFiniteAreWrittenAsNull) {
  Overview d = full_document();
  d.cost = std::numeric_limits<double>::quiet_NaN();
  d.by_agent[0].cost = std::numeric_limits<double>::infinity();
  const std::string text = to_text(d);
  EXPECT_NE(text.find("\"cost\":null,\"fresh\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"tokens\":1000,\"cost\":null,\"first_ms\""), std::string::npos) << text;
  const auto back = parse(text);
  ASSERT_TRUE(back) << back.error().to_string();
  // NaN never equals itself, so the read-back is checked with isnan and by writing it again,
  // instead of comparing documents.
  EXPECT_TRUE(std::isnan(back->cost));
  EXPECT_EQ(to_text(*back), text);
}

// Edits of a valid text and whether the result still reads.
TEST(OverviewJsonTest, ReadingIsStrictExceptForRecordsAndExtraMembers) {
  const std::string base = to_text(full_document());
  // Replaces the first occurrence of from. A pattern that is not found fails the test, so a case
  // cannot pass on unchanged text.
  const auto edit = [&](std::string from, std::string to) {
    std::string t = base;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  struct Case {
    std::string name;
    std::string text;
    bool readable;
  };
  // cases[10], cases[13] and cases[14] are read again below by position, so the order of this
  // table matters.
  const Case cases[] = {
      {"missing top member", edit("\"tool_errors\":0,", ""), false},
      {"repeated top member", edit("\"tool_errors\":0,", "\"tool_errors\":0,\"tool_errors\":1,"), false},
      {"repeated member in a record's session", edit("\"key\":\"claude:p\",", "\"key\":\"claude:p\",\"key\":\"y\","),
       false},
      {"missing member of an agent row", edit("\"first_ms\":5,", ""), false},
      {"wrong type", edit("\"days\":3", "\"days\":\"3\""), false},
      {"fractional count", edit("\"days\":3", "\"days\":3.5"), false},
      {"unknown agent name", edit("\"CodeBuddy\"", "\"Nobody\""), false},
      {"heat row too short", edit("0,0,0,0,4]]", "0,0,0,4]]"), false},
      {"record with too few elements", edit("[\"2024-01-02\",1500,1,2]", "[\"2024-01-02\",1500,1]"), false},
      {"trailing text", base + "x", false},
      {"missing record", edit(",\"longest_stretch\":[\"2024-01-01\",35,\"\"]", ""), true},
      {"extra members", edit("\"range_days\":30,", "\"range_days\":30,\"x\":[1],") , true},
      {"extra member in a row", edit("\"path\":\"/w/alpha\",", "\"path\":\"/w/alpha\",\"zz\":{},"), true},
      {"agent row without its agent", edit("{\"agent\":\"CodeBuddy\",", "{"), true},
      {"session without its agent", edit("\"agent\":\"Claude\",\"project\"", "\"project\""), true},
      {"lower-case agent id", edit("\"CodeBuddy\"", "\"codebuddy\""), false},
  };
  for (const Case& c : cases) {
    const auto r = parse(c.text);
    EXPECT_EQ(r.has_value(), c.readable) << c.name;
  }
  // A dropped record reads as empty while its neighbours stay set.
  const auto without = parse(cases[10].text);
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->records.longest_stretch);
  EXPECT_TRUE(without->records.most_subagents);
  // A row or session without its agent reads with the agent empty and its other members intact.
  const auto no_agent = parse(cases[13].text);
  ASSERT_TRUE(no_agent);
  EXPECT_FALSE(no_agent->by_agent[0].agent);
  EXPECT_EQ(no_agent->by_agent[0].sessions, 1);
  const auto no_session_agent = parse(cases[14].text);
  ASSERT_TRUE(no_session_agent);
  EXPECT_FALSE(no_session_agent->records.biggest->session.agent);
}

}  // namespace
}  // namespace lumivore_core::overview
