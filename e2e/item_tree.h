// The window's element tree as the application wrote it: every named item
// of every window, with where it is and what it shows.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lumivore::e2e {

struct TreeItem {
  std::string name;
  std::string type;
  bool visible = false;
  double x = 0, y = 0, w = 0, h = 0;
  // The readable state: text, label, on, checked, ... as present.
  nlohmann::json state;
  // The visible texts of its unnamed parts, in order.
  std::vector<std::string> texts;

  std::string text() const;
  // Whether any of its texts contains `part`.
  bool shows(std::string_view part) const;
  bool flag(std::string_view key) const;
};

struct TreeWindow {
  std::string name;
  std::string title;
  std::string id;
  bool visible = false;
  // The window's background colour, #aarrggbb.
  std::string color;
  std::vector<TreeItem> items;
};

struct ItemTree {
  std::vector<TreeWindow> windows;

  // The visible window named `name`.
  const TreeWindow* window(std::string_view name) const;
  // The first visible item named `name` in a visible window, with it.
  std::optional<std::pair<const TreeWindow*, const TreeItem*>> find(std::string_view name) const;
  // Names of all visible items that start with `prefix`.
  std::vector<const TreeItem*> starting(std::string_view prefix) const;
  // Every visible text, one per line, to show why a check failed.
  std::string describe() const;
};

lumivore_core::Result<ItemTree> parse_item_tree(std::string_view json);

}  // namespace lumivore::e2e
