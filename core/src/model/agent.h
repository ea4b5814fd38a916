// The vocabulary every layer shares: the twelve agents, session kinds and
// message kinds, with the texts in which they are stored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumivore_core::model {

class Agent {
 public:
  // The ordinal order is significant: the adapter registry builds its
  // adapters in this order.
  enum Value : std::uint8_t {
    Claude,
    Codex,
    Cursor,
    Kimi,
    OpenCode,
    Omp,
    Pi,
    PopAgent,
    Grok,
    Dsh,
    CodeBuddy,
    WorkBuddy,
  };
  static constexpr std::size_t kCount = 12;

  constexpr Agent(Value v) : v_(v) {}  // NOLINT(google-explicit-constructor)
  constexpr operator Value() const { return v_; }  // NOLINT(google-explicit-constructor)
  constexpr std::size_t ordinal() const { return v_; }

  static const std::array<Agent, kCount>& all();
  // Exact, case-sensitive match of a stored id ("claude").
  static std::optional<Agent> parse(std::string_view id);
  static std::optional<Agent> from_ordinal(std::size_t ordinal);
  // The stored form, e.g. "codebuddy".
  std::string_view id() const;
  std::string_view display_name() const;
  // The variant name used by serialised documents ("CodeBuddy").
  std::string_view variant_name() const;
  static Result<Agent> from_variant_name(std::string_view name);
  // The shell command that resumes a session, the native id put in as is;
  // none for agents without one.
  std::optional<std::string> resume_command(std::string_view native_id) const;

 private:
  Value v_;
};

enum class SessionKind : std::uint8_t { Main, Subagent, Internal };
std::string_view to_text(SessionKind kind);
// "subagent" and "internal" exactly; every other text is Main.
SessionKind parse_session_kind(std::string_view text);

enum class MsgKind : std::uint8_t { User, Assistant, Thinking, ToolCall, ToolResult, Meta };
std::string_view to_text(MsgKind kind);
// The five stored texts exactly; every other text is Meta.
MsgKind parse_msg_kind(std::string_view text);

// The part of a session key after its first colon; empty without a colon.
std::string_view native_id_of(std::string_view key);

}  // namespace lumivore_core::model
