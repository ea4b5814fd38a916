/*
 * Reads the JSON element tree the application writes and answers a test's questions about it.
 * parse_item_tree turns the document into windows of items, keeping geometry, the texts of unnamed
 * parts and a fixed set of state keys. window, find and starting then search only visible windows
 * and visible items in document order, and describe prints the tree for failure messages. Their
 * pointers point into the tree's vectors, so they stay valid only while the ItemTree lives
 * unchanged.
 */
#include "item_tree.h"

#include <cstdio>

namespace lumivore::e2e {

std::string TreeItem::text() const {
  // "text" wins over "label", and a non-string value is skipped: state {"text": 3, "label":
  // "Open"} gives "Open"; neither key gives an empty string.
  for (const char* key : {"text", "label"}) {
    if (auto it = state.find(key); it != state.end() && it->is_string()) return it->get<std::string>();
  }
  return {};
}

bool TreeItem::shows(std::string_view part) const {
  // An empty part matches every item, since finding an empty string always succeeds at 0.
  if (text().find(part) != std::string::npos) return true;
  for (const std::string& line : texts) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

bool TreeItem::flag(std::string_view key) const {
  auto it = state.find(key);
  // A missing key, a non-boolean such as 1, and false all read as false.
  return it != state.end() && it->is_boolean() && it->get<bool>();
}

const TreeWindow* ItemTree::window(std::string_view name) const {
  for (const TreeWindow& window : windows) {
    // The first visible window with the name wins; a hidden one of the same name is passed over.
    if (window.visible && window.name == name) return &window;
  }
  return nullptr;
}

std::optional<std::pair<const TreeWindow*, const TreeItem*>> ItemTree::find(std::string_view name) const {
  for (const TreeWindow& window : windows) {
    if (!window.visible) continue;
    for (const TreeItem& item : window.items) {
      if (item.visible && item.name == name) return std::pair{&window, &item};
    }
  }
  return std::nullopt;
}

// Matches from every visible window are gathered in window then item order.
std::vector<const TreeItem*> ItemTree::starting(std::string_view prefix) const {
  std::vector<const TreeItem*> out;
  for (const TreeWindow& window : windows) {
    if (!window.visible) continue;
    for (const TreeItem& item : window.items) {
      if (item.visible && item.name.starts_with(prefix)) out.push_back(&item);
    }
  }
  return out;
}

std::string ItemTree::describe() const {
  std::string out;
  for (const TreeWindow& window : windows) {
    // Hidden windows are listed too, with their visible items; hidden items are left out
    // everywhere.
    out += "window " + window.name + (window.visible ? "" : " (hidden)") + "\n";
    for (const TreeItem& item : window.items) {
      if (!item.visible) continue;
      char box[64];
      // %.0f rounds to whole pixels, so x 12.6 prints as 13.
      std::snprintf(box, sizeof box, " @%.0f,%.0f %.0fx%.0f ", item.x, item.y, item.w, item.h);
      out += "  " + item.name + " [" + item.type + "]" + box + item.state.dump() + "\n";
      for (const std::string& line : item.texts) out += "      | " + line + "\n";
    }
  }
  return out;
}

lumivore_core::Result<ItemTree> parse_item_tree(std::string_view json) {
  // With exceptions off, malformed JSON yields a discarded value that the next line turns into a
  // failed Result.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.contains("windows")) return lumivore_core::fail("item tree: not the expected JSON");
  ItemTree tree;
  for (const auto& w : doc["windows"]) {
    // Missing fields default to empty or false, so an item without "visible" counts as hidden and
    // no lookup returns it.
    TreeWindow window{w.value("name", ""), w.value("title", ""), w.value("id", ""), w.value("visible", false),
                      w.value("color", ""), {}};
    for (const auto& i : w.value("items", nlohmann::json::array())) {
      TreeItem item{i.value("name", ""), i.value("class", ""), i.value("visible", false), i.value("x", 0.0),
                    i.value("y", 0.0),   i.value("w", 0.0),     i.value("h", 0.0),       nlohmann::json::object(),
                    {}};
      for (const auto& line : i.value("texts", nlohmann::json::array())) {
        // Non-string entries in texts are dropped.
        if (line.is_string()) item.texts.push_back(line.get<std::string>());
      }
      // Only these keys reach state; any other field of the item is not kept for text(), flag() or
      // describe().
      for (const char* key : {"text", "label", "on", "checked", "currentIndex", "count", "value", "title"}) {
        if (i.contains(key)) item.state[key] = i[key];
      }
      window.items.push_back(std::move(item));
    }
    tree.windows.push_back(std::move(window));
  }
  return tree;
}

}  // namespace lumivore::e2e
