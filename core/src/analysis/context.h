// The context breakdown of one session: an estimate of what filled the
// context window at each model call (base, injected context, the user's
// messages, replies, thinking, tool calls and results) and which single
// items were largest. Message sizes come from the index and, where the log
// can still be read, are scaled to what its lines measure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/reader.h"
#include "base/error.h"

namespace lumivore_core::context {

enum class Part : std::uint8_t { Base, Injected, User, Reply, Thinking, ToolCall, ToolResult };
inline constexpr std::size_t kParts = 7;

Part part_of(model::MsgKind kind);

struct Item {
  std::optional<std::int64_t> ts;  // items without a time enter no snapshot
  std::string label;
  std::int64_t seq = -1;  // the message's, -1 for items that are not messages
  std::int64_t tokens = 0;
  model::MsgKind kind = model::MsgKind::Meta;
  Part part = Part::Injected;

  friend bool operator==(const Item&, const Item&) = default;
};

struct ContextSnapshot {
  std::array<std::pair<Part, std::int64_t>, kParts> parts{};  // in Part order
  std::vector<Item> top;  // at most 15, largest first
  std::size_t index = 0;
  std::int64_t ts = 0;
  std::int64_t total = 0;    // the call's input + cache writes + cache reads
  std::int64_t counted = 0;  // the window's items, before the base
};

struct Moment {
  std::size_t index = 0;
  std::string label;

  friend bool operator==(const Moment&, const Moment&) = default;
};

struct ContextData {
  std::optional<std::int64_t> window;  // of the newest call whose model is known
  std::vector<index::UsageCall> calls;    // in time order
  std::vector<Item> items;             // by time, stably; no time counts as 0
  std::vector<std::int64_t> compactions;
  bool measured = false;  // at least one message's log line was measured
  bool keeps_thinking = false;

  // The calls worth jumping to: the latest, the peak, and the call before
  // each of the last five compactions.
  std::vector<Moment> moments() const;
  // The composition at call `index`; none past the last call.
  std::optional<ContextSnapshot> snapshot(std::size_t index) const;
};

// CJK ideographs, Hangul and full-width forms count one token each; every
// other character 1/3.6 of one.
std::int64_t estimate_tokens(std::string_view text);

// Builds the breakdown from the index and, when it can be read, the
// session's log; only the index's queries can make it fail.
Result<ContextData> load(index::Reader& db, const model::SessionInfo& session);

}  // namespace lumivore_core::context
