/*
 * Checks that text is valid UTF-8, then has check_delta walk every string in a FileDelta, its
 * messages, usage and quota samples. For line logs it also checks the offsets against the log's
 * bytes. It then requires the delta's parse state to read back from JSON and write out to the same
 * string, and returns that state.
 */
#include "harness/checks.h"

#include <utility>

#include "base/utf8.h"
#include "model/parse_state.h"

namespace lumivore_fuzz {

using lumivore_core::adapters::ParseState;
using lumivore_core::model::FileDelta;

void check_text(std::string_view s) { check(lumivore_core::utf8::valid(s)); }

void check_optional_text(const std::optional<std::string>& s) {
  if (s) check_text(*s);
}

namespace {

// True at 0 or just after a line feed; for "a\nb\n", 2 and 4 pass, 3 fails and 5 is past the end.
bool line_start(std::string_view bytes, std::uint64_t at) {
  return at == 0 || (at <= bytes.size() && bytes[static_cast<std::size_t>(at) - 1] == '\n');
}

}  // namespace

ParseState check_delta(const FileDelta& delta, const LogView& log) {
  for (const auto* s : {&delta.key, &delta.native_id}) check_text(*s);
  for (const auto* s : {&delta.parent_key, &delta.custom_title, &delta.ai_title, &delta.first_prompt,
                        &delta.project_path, &delta.git_branch, &delta.model, &delta.source})
    check_optional_text(*s);
  for (const auto& m : delta.messages) {
    check_text(m.text);
    check_optional_text(m.name);
    check_optional_text(m.detail);
    if (log.line_offsets) {
      // A message must start strictly inside the log, while the resume offset below may equal its
      // size.
      check(m.offset >= 0 && static_cast<std::uint64_t>(m.offset) < log.bytes.size());
      check(line_start(log.bytes, static_cast<std::uint64_t>(m.offset)));
    }
  }
  for (const auto& u : delta.usage) {
    check_text(u.dedup_key);
    check_text(u.model);
    check_text(u.effort);
  }
  if (delta.quota) check_text(delta.quota->plan);
  for (const auto& q : delta.quota_samples) check_text(q.plan);
  // A creation time needs an update time that is not earlier.
  if (delta.created_at) check(delta.updated_at && *delta.created_at <= *delta.updated_at);
  if (log.line_offsets) check(delta.offset <= log.bytes.size() && line_start(log.bytes, delta.offset));
  auto state = ParseState::from_json(delta.state);
  check(state.has_value());
  // The JSON must come back byte for byte, not merely parse.
  check(state->to_json() == delta.state);
  return std::move(*state);
}

}  // namespace lumivore_fuzz
