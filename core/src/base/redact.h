// Masks secrets (API keys, tokens, private-key blocks, passwords in command
// lines, URLs and configuration lines) in a text before it leaves the user's
// control: in exported transcripts and in prompts handed to an agent's tool.
//
// Each secret value found is replaced by "‹redacted:KIND›", KIND naming the
// rule that found it; everything outside the replaced values stays byte for
// byte as it was.
#pragma once

#include <string>

namespace lumivore_core::redact {

// Returns `text` itself (moved through, never copied) when no rule finds
// anything. Never fails; safe to call from any number of threads. Bytes
// that are not valid UTF-8 are passed through unchanged.
std::string redact(std::string text);

}  // namespace lumivore_core::redact
