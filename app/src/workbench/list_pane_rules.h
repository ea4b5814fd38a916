// What the list pane's header and body show for the workbench's state: the
// title by scope, the count or the search summary, the hidden-sessions
// button, the search's scope line and which body stands below.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "workbench/list_scope.h"
#include "workbench/search_rules.h"

namespace lumivore::workbench {

enum class ListBody : std::uint8_t { FirstScan = 0, Sessions = 1, NoHits = 2, Hits = 3, Searching = 4 };

struct ListPaneInput {
  ListScope scope;
  bool session_open = false;
  std::string search_text;  // as searched (trimmed)
  std::span<const HitGroup> hits;
  // The search asked has not answered yet.
  bool search_pending = false;
  std::optional<std::string> search_error;
  std::chrono::nanoseconds search_elapsed{0};
  std::optional<std::int64_t> range_days;
  bool list_loaded = false;
  std::size_t session_count = 0;
  std::int64_t hidden_count = 0;
  bool show_hidden = false;
  bool first_scan_done = false;
};

struct ListPaneState {
  std::string title;
  bool title_closes_detail = false;
  std::string subtitle;
  bool hidden_button = false;
  std::string hidden_label;
  bool searching = false;
  std::string scope_text;  // only while searching
  ListBody body = ListBody::Sessions;
  std::string no_hit_title;
  std::string no_hit_description;
  bool widen = false;

  friend bool operator==(const ListPaneState&, const ListPaneState&) = default;
};

// The scope's name as the pane's title: "全部会话", "收藏", the agent's or
// the project's name.
std::string scope_title(const ListScope& scope);

// "3 个会话 · 8 处 · 13 ms".
std::string search_summary(std::span<const HitGroup> hits, std::chrono::nanoseconds elapsed);

ListPaneState list_pane_state(const ListPaneInput& input);

}  // namespace lumivore::workbench
