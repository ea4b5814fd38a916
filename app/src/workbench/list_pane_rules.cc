/*
 * Turns the workbench's inputs into the list pane's texts and its choice of body. When searchable
 * accepts the search text, the search takes over the header with its scope line and its summary or
 * failure, then returns early. So the hidden-sessions button appears only outside a search.
 * Otherwise the header carries the session count and that button.
 */
#include "workbench/list_pane_rules.h"

#include <cstdio>

#include "format/numbers.h"
#include "model/text.h"

namespace lumivore::workbench {

std::string scope_title(const ListScope& scope) {
  switch (scope.kind) {
    case ListScope::Kind::All:
      return "全部会话";
    case ListScope::Kind::Starred:
      return "收藏";
    case ListScope::Kind::Agent:
      return std::string(scope.agent.display_name());
    case ListScope::Kind::Project:
      return lumivore_core::model::project_name(std::string_view(scope.project));
  }
  // Reached only for a kind outside the enum's named values.
  return {};
}

namespace {

std::string scope_line(const ListScope& scope) {
  switch (scope.kind) {
    case ListScope::Kind::All:
    // All and Starred both search every agent and project.
    case ListScope::Kind::Starred:
      return "全部 agent 与项目";
    case ListScope::Kind::Agent:
      return "仅 " + std::string(scope.agent.display_name());
    case ListScope::Kind::Project:
      return "仅项目 " + lumivore_core::model::project_name(std::string_view(scope.project));
  }
  return {};
}

}  // namespace

std::string search_summary(std::span<const HitGroup> hits, std::chrono::nanoseconds elapsed) {
  std::size_t matches = 0;
  // The match count is the sum of every group's positions: groups of 2, 5 and 1 give 8.
  for (const HitGroup& group : hits) matches += group.positions.size();
  // Takes milliseconds as a double, then rounds them with %.0f: 12600 µs is 12.6 ms and prints as
  // 13.
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
  char number[32];
  std::snprintf(number, sizeof number, "%.0f", ms);
  return std::to_string(hits.size()) + " 个会话 · " + std::to_string(matches) + " 处 · " + number + " ms";
}

ListPaneState list_pane_state(const ListPaneInput& input) {
  ListPaneState state;
  state.title = scope_title(input.scope);
  state.title_closes_detail = input.scope.kind == ListScope::Kind::All && input.session_open;
  state.searching = searchable(input.search_text);
  if (state.searching) {
    state.scope_text = scope_line(input.scope);
    // Until its first answer a search has found nothing yet, not nothing.
    if (input.search_pending && input.hits.empty()) {
      state.subtitle = "正在搜索…";
      state.body = ListBody::Searching;
      state.no_hit_title = "正在搜索「" + input.search_text + "」…";
      return state;
    }
    // Also reached while a search is pending if earlier hits are still present; those hits and
    // their summary stay shown.
    state.subtitle = search_summary(input.hits, input.search_elapsed);
    // An error outranks any hits: the summary is dropped and the failure text becomes the
    // description.
    if (input.search_error) {
      state.subtitle.clear();
      state.body = ListBody::NoHits;
      state.no_hit_title = "搜索「" + input.search_text + "」失败";
      state.no_hit_description = *input.search_error;
    } else if (input.hits.empty()) {
      state.body = ListBody::NoHits;
      state.no_hit_title = "没有找到「" + input.search_text + "」";
      // Widening is offered only when a time range is set; with all time there is nothing to
      // widen.
      state.widen = input.range_days.has_value();
      state.no_hit_description = state.widen ? "换个词试试，或把时间范围放宽到「全部时间」" : "换个词试试";
    } else {
      state.body = ListBody::Hits;
    }
    return state;
  }
  // Before the list has loaded the subtitle stays empty rather than showing 0.
  if (input.list_loaded) state.subtitle = ui::format_thousands(static_cast<std::int64_t>(input.session_count));
  // The button stays while hidden sessions are shown, even when none remain, so they can be folded
  // away again.
  state.hidden_button = input.hidden_count > 0 || input.show_hidden;
  if (state.hidden_button) {
    state.hidden_label = input.show_hidden ? "收起已隐藏" : "显示已隐藏 " + ui::format_thousands(input.hidden_count);
  }
  // FirstScan only while nothing is listed and the first scan has not finished; any listed
  // sessions win.
  state.body = input.session_count == 0 && !input.first_scan_done ? ListBody::FirstScan : ListBody::Sessions;
  return state;
}

}  // namespace lumivore::workbench
