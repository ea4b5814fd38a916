// One session of the index as a document to keep or share: a Markdown
// transcript or a self-contained HTML page (inline style sheet, light and
// dark colours, no scripts). Every text that comes from the session passes
// through redaction first, so exported files carry no credentials. Pure
// functions: same input, same text; nothing fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "index/reader.h"

namespace lumivore_core::exporter {

// Local "%m-%d %H:%M"; empty without a time or when it cannot be placed.
std::string short_time(std::optional<std::int64_t> ms);

// Agent, project, model, time range and, with a usage summary, its tokens
// and API-equivalent cost, joined by " · ". Not redacted.
std::string meta_line(const model::SessionInfo& session, const std::optional<index::SessionUsage>& usage);

// The first 40 lines of a tool's output, with a line "…" when there are more.
std::string tool_output(std::string_view text);

// "&", "<", ">" and the double quote as entities; nothing else changes.
std::string escape(std::string_view text);

// CommonMark to HTML, with raw HTML shown as escaped text and the targets
// of links that are not live (links::live) left out; links to
// `own_scheme` ("scheme", without the colon) are the caller's own, which it
// handles itself, and keep their targets.
std::string markdown_to_html(std::string_view markdown, std::string_view own_scheme = {});

// The text as Markdown that any viewer shows as written: outside code
// blocks and code spans every "<" is "&lt;" (an autolink to a live target
// excepted), and a link or image whose target is not live reads as plain
// text. A fenced code block left open at the end is closed.
std::string inert_markdown(std::string_view markdown);

std::string markdown(const model::SessionInfo& session, const std::optional<index::SessionUsage>& usage,
                     std::span<const model::Message> messages);
std::string html(const model::SessionInfo& session, const std::optional<index::SessionUsage>& usage,
                 std::span<const model::Message> messages);

}  // namespace lumivore_core::exporter
