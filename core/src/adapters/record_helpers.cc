/*
 * Follows key paths through parsed log records, and appends messages to a delta by passing their
 * fields to add_message in that function's argument order.
 */
#include "adapters/record_helpers.h"

#include <algorithm>

namespace lumivore_core::adapters {

std::optional<logjson::Value> at(std::optional<logjson::Value> v, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    // The check comes before each step, so a member missing partway through ends the walk with
    // none; an empty key list returns the input unchanged.
    if (!v) return std::nullopt;
    v = logjson::get(*v, key);
  }
  return v;
}

std::optional<std::string_view> str_at(std::optional<logjson::Value> v, std::initializer_list<std::string_view> keys) {
  auto m = at(v, keys);
  return m ? logjson::str(*m) : std::nullopt;
}

void push_message(model::FileDelta& delta, std::optional<std::int64_t> ts, model::MsgKind kind,
                  std::optional<std::string> name, std::string text, std::optional<std::string> detail,
                  bool is_error, std::int64_t offset) {
  add_message(delta.messages, ts, offset, kind, std::move(text), std::move(name), std::move(detail), is_error);
}

}  // namespace lumivore_core::adapters
