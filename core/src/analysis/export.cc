/*
 * Renders one session's messages as Markdown or as a standalone HTML page, passing titles, notes
 * and message texts through redact::redact first. pieces groups the messages: each ordinary
 * message stands alone, and each run of consecutive tool calls and results becomes one piece whose
 * results add_tool matches to calls. markdown and html walk the same pieces, writing tool pairs
 * through write_pairs with their own open, output and close callbacks, then the piece's message by
 * kind.
 */
#include "analysis/export.h"

#include <time.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "base/redact.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::exporter {

namespace {

// The search resumes after the inserted text, so a replacement that contains `from`, such as "<"
// to "&lt;", is not rescanned.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string trimmed(std::string_view text) { return std::string(utf8::trim(text)); }

// A tool call's text on one line, clipped.
std::string summary_of(std::string_view text, std::size_t n) {
  // Newlines are replaced before model::clip runs, so the limit n applies to the joined text.
  return model::clip(replace_all(std::string(text), "\n", " "), n);
}

// A call without a name is shown as "tool".
std::string_view name_of(const model::Message& m) { return m.name ? std::string_view(*m.name) : "tool"; }

// A meta message counts as a compaction only when its name is exactly "compact".
bool is_compaction(const model::Message& m) { return m.name && *m.name == "compact"; }

bool is_tool(const model::Message& m) {
  return m.kind == model::MsgKind::ToolCall || m.kind == model::MsgKind::ToolResult;
}

// A tool call and its result; either may be missing.
struct ToolPair {
  // Both point into the caller's message span, which must outlive the pieces built from it.
  const model::Message* call = nullptr;
  const model::Message* result = nullptr;
};

// One piece of the document: a message, or a run of consecutive tool calls
// and results as pairs. Parallel calls log their uses before their results
// (use A, use B, result A, result B), so a result goes to the first open
// call of its own tool (an adapter names a result after the call it
// answers), else to the first open call, else stands alone.
struct Piece {
  const model::Message* message = nullptr;
  std::vector<ToolPair> tools;
};

// Example: use A, use B, result B, result A: result B passes A's open call because the names
// differ and fills B's; result A then fills A's.
void add_tool(std::vector<ToolPair>& run, const model::Message& m) {
  if (m.kind == model::MsgKind::ToolCall) {
    run.push_back({&m, nullptr});
    return;
  }
  const auto open = [](const ToolPair& p) { return p.call && !p.result; };
  // A result without a name never matches here and falls to the first open call below.
  auto it = std::find_if(run.begin(), run.end(), [&](const ToolPair& p) { return open(p) && m.name && p.call->name == m.name; });
  if (it == run.end()) it = std::find_if(run.begin(), run.end(), open);
  if (it == run.end()) {
    // With no open call left, the result becomes a pair that has no call.
    run.push_back({nullptr, &m});
  } else {
    it->result = &m;
  }
}

// Writes a run's pairs: a call opens its block, its result (if any) goes
// inside, and the block closes; a result without a call stands alone.
template <class Open, class Output, class Close>
void write_pairs(const std::vector<ToolPair>& run, Open open, Output output, Close close) {
  // Pairs come out in run order, which is call order, and an orphan result appears where it
  // arrived.
  for (const ToolPair& pair : run) {
    if (pair.call) open(*pair.call);
    if (pair.result) output(*pair.result);
    if (pair.call) close();
  }
}

// Meta messages other than compactions show nothing and do not end a run.
std::vector<Piece> pieces(std::span<const model::Message> messages) {
  std::vector<Piece> out;
  for (const model::Message& m : messages) {
    // These are dropped before the run check, so a plain meta message between two tool messages
    // keeps them in one piece.
    if (m.kind == model::MsgKind::Meta && !is_compaction(m)) continue;
    if (!is_tool(m)) {
      out.push_back({&m, {}});
      continue;
    }
    // A new piece starts when there is none yet or the last one holds a message, so a run
    // continues only while the previous kept message was a tool message.
    if (out.empty() || out.back().message) out.emplace_back();
    add_tool(out.back().tools, m);
  }
  return out;
}

}  // namespace

std::string short_time(std::optional<std::int64_t> ms) {
  if (!ms) return {};
  // Division truncates toward zero, so a negative time with a remainder steps back one more
  // second: -1 ms becomes second -1.
  std::int64_t secs = *ms / 1000;
  if (*ms % 1000 < 0) --secs;
  const auto t = static_cast<time_t>(secs);
  tm local{};
  // A time that cannot be converted or formatted yields an empty string instead of failing.
  if (localtime_r(&t, &local) == nullptr) return {};
  char buf[32];
  if (std::strftime(buf, sizeof buf, "%m-%d %H:%M", &local) == 0) return {};
  return buf;
}

std::string meta_line(const model::SessionInfo& session, const std::optional<index::SessionUsage>& usage) {
  // Parts follow the agent's display name, joined by " · "; project and model are left out when
  // empty or absent, while the time range always appears, with blanks for missing times.
  std::string out(session.agent.display_name());
  const auto add = [&](std::string_view part) {
    out += " · ";
    out += part;
  };
  if (!session.project.empty()) add(session.project);
  if (session.model) add(*session.model);
  add(short_time(session.created_at) + " – " + short_time(session.updated_at));
  if (usage) {
    char buf[96];
    // PRId64 prints the int64 token count portably, and the cost is shown with two decimals.
    std::snprintf(buf, sizeof buf, "%" PRId64 " tokens · API 等价 $%.2f", usage->tokens, usage->cost);
    add(buf);
  }
  return out;
}

// Keeps at most 40 lines, joined by \n; a 41st line is replaced by one holding only the ellipsis.
// A carriage return is stripped only from lines ended by \n, and a trailing newline adds no empty
// line, so "a\n" gives "a".
std::string tool_output(std::string_view text) {
  constexpr std::size_t kMaxLines = 40;
  std::string out;
  std::size_t lines = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (++lines > kMaxLines) {
      out += "\n…";
      break;
    }
    if (lines > 1) out += '\n';
    out += line;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// Escapes the four characters that matter in element text and double-quoted attributes, byte by
// byte, so UTF-8 sequences pass through intact.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string markdown(const model::SessionInfo& session, const std::optional<index::SessionUsage>& usage,
                     std::span<const model::Message> messages) {
  std::string out = "# " + inert_markdown(redact::redact(session.title)) + "\n\n" + meta_line(session, usage) + "\n\n";
  if (!session.note.empty()) out += "> 备注：" + inert_markdown(redact::redact(session.note)) + "\n\n";
  const auto result_block = [&](const model::Message& m) {
    // Triple backticks in the output are swapped for a look-alike, so they cannot close the fence
    // early.
    out += "```text\n" + replace_all(tool_output(redact::redact(m.text)), "```", "ˋˋˋ") + "\n```\n\n";
  };
  for (const Piece& piece : pieces(messages)) {
    write_pairs(
        piece.tools,
        [&](const model::Message& call) {
          // The summary is HTML inside Markdown: the name is fully escaped, while the call text
          // only has "<" replaced.
          out += "<details><summary>🔧 " + escape(name_of(call)) + " " +
                 replace_all(summary_of(redact::redact(call.text), 120), "<", "&lt;") + "</summary>\n\n";
        },
        result_block, [&] { out += "</details>\n\n"; });
    // A piece of tool pairs holds no message, and its pairs are already written.
    if (!piece.message) continue;
    const model::Message& m = *piece.message;
    const std::string text = redact::redact(m.text);
    switch (m.kind) {
      case model::MsgKind::User:
        out += "---\n\n### 🧑 " + short_time(m.ts) + "\n\n" + inert_markdown(trimmed(text)) + "\n\n";
        break;
      case model::MsgKind::Assistant: out += inert_markdown(trimmed(text)) + "\n\n"; break;
      case model::MsgKind::Thinking:
        out += "<details><summary>思考</summary>\n\n" + escape(trimmed(text)) + "\n\n</details>\n\n";
        break;
      // Only compactions reach here, since pieces dropped every other meta message.
      case model::MsgKind::Meta: out += "*— 上下文已压缩 —*\n\n"; break;
      case model::MsgKind::ToolCall:
      case model::MsgKind::ToolResult: break;  // in the piece's pairs
    }
  }
  return out;
}

namespace {

// Light colours by default and dark ones under prefers-color-scheme: dark, set through CSS
// variables the rules below share.
constexpr std::string_view kStyle =
    ":root{--bg:#fff;--fg:#18181b;--muted:#71717a;--line:#e4e4e7;--bubble:#f4f4f5;--code:#f7f7f8;--err:#dc2626}\n"
    "@media (prefers-color-scheme: dark){:root{--bg:#111113;--fg:#f4f4f5;--muted:#a1a1aa;--line:#2e2e33;"
    "--bubble:#1f1f23;--code:#18181b;--err:#f87171}}\n"
    "body{margin:0;background:var(--bg);color:var(--fg);font:15px/1.6 -apple-system,BlinkMacSystemFont,\"PingFang "
    "SC\",sans-serif}\n"
    "main{max-width:820px;margin:0 auto;padding:32px 16px 80px}\n"
    "h1{font-size:22px;margin:0 0 6px} .meta{color:var(--muted);font-size:13px;margin:0 0 8px} "
    ".note{border-left:3px solid var(--line);padding-left:10px;color:var(--muted)}\n"
    ".user{margin:28px 0 12px;display:flex;flex-direction:column;align-items:flex-end}\n"
    ".user p{background:var(--bubble);border-radius:12px;padding:10px 14px;margin:4px 0 0;max-width:85%;"
    "white-space:pre-wrap}\n"
    "time{color:var(--muted);font-size:12px}\n"
    ".reply{margin:8px 0} .reply pre,pre{background:var(--code);border:1px solid var(--line);border-radius:8px;"
    "padding:10px;overflow:auto;font-size:12.5px;white-space:pre-wrap}\n"
    "details{margin:6px 0;color:var(--muted);font-size:13px} "
    "summary{cursor:pointer;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}\n"
    "details.tool summary b{color:var(--fg);font-family:Menlo,monospace;font-weight:600} pre.err{color:var(--err)}\n"
    ".think p{white-space:pre-wrap;font-style:italic} .compact{text-align:center;color:var(--muted);font-size:12px;"
    "margin:20px 0}\n"
    "code{font-family:Menlo,monospace;font-size:13px} table{border-collapse:collapse} td,th{border:1px solid "
    "var(--line);padding:4px 8px}\n";

}  // namespace

std::string html(const model::SessionInfo& session, const std::optional<index::SessionUsage>& usage,
                 std::span<const model::Message> messages) {
  std::string body;
  const auto result_block = [&](const model::Message& m) {
    // An error result gets the err class, which kStyle colours.
    body += std::string("<pre") + (m.is_error ? " class=\"err\"" : "") + ">" +
            escape(tool_output(redact::redact(m.text))) + "</pre>";
  };
  for (const Piece& piece : pieces(messages)) {
    write_pairs(
        piece.tools,
        [&](const model::Message& call) {
          body += "<details class=\"tool\"><summary><b>" + escape(name_of(call)) + "</b> " +
                  escape(summary_of(redact::redact(call.text), 160)) + "</summary>";
        },
        result_block, [&] { body += "</details>"; });
    if (!piece.message) continue;
    const model::Message& m = *piece.message;
    const std::string text = redact::redact(m.text);
    switch (m.kind) {
      case model::MsgKind::User:
        body += "<div class=\"user\"><time>" + short_time(m.ts) + "</time><p>" + escape(trimmed(text)) + "</p></div>";
        break;
      case model::MsgKind::Assistant:
        // Assistant text goes through markdown_to_html instead of being escaped like the other
        // kinds.
        body += "<div class=\"reply\">" + markdown_to_html(trimmed(text)) + "</div>";
        break;
      case model::MsgKind::Thinking:
        body += "<details class=\"think\"><summary>思考</summary><p>" + escape(trimmed(text)) + "</p></details>";
        break;
      case model::MsgKind::Meta: body += "<div class=\"compact\">上下文已压缩</div>"; break;
      case model::MsgKind::ToolCall:
      case model::MsgKind::ToolResult: break;  // in the piece's pairs
    }
  }

  const std::string note = session.note.empty() ? std::string()
                                                : "<p class=\"note\">备注：" + escape(redact::redact(session.note)) + "</p>";
  // Escaped once, then used in both the title element and the heading.
  const std::string title = escape(redact::redact(session.title));
  std::string page =
      "<!doctype html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width, initial-scale=1\">\n<title>" +
      title + "</title>\n<style>\n";
  page += kStyle;
  // meta_line returns plain text, so it is escaped here; the note and the body are already escaped
  // HTML.
  page += "</style></head>\n<body><main><h1>" + title + "</h1><p class=\"meta\">" + escape(meta_line(session, usage)) +
          "</p>" + note + body + "\n<p class=\"meta\" style=\"margin-top:40px\">由 Lumivore 导出</p></main></body></html>\n";
  return page;
}

}  // namespace lumivore_core::exporter
