// Full-text search over user and assistant messages and session titles.
//
// messages_fts is a trigram index, so it can only find terms of three or
// more characters; a search with a shorter term scans the user and
// assistant messages with LIKE instead.
#include <algorithm>
#include <iterator>
#include <optional>
#include <variant>
#include <string>

#include "index/excerpt.h"
#include "index/reader.h"
#include "index/sql.h"
#include "base/utf8.h"

namespace lumivore_core::index {
namespace {

using sqlite::Statement;

constexpr std::size_t kTrigram = 3;

// Keeps ?3 in the statement (always true), so the seven fixed parameters
// can be bound by position in both forms of the statement.
constexpr std::string_view kScope =
    "(?4 IS NULL OR s.agent = ?4) AND (?5 IS NULL OR s.project_path = ?5) AND (?6 IS NULL OR m.ts >= ?6) "
    "AND (?7 IS NULL OR m.ts < ?7) AND (?3 IS NOT NULL)";

// With `ids` > 0 (full text only) the statement reads just the messages
// whose ids are bound from ?8 on.
std::string message_statement(bool full_text, std::size_t terms, std::size_t ids = 0) {
  std::string sql = "SELECT ";
  sql += sql::kSessionColumns;
  // The whole text: the hit's excerpt is cut from it in the program.
  sql += ", m.seq, m.kind, m.text, m.ts, ";
  sql += sql::kParentTitle;
  if (full_text) {
    sql += " FROM messages_fts JOIN messages m ON m.id = messages_fts.rowid "
           "JOIN sessions s ON s.key = m.session_key WHERE messages_fts MATCH ?1 AND ";
    if (ids > 0) {
      sql += "messages_fts.rowid IN (";
      for (std::size_t i = 0; i < ids; ++i) sql += (i == 0 ? "?" : ",?") + std::to_string(8 + i);
      sql += ") AND ";
    }
  } else {
    sql += " FROM messages m JOIN sessions s ON s.key = m.session_key "
           "WHERE m.kind IN ('user','assistant') AND m.text LIKE ?1";
    for (std::size_t i = 1; i < terms; ++i) sql += " AND m.text LIKE ?" + std::to_string(7 + i);
    sql += " AND ";
  }
  sql += kScope;
  // Equal times newest row first, so a page is the same however it is read.
  sql += " ORDER BY m.ts DESC, m.id DESC LIMIT ?2";
  return sql;
}

// Every term as an FTS5 string, which must occur as written: no term can
// be read as an operator or a column filter.
std::string match_expression(const std::vector<std::string_view>& terms) {
  std::string expr;
  for (std::string_view term : terms) {
    if (!expr.empty()) expr += ' ';
    expr += '"';
    for (char c : term) {
      if (c == '"') expr += '"';
      expr += c;
    }
    expr += '"';
  }
  return expr;
}

std::string contains(std::string_view term) { return "%" + std::string(term) + "%"; }

std::string title_statement() {
  std::string sql = "SELECT ";
  sql += sql::kSessionColumns;
  sql += ", -1, 'meta', coalesce(nullif(s.custom_title, ''), nullif(s.ai_title, ''), s.first_prompt), s.updated_at, ";
  sql += sql::kParentTitle;
  sql += " FROM sessions s WHERE s.kind != 'internal' AND (s.user_msgs > 0 OR s.assistant_msgs > 0) "
         "AND (s.custom_title LIKE ?1 OR s.ai_title LIKE ?1 OR s.first_prompt LIKE ?1) "
         "AND (?2 IS NULL OR s.agent = ?2) AND (?3 IS NULL OR s.project_path = ?3) "
         "AND (?4 IS NULL OR s.updated_at >= ?4) AND (?5 IS NULL OR s.updated_at < ?5) "
         "ORDER BY s.updated_at DESC LIMIT 30";
  return sql;
}

// The 19 session columns, then seq, kind, text, ts and parent title. A
// message's excerpt comes from `finder`; a title is its own excerpt.
Result<SearchHit> hit_from_row(const Statement& row, ExcerptFinder* finder) {
  SearchHit hit;
  LV_TRY(hit.session, session_from_row(row));
  LV_TRY(hit.seq, sql::i64(row, 19));
  LV_TRY(const std::string kind, sql::text(row, 20));
  hit.kind = model::parse_msg_kind(kind);
  if (finder != nullptr) {
    // Read in place: a message can be a compaction summary of many kB.
    hit.snippet = finder->excerpt(row.is_null(21) ? std::string_view() : row.view(21));
  } else {
    LV_TRY(std::optional<std::string> title, sql::opt_text(row, 21));
    hit.snippet = std::move(title).value_or("");
    std::ranges::replace(hit.snippet, '\n', ' ');
  }
  LV_TRY(hit.ts, sql::opt_i64(row, 22));
  LV_TRY(hit.parent_title, sql::opt_text(row, 23));
  return hit;
}

sql::Param param(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return *text;
}

sql::Param param(std::optional<std::int64_t> value) {
  if (!value) return nullptr;
  return *value;
}

sql::Param param(std::optional<model::Agent> agent) {
  if (!agent) return nullptr;
  return std::string(agent->id());
}

// From this many matches on, the page is found through the time index.
constexpr int kManyMatches = 1000;

// The ids of the newest `limit` user and assistant messages matching ?1 in
// the range ?3..?4, from the time index alone: it holds each message's kind,
// time and id, where sorting the matches by their rows' times reads every
// matching row. All agents' messages: the caller reads the rows through the
// views and falls back when one is left out.
constexpr std::string_view kNewestMatchIds =
    "SELECT m.id FROM main.messages m WHERE m.kind IN ('user','assistant') "
    "AND m.id IN (SELECT rowid FROM messages_fts WHERE messages_fts MATCH ?1) "
    "AND (?3 IS NULL OR m.ts >= ?3) AND (?4 IS NULL OR m.ts < ?4) ORDER BY m.ts DESC, m.id DESC LIMIT ?2";

// The page of a word found in many messages, or nothing when the plain
// statement must read it.
Result<std::optional<std::vector<SearchHit>>> page_of_many_matches(sqlite::Connection& c, const sql::Params& params,
                                                                    const SearchFilter& filter, std::int64_t limit,
                                                                    ExcerptFinder& finder) {
  using Page = std::optional<std::vector<SearchHit>>;
  LV_TRY(Statement probe, c.cached("SELECT count(*) FROM (SELECT 1 FROM messages_fts WHERE messages_fts MATCH ?1 "
                                   "LIMIT " + std::to_string(kManyMatches) + ")"));
  probe.bind(1, std::get<std::string>(params[0]));
  LV_TRY(const bool counted, probe.step());
  if (!counted || probe.i64(0) < kManyMatches) return Page();

  LV_TRY(Statement newest, c.cached(kNewestMatchIds));
  newest.bind(1, std::get<std::string>(params[0])).bind(2, limit).bind(3, filter.since).bind(4, filter.until);
  LV_TRY(std::vector<std::int64_t> ids, sql::collect(newest, [](const Statement& row) { return sql::i64(row, 0); }));
  if (ids.empty()) return Page(std::vector<SearchHit>());

  LV_TRY(Statement rows, c.prepare(message_statement(true, 1, ids.size())));
  sql::Params with_ids = params;
  with_ids.insert(with_ids.end(), ids.begin(), ids.end());
  LV_CHECK(sql::bind_params(rows, with_ids));
  LV_TRY(std::vector<SearchHit> hits,
         sql::collect(rows, [&finder](const Statement& row) { return hit_from_row(row, &finder); }));
  // A message the views leave out (a switched-off agent's) or without its
  // session: the page is short, and only the plain statement can fill it.
  if (hits.size() != ids.size()) return Page();
  return Page(std::move(hits));
}

}  // namespace

Result<std::vector<SearchHit>> Reader::search_in(std::string_view text, const SearchFilter& filter, std::int64_t limit) {
  const std::string_view trimmed = utf8::trim(text);
  if (trimmed.empty()) return std::vector<SearchHit>();
  const std::vector<std::string_view> terms = utf8::split_white_space(trimmed);
  const bool full_text =
      std::ranges::all_of(terms, [](std::string_view term) { return utf8::count(term) >= kTrigram; });

  sql::Params params;
  params.emplace_back(full_text ? match_expression(terms) : contains(terms.front()));
  params.emplace_back(limit);
  params.emplace_back(std::string(terms.front()));
  params.push_back(param(filter.agent));
  params.push_back(param(filter.project));
  params.push_back(param(filter.since));
  params.push_back(param(filter.until));
  if (!full_text) {
    for (std::size_t i = 1; i < terms.size(); ++i) params.emplace_back(contains(terms[i]));
  }

  LV_TRY(sqlite::Connection * c, conn());
  ExcerptFinder finder(terms);
  std::optional<std::vector<SearchHit>> page;
  if (full_text && !filter.agent && !filter.project && limit > 0) {
    LV_TRY(page, page_of_many_matches(*c, params, filter, limit, finder));
  }
  if (!page) {
    // The LIKE form's text depends on the number of terms; it is not cached.
    const std::string sql = message_statement(full_text, terms.size());
    LV_TRY(Statement messages, full_text ? c->cached(sql) : c->prepare(sql));
    LV_CHECK(sql::bind_params(messages, params));
    LV_TRY(page, sql::collect(messages, [&finder](const Statement& row) { return hit_from_row(row, &finder); }));
  }
  std::vector<SearchHit>& message_hits = *page;

  LV_TRY(Statement titles, c->cached(title_statement()));
  const sql::Params title_params = {contains(trimmed), param(filter.agent), param(filter.project),
                                    param(filter.since), param(filter.until)};
  LV_CHECK(sql::bind_params(titles, title_params));
  LV_TRY(std::vector<SearchHit> hits,
         sql::collect(titles, [](const Statement& row) { return hit_from_row(row, nullptr); }));

  hits.reserve(hits.size() + message_hits.size());
  std::ranges::move(message_hits, std::back_inserter(hits));
  return hits;
}

Result<std::vector<SearchHit>> Reader::search(std::string_view text, std::int64_t limit) {
  return search_in(text, SearchFilter{}, limit);
}

}  // namespace lumivore_core::index
