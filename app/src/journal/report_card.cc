/*
 * `card_look` maps one state of a report's watch to plain display values, with a fixed order of
 * precedence: running first, then a stored row, then a failure, else nothing. ReportCard keeps an
 * AiWatch on its id and recomputes that look whenever the watch changes or the last activity
 * changes, then emits `changed`. Its buttons only call the callback it was given. The file also
 * converts dates to and from the day numbers carried by report commands, and builds the row menu.
 */
#include "journal/report_card.h"

#include <chrono>

#include "analysis/store.h"
#include "format/numbers.h"
#include "format/time_labels.h"
#include "overview/text_cat.h"

namespace lumivore::journal {

using overview::cat;

// A failure that comes with a stored row still shows as Done, because the row branch returns
// first.
CardLook card_look(const CardInputs& in) {
  CardLook look;
  if (in.running) {
    look.state = CardState::Running;
    // Only a day report gets the time estimate; other kinds name the kind without one.
    look.running_text = in.kind == "日报" ? cat(in.model_label, " 正在写日报，约 20 秒…")
                                          : cat(in.model_label, " 正在写", in.kind, "…");
    // While running, the old body stays visible only if a row exists.
    look.body = in.row != nullptr;
    return look;
  }
  if (in.row != nullptr) {
    look.state = CardState::Done;
    look.meta = cat(in.row->model, " · ", ui::format_month_day_time(in.row->created_at), " 生成 · 用了 ",
                    ui::format_count(in.row->input_tokens + in.row->output_tokens), " token");
    // A row is stale only if a last activity is known and falls after its basis. An equal time is
    // not stale, and weeks, which pass none, never are.
    look.stale = in.last_activity && in.row->basis < *in.last_activity;
    look.action = "重新生成";
    look.body = true;
    return look;
  }
  if (in.failure) {
    look.state = CardState::Failed;
    look.action = "重试";
    look.failure = cat("生成失败：", *in.failure);
    return look;
  }
  return look;
}

ReportCard::ReportCard(ai::Ai* ai, std::string id, std::string kind, std::string empty_title,
                       std::string empty_text, std::function<void()> on_generate, QObject* parent)
    : QObject(parent),
      ai_(ai),
      id_(std::move(id)),
      kind_(std::move(kind)),
      empty_title_(std::move(empty_title)),
      empty_text_(std::move(empty_text)),
      on_generate_(std::move(on_generate)),
      watch_(ai, id_) {
  // `watch_` is initialized from `id_`, which is declared before it, so `id_` already holds its
  // value. Calling `follow` here fills `look_` before the first watch change.
  connect(&watch_, &ai::AiWatch::changed, this, &ReportCard::follow);
  follow();
}

void ReportCard::set_last_activity(std::optional<std::int64_t> last) {
  // An unchanged value returns without recomputing or emitting.
  if (last == last_activity_) return;
  last_activity_ = last;
  follow();
}

// An empty failure text means no failure. The row pointer is only read during `card_look`, and the
// look keeps its own strings. Without an AI entity, the model label is empty.
void ReportCard::follow() {
  const std::optional<std::string> failure =
      watch_.failure().isEmpty() ? std::nullopt : std::optional<std::string>(watch_.failure().toStdString());
  look_ = card_look(CardInputs{watch_.running(), failure, watch_.row() ? &*watch_.row() : nullptr,
                               ai_ ? ai_->model_label() : std::string(), kind_, last_activity_});
  Q_EMIT changed();
}

QString ReportCard::content() const { return watch_.content(); }

void ReportCard::generate() {
  if (on_generate_) on_generate_();
}

// Days since 1970-01-01; 1970-01-02 gives 1.
std::int32_t day_number(lumivore_core::analysis::Date date) {
  return static_cast<std::int32_t>(std::chrono::sys_days{date}.time_since_epoch().count());
}

lumivore_core::analysis::Date from_day_number(std::int32_t number) {
  return lumivore_core::analysis::Date{std::chrono::sys_days{std::chrono::days{number}}};
}

std::string_view report_kind_text(commands::ReportKind kind) {
  return kind == commands::ReportKind::Day ? "日报" : "周报";
}

// Turns the day number back into a date and builds the id from it; a day report for 2026-05-11
// gives "day:2026-05-11".
std::string report_id(commands::ReportKind kind, std::int32_t date) {
  const auto d = from_day_number(date);
  return kind == commands::ReportKind::Day ? lumivore_core::analysis::day_id(d)
                                           : lumivore_core::analysis::week_id(d);
}

// The last flag of each ReportCommand is false for generating and true for copying. Without a
// stored report there is one entry; with one there are two.
std::vector<commands::PopupMenuEntry> report_menu(commands::ReportKind kind, std::int32_t date, bool stored) {
  using commands::Action;
  using commands::PopupMenuEntry;
  using commands::ReportCommand;
  const std::string_view text = report_kind_text(kind);
  std::vector<PopupMenuEntry> entries;
  if (!stored) {
    entries.push_back(PopupMenuEntry::action(QString::fromStdString(cat("生成", text)), std::nullopt,
                                             Action::report(ReportCommand{kind, date, false})));
    return entries;
  }
  entries.push_back(PopupMenuEntry::action(QString::fromStdString(cat("重新生成", text)), std::nullopt,
                                           Action::report(ReportCommand{kind, date, false})));
  entries.push_back(PopupMenuEntry::action(QString::fromStdString(cat("复制", text)), std::nullopt,
                                           Action::report(ReportCommand{kind, date, true})));
  return entries;
}

}  // namespace lumivore::journal
