// CommonMark through cmark: rendering for the HTML export, and the
// Markdown export's texts made inert for whatever viewer opens the file.
#include <cmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "analysis/export.h"
#include "base/live_link.h"

namespace lumivore_core::exporter {

namespace {

struct FreeNode {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct FreeChars {
  void operator()(char* p) const { std::free(p); }
};

// Raw HTML in a reply is the agent's text, not markup for this page: each
// raw HTML node becomes a node that the renderer writes escaped. A block
// keeps its own lines (a custom block holding the escaped literal); an
// inline piece becomes plain text.
void neutralise_raw_html(cmark_node* root) {
  std::vector<cmark_node*> raw;
  cmark_iter* iter = cmark_iter_new(root);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    const cmark_node_type type = cmark_node_get_type(node);
    if (ev == CMARK_EVENT_ENTER && (type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE))
      raw.push_back(node);
  }
  cmark_iter_free(iter);
  for (cmark_node* node : raw) {
    const char* literal = cmark_node_get_literal(node);
    const std::string text = literal ? literal : "";
    const bool block = cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK;
    cmark_node* replacement = cmark_node_new(block ? CMARK_NODE_CUSTOM_BLOCK : CMARK_NODE_TEXT);
    if (block) {
      cmark_node_set_on_enter(replacement, escape(text).c_str());
      cmark_node_set_on_exit(replacement, "");
    } else {
      cmark_node_set_literal(replacement, text.c_str());
    }
    cmark_node_replace(node, replacement);
    cmark_node_free(node);
  }
}

bool own_link(std::string_view url, std::string_view own_scheme) {
  return !own_scheme.empty() && url.size() > own_scheme.size() && url.starts_with(own_scheme) &&
         url[own_scheme.size()] == ':';
}

// Links whose target is not live keep their text and lose the target.
void drop_dead_links(cmark_node* root, std::string_view own_scheme) {
  cmark_iter* iter = cmark_iter_new(root);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    const cmark_node_type type = cmark_node_get_type(node);
    if (ev != CMARK_EVENT_ENTER || (type != CMARK_NODE_LINK && type != CMARK_NODE_IMAGE)) continue;
    const std::string_view url = cmark_node_get_url(node) ? cmark_node_get_url(node) : "";
    if (!links::live(url) && !own_link(url, own_scheme)) cmark_node_set_url(node, "");
  }
  cmark_iter_free(iter);
}

// --- inert Markdown ----------------------------------------------------------

std::unique_ptr<cmark_node, FreeNode> parse(std::string_view markdown) {
  return std::unique_ptr<cmark_node, FreeNode>(cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT));
}

// A line with its terminator, split where cmark splits (LF, CR LF, CR).
struct Line {
  std::string_view text;  // without the terminator
  std::string_view end;
};

std::vector<Line> split_lines(std::string_view s) {
  std::vector<Line> lines;
  std::size_t from = 0;
  while (from < s.size()) {
    const std::size_t at = s.find_first_of("\r\n", from);
    if (at == std::string_view::npos) {
      lines.push_back({s.substr(from), {}});
      break;
    }
    const std::size_t len = s[at] == '\r' && at + 1 < s.size() && s[at + 1] == '\n' ? 2 : 1;
    lines.push_back({s.substr(from, at - from), s.substr(at, len)});
    from = at + len;
  }
  return lines;
}

enum class BlockKind { Text, Code, Html };

struct LineBlock {
  BlockKind kind = BlockKind::Text;
  int block = -1;  // the leaf block holding the line; -1: none (blank, a definition)
};

std::vector<LineBlock> line_blocks(cmark_node* root, std::size_t line_count) {
  std::vector<LineBlock> out(line_count);
  int id = 0;
  cmark_iter* iter = cmark_iter_new(root);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    BlockKind kind;
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_CODE_BLOCK: kind = BlockKind::Code; break;
      case CMARK_NODE_HTML_BLOCK: kind = BlockKind::Html; break;
      case CMARK_NODE_PARAGRAPH:
      case CMARK_NODE_HEADING: kind = BlockKind::Text; break;
      default: continue;
    }
    const int first = cmark_node_get_start_line(node) - 1;
    const int last = cmark_node_get_end_line(node) - 1;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(line_count); ++i) out[i] = {kind, id};
    ++id;
  }
  cmark_iter_free(iter);
  return out;
}

bool is_ascii_punct(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

std::size_t run_length(std::string_view s, std::size_t at, char c) {
  std::size_t n = 0;
  while (at + n < s.size() && s[at + n] == c) ++n;
  return n;
}

// Where a code span opened by `run` backticks ends (past its closing run);
// npos when it is not closed. A table viewer splits cells at "|" even inside
// backticks, so a span never reaches past one.
std::size_t code_span_end(std::string_view s, std::size_t from, std::size_t run) {
  for (std::size_t k = from; k < s.size();) {
    if (s[k] == '|') return std::string_view::npos;
    if (s[k] != '`') {
      ++k;
      continue;
    }
    const std::size_t n = run_length(s, k, '`');
    if (n == run) return k + n;
    k += n;
  }
  return std::string_view::npos;
}

// A link target from `at` on: past blanks and an opening "<", up to a blank,
// ")" or ">".
std::string_view target_at(std::string_view s, std::size_t at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) ++at;
  if (at < s.size() && s[at] == '<') ++at;
  std::size_t end = at;
  while (end < s.size() && std::string_view(" \t\r\n)>").find(s[end]) == std::string_view::npos) ++end;
  return s.substr(at, end - at);
}

// "<https://…>" kept as the autolink it is; its end, or npos.
std::size_t live_autolink_end(std::string_view s, std::size_t at) {
  std::size_t end = at + 1;
  while (end < s.size() && std::string_view("<> \t\r\n").find(s[end]) == std::string_view::npos) ++end;
  if (end >= s.size() || s[end] != '>') return std::string_view::npos;
  return links::live(s.substr(at + 1, end - at - 1)) ? end + 1 : std::string_view::npos;
}

// "[label]:" where only container marks precede it on its line: a link
// reference definition, whose target is then checked.
bool dead_definition(std::string_view s, std::size_t at) {
  for (std::size_t k = at; k > 0 && s[k - 1] != '\n' && s[k - 1] != '\r'; --k) {
    if (std::string_view(" \t>*+-.)0123456789").find(s[k - 1]) == std::string_view::npos) return false;
  }
  std::size_t k = at + 1;
  while (k < s.size() && s[k] != ']' && s[k] != '[') k += s[k] == '\\' ? 2 : 1;
  if (k + 1 >= s.size() || s[k] != ']' || s[k + 1] != ':') return false;
  return !links::live(target_at(s, k + 2));
}

// One leaf block's text with every "<" outside code spans escaped (an
// autolink to a live target excepted) and links to targets that are not
// live broken into plain text: "]\(" and "\[" read as brackets, not links.
void inert_inline(std::string_view s, bool code_spans, std::string& out) {
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1])) {
      out.append(s.substr(i, 2));
      i += 2;
    } else if (c == '`' && code_spans) {
      const std::size_t run = run_length(s, i, '`');
      const std::size_t end = code_span_end(s, i + run, run);
      const std::size_t to = end == std::string_view::npos ? i + run : end;
      out.append(s.substr(i, to - i));
      i = to;
    } else if (c == '<') {
      const std::size_t end = live_autolink_end(s, i);
      if (end == std::string_view::npos) {
        out += "&lt;";
        ++i;
      } else {
        out.append(s.substr(i, end - i));
        i = end;
      }
    } else if (c == '[' && dead_definition(s, i)) {
      out += "\\[";
      ++i;
    } else if (c == ']' && i + 1 < s.size() && s[i + 1] == '(' && !links::live(target_at(s, i + 2))) {
      out += "]\\(";
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
}

// The fence that closes a top-level fenced code block left open at the
// end of the text; empty when there is none. Left open, it would run on
// into what the export writes after the text.
std::string missing_fence(cmark_node* root, const std::vector<Line>& lines) {
  cmark_node* last = cmark_node_last_child(root);
  if (!last || cmark_node_get_type(last) != CMARK_NODE_CODE_BLOCK) return {};
  const int first_line = cmark_node_get_start_line(last) - 1;
  if (first_line < 0 || first_line >= static_cast<int>(lines.size())) return {};
  std::string_view open = lines[first_line].text;
  open.remove_prefix(std::min(open.find_first_not_of(' '), open.size()));
  if (open.empty() || (open[0] != '`' && open[0] != '~')) return {};
  const std::size_t run = run_length(open, 0, open[0]);
  if (run < 3) return {};
  std::string_view close = lines.back().text;
  close.remove_prefix(std::min(close.find_first_not_of(' '), close.size()));
  while (!close.empty() && (close.back() == ' ' || close.back() == '\t')) close.remove_suffix(1);
  if (lines.size() > static_cast<std::size_t>(first_line) + 1 && run_length(close, 0, open[0]) >= run &&
      run_length(close, 0, open[0]) == close.size()) {
    return {};
  }
  return std::string(run, open[0]);
}

// One pass over the text as cmark reads its blocks: code blocks as they
// are, raw HTML blocks escaped whole, other blocks through inert_inline.
std::string inert_pass(std::string_view text, bool final_pass) {
  const auto doc = parse(text);
  if (!doc) return escape(text);
  const std::vector<Line> lines = split_lines(text);
  const std::vector<LineBlock> blocks = line_blocks(doc.get(), lines.size());
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i + 1;
    if (blocks[i].block >= 0) {
      while (j < lines.size() && blocks[j].block == blocks[i].block) ++j;
    }
    const std::size_t from = static_cast<std::size_t>(lines[i].text.data() - text.data());
    const std::size_t to = static_cast<std::size_t>(lines[j - 1].text.data() - text.data()) + lines[j - 1].text.size();
    const std::string_view group = text.substr(from, to - from);
    if (blocks[i].kind == BlockKind::Code) {
      out.append(group);
    } else {
      inert_inline(group, blocks[i].kind == BlockKind::Text && !final_pass, out);
    }
    out.append(lines[j - 1].end);
    i = j;
  }
  if (const std::string fence = missing_fence(doc.get(), lines); !fence.empty()) out += "\n" + fence;
  return out;
}

}  // namespace

std::string inert_markdown(std::string_view markdown) {
  if (markdown.find_first_of("<[]`~") == std::string_view::npos) return std::string(markdown);
  // Escaping can merge blocks (an HTML block that was a block no longer
  // is), which pairs backticks anew: repeat until nothing changes. Each
  // pass that changes anything escapes at least one "<"; the last allowed
  // pass escapes every "<" outside code blocks.
  constexpr int kPasses = 6;
  std::string text(markdown);
  for (int pass = 1; pass <= kPasses; ++pass) {
    std::string next = inert_pass(text, pass == kPasses);
    if (next == text) break;
    text = std::move(next);
  }
  return text;
}

std::string markdown_to_html(std::string_view markdown, std::string_view own_scheme) {
  std::unique_ptr<cmark_node, FreeNode> doc(cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT));
  if (!doc) return escape(markdown);
  neutralise_raw_html(doc.get());
  drop_dead_links(doc.get(), own_scheme);
  std::unique_ptr<char, FreeChars> out(cmark_render_html(doc.get(), CMARK_OPT_DEFAULT));
  return out ? std::string(out.get()) : std::string();
}

}  // namespace lumivore_core::exporter
