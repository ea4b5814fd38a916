// CommonMark rendering for the HTML export, through cmark.
#include <cmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "analysis/export.h"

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

}  // namespace

std::string markdown_to_html(std::string_view markdown) {
  // Safe rendering (cmark's default) empties the targets of javascript:,
  // vbscript:, file: and non-image data: links.
  std::unique_ptr<cmark_node, FreeNode> doc(cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT));
  if (!doc) return escape(markdown);
  neutralise_raw_html(doc.get());
  std::unique_ptr<char, FreeChars> out(cmark_render_html(doc.get(), CMARK_OPT_DEFAULT));
  return out ? std::string(out.get()) : std::string();
}

}  // namespace lumivore_core::exporter
