// OpenCode's session records turned into messages and usage rows. The new
// layout keeps every record of a session in `session_message`; the old one
// keeps messages in `message` with their content split into `part` rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/logjson.h"
#include "model/model.h"
#include "base/sqlite.h"

namespace lumivore_core::adapters::opencode {

// What one parse gathers besides the delta's own fields.
struct Collector {
  explicit Collector(model::FileDelta& d) : delta(d) {}

  model::FileDelta& delta;
  std::optional<std::string> model;  // short name of the latest assistant record's model
  bool has_prompt = false;
};

void push_user(Collector& c, std::optional<std::int64_t> ts, std::string_view text, std::int64_t offset);
void push_synthetic(model::FileDelta& delta, std::optional<std::int64_t> ts, std::string_view text,
                    std::int64_t offset);
void push_error(model::FileDelta& delta, std::optional<std::int64_t> ts, logjson::Value error, std::int64_t offset);
void push_compaction(model::FileDelta& delta, std::optional<std::int64_t> ts, std::string_view summary,
                     std::int64_t offset);

// One content part of a record; `summary` turns text parts into compaction
// notes.
void add_part(model::FileDelta& delta, std::optional<std::int64_t> ts, logjson::Value part, bool summary,
              std::int64_t offset);

// The short name of a model id (after its last "/"); recorded in the
// collector when not empty.
std::string note_model(Collector& c, std::optional<logjson::Value> id);

// At most one usage row from a record's token counts, keyed "o:{id}".
void add_usage(model::FileDelta& delta, std::string_view id, std::optional<std::int64_t> ts, std::string_view model,
               std::optional<logjson::Value> tokens);

std::string error_text(logjson::Value v);
std::string file_label(logjson::Value part);
std::string output_text(logjson::Value state);
bool is_complete(logjson::Value data);

// The short name of a model id.
std::string_view short_model(std::string_view id);

// Fills the collector's delta from the session's records in either layout.
// A failing statement or a column of an unexpected type fails the read.
Result<void> read_new_layout(sqlite::Connection& conn, std::string_view session_id, Collector& c);

// The columns of a session_message row besides its data.
struct SessionMessage {
  std::string_view id;
  std::string_view type;
  std::optional<std::int64_t> seq;           // the record's order, its messages' offset
  std::optional<std::int64_t> time_created;  // when the data gives no time
};
// One session_message row of the new layout, its data parsed.
void read_session_message(Collector& c, const SessionMessage& row, logjson::Value data);
Result<void> read_old_layout(sqlite::Connection& conn, std::string_view session_id, Collector& c);

// Typed column reads that refuse a value of another storage class.
Result<std::string> text_column(const sqlite::Statement& st, int col);
Result<std::optional<std::string>> opt_text_column(const sqlite::Statement& st, int col);
Result<std::optional<std::int64_t>> opt_i64_column(const sqlite::Statement& st, int col);
// A column's text when it holds text; none for any other storage class.
std::optional<std::string_view> json_column(const sqlite::Statement& st, int col);

}  // namespace lumivore_core::adapters::opencode
