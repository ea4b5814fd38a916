// The request inside a Codex user message. Codex writes, as the text of a
// user message, what the user typed together with blocks that its tools put
// before it: instruction files, environment descriptions, answers to
// questions, image placeholders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumivore_core::adapters::codex {

// The request of one user message, or none when the message carries only
// injected blocks. A "## My request for Codex:" (else "## My request:")
// header wins outright; otherwise leading <tag>...</tag> and AGENTS.md
// blocks are stripped and image blocks shown as "[image]". An answer block
// becomes its questions and answers.
std::optional<std::string> clean_prompt(std::string_view text);

}  // namespace lumivore_core::adapters::codex
