// Cursor's agent transcripts: one JSON Lines file per agent conversation,
// projects/<project folder>/agent-transcripts/<conversation>/<id>.jsonl, with
// sub-agents' transcripts in a "subagents" folder beside them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "adapters/adapter.h"

namespace lumivore_core::adapters::cursor {

// Parses a transcript from `start` on; the conversation's title, model and
// folders come from the state database when it has them. Fails only with
// the line reader's error.
Result<model::FileDelta> parse_transcript(const FileRef& file, std::uint64_t start, ParseState state,
                                          const std::filesystem::path& state_db, const LineSource& lines);

// A user text with Cursor's markup taken apart.
struct UserText {
  std::optional<std::int64_t> ts;    // from the <timestamp> block, epoch ms
  std::string context;               // what is left outside the known blocks
  std::optional<std::string> query;  // the <user_query> block, "[Image]" marked
  bool guardrail = false;            // the text opens a side chat
};

UserText parse_user_text(std::string_view text);

// The text between the first "<tag>" and the first "</tag>" after it.
std::optional<std::string_view> tag_content(std::string_view text, std::string_view tag);

// A name as Cursor writes it into project folder names: ASCII letters and
// digits kept, every other run of characters one "-", none leading or
// trailing.
std::string slug(std::string_view name);

// The existing folder whose path Cursor's project folder name `folder`
// stands for, found by walking down from "/" and preferring the longest
// matching entry at each level; none when no path matches fully.
std::optional<std::filesystem::path> decode_slug(std::string_view folder);

namespace detail {
// decode_slug from another starting folder, for tests.
std::optional<std::filesystem::path> decode_slug_from(const std::filesystem::path& top, std::string_view folder);
}  // namespace detail

}  // namespace lumivore_core::adapters::cursor
