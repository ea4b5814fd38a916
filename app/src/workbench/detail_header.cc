/*
 * Builds the detail pane header's view data from a followed SessionDetail: text rows from its
 * loaded session, plus child chips cut to the budget the window width allows, with the rest in a
 * popup menu. set_detail and set_window_width emit changed, and the detail's recordChanged is
 * forwarded to changed, so the view rereads every property on that one signal. Each getter returns
 * an empty value when no detail is set; detail_ is a QPointer, so it also reads as null once the
 * detail is destroyed. chips, more_children and showMoreChildren all count shown chips with
 * fitting_child_chips over the same labels, so the chips drawn and the menu's first entry agree.
 */
#include "workbench/detail_header.h"

#include <QVariantMap>

#include <algorithm>

#include "base/utf8.h"
#include "format/numbers.h"
#include "format/time_labels.h"
#include "workbench/session_steps.h"

namespace lumivore::workbench {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Counts characters by skipping UTF-8 continuation bytes. For "中文", 6 bytes with 2 lead bytes, the
// width is 24, then min(24 + 44, 150) + 6 gives 74.
int estimated_chip_width(std::string_view label) {
  int width = 0;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const auto byte = static_cast<unsigned char>(label[i]);
    if ((byte & 0xC0) == 0x80) continue;  // inside a character
    width += byte < 0x80 ? 7 : 12;
  }
  // The cap at 150 bounds the chip itself; the 6 added after it is the gap to the next chip.
  return std::min(width + 44, 150) + 6;
}

// One-based: index 0 gives "#1".
std::string numbered(std::size_t i) { return "#" + std::to_string(i + 1); }

}  // namespace

// Spends the budget chip by chip and returns the index of the first chip that overruns it. At
// width 1000 the budget is 282 and single-letter chips cost 57 each: four make 228, a fifth makes
// 285 > 282, so 4 are shown. A chip landing exactly on the budget still fits, and an empty list
// gives 0.
std::size_t fitting_child_chips(std::span<const std::string> labels, int window_width) {
  const int budget = window_width - 718;
  int total = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    total += estimated_chip_width(labels[i]);
    if (total > budget) return i;
  }
  return labels.size();
}

std::vector<commands::PopupMenuEntry> hidden_children_menu(std::span<const SubagentEntry> children,
                                                           std::size_t first) {
  std::vector<commands::PopupMenuEntry> out;
  const std::vector<ChildLabel> labels = detail_child_session_labels(children);
  // Entries follow the labels' order; a `first` at or past the end gives an empty menu.
  for (std::size_t i = first; i < labels.size(); ++i) {
    out.push_back(commands::PopupMenuEntry::action(qs(labels[i].label), std::nullopt,
                                                   commands::Action::open_session(labels[i].key)));
  }
  return out;
}

DetailHeaderModel::DetailHeaderModel(QObject* parent) : QObject(parent) {}

void DetailHeaderModel::set_detail(SessionDetail* detail) {
  // The same pointer again: no reconnect and no signal.
  if (detail == detail_) return;
  // Drops the old detail's connection before following the new one, so a previous detail's
  // recordChanged no longer reaches this header.
  disconnect(follow_);
  detail_ = detail;
  if (detail_) follow_ = connect(detail_, &SessionDetail::recordChanged, this, &DetailHeaderModel::changed);
  // Emitted also when the detail is cleared to null, so the view blanks its rows.
  Q_EMIT changed();
}

void DetailHeaderModel::set_window_width(int width) {
  // An unchanged width emits nothing, so chips are not rebuilt needlessly.
  if (width == window_width_) return;
  window_width_ = width;
  Q_EMIT changed();
}

QString DetailHeaderModel::title() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  return qs(s.title);
}

bool DetailHeaderModel::starred() const { return detail_ && detail_->starred(); }

QString DetailHeaderModel::star_tooltip() const { return starred() ? QStringLiteral("已收藏") : QStringLiteral("收藏"); }

QString DetailHeaderModel::parent_key() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  return qs(s.parent_key.value_or(""));
}

int DetailHeaderModel::agent() const {
  if (!detail_) return 0;
  const auto& s = detail_->loaded().session;
  return static_cast<int>(s.agent.ordinal());
}

QString DetailHeaderModel::agent_name() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  return qs(std::string(s.agent.display_name()));
}

QString DetailHeaderModel::project() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  return qs(s.project);
}

QString DetailHeaderModel::branch() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  return qs(s.git_branch.value_or(""));
}

QString DetailHeaderModel::model() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  return qs(s.model.value_or(""));
}

QString DetailHeaderModel::tokens() const {
  if (!detail_) return {};
  return qs(ui::format_count(detail_->loaded().usage.tokens));
}

QString DetailHeaderModel::token_label() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  // The token label says the count includes subagents whenever the session has any.
  return s.subagents > 0 ? QStringLiteral("token（含子代理）") : QStringLiteral("token");
}

QString DetailHeaderModel::cost() const {
  if (!detail_) return {};
  return qs("API 等价 " + ui::format_usd(detail_->loaded().usage.cost));
}

QString DetailHeaderModel::counts() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  return qs(ui::format_thousands(s.user_msgs) + " 次提问 · " + ui::format_thousands(s.assistant_msgs) + " 条回复");
}

QString DetailHeaderModel::created() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  return qs("创建 " + ui::format_month_day_time(s.created_at));
}

QString DetailHeaderModel::updated() const {
  if (!detail_) return {};
  const auto& s = detail_->loaded().session;
  return qs("更新 " + ui::format_relative_time(s.updated_at));
}

std::vector<SubagentEntry> DetailHeaderModel::children() const {
  std::vector<SubagentEntry> out;
  if (!detail_) return out;
  // Keys and titles in loaded order; a title may be empty.
  for (const auto& child : detail_->loaded().children) out.push_back({child.key, child.title});
  return out;
}

std::vector<std::string> DetailHeaderModel::chip_labels() const {
  std::vector<std::string> out;
  if (!detail_) return out;
  const auto& children = detail_->loaded().children;
  for (std::size_t i = 0; i < children.size(); ++i) {
    // An untitled child's label is its number, e.g. an untitled third child gives "#3"; chips also
    // use this label as their tooltip.
    out.push_back(children[i].title.empty() ? numbered(i) : children[i].title);
  }
  return out;
}

std::size_t DetailHeaderModel::shown_chips() const { return fitting_child_chips(chip_labels(), window_width_); }

QString DetailHeaderModel::children_label() const {
  // Empty when there are no children, so the view can hide the label.
  if (!detail_ || detail_->loaded().children.empty()) return {};
  return QStringLiteral("子代理 %1").arg(detail_->loaded().children.size());
}

QVariantList DetailHeaderModel::chips() const {
  QVariantList out;
  if (!detail_) return out;
  const auto& children = detail_->loaded().children;
  const std::vector<std::string> labels = chip_labels();
  // The same count shown_chips gives, with the labels built once and reused below.
  const std::size_t shown = fitting_child_chips(labels, window_width_);
  for (std::size_t i = 0; i < shown; ++i) {
    // `title` stays raw and may be empty, while `tooltip` carries the label with its "#n"
    // fallback.
    out.push_back(QVariantMap{{"key", qs(children[i].key)},
                              {"number", qs(numbered(i))},
                              {"title", qs(children[i].title)},
                              {"tooltip", qs(labels[i])}});
  }
  return out;
}

QString DetailHeaderModel::more_children() const {
  if (!detail_) return {};
  const std::size_t total = detail_->loaded().children.size();
  const std::size_t shown = shown_chips();
  // E.g. 10 children with 4 shown gives "+6"; empty when every child fits.
  return shown < total ? QStringLiteral("+%1").arg(total - shown) : QString();
}

void DetailHeaderModel::showMoreChildren(QQuickWindow* window, QPointF at) const {
  if (!detail_) return;
  const std::vector<SubagentEntry> all = children();
  // The menu starts at the first hidden child, right after the chips drawn.
  commands::show_context_menu(hidden_children_menu(all, shown_chips()), window, at);
}

}  // namespace lumivore::workbench
