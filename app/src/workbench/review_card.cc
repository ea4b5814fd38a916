/*
 * Backs the detail pane's review card. Setting the AI entity or the session key rebuilds an
 * AiWatch for that session, and the watch's changed signal is passed on as the card's own. Every
 * getter derives its value from the watch through state() each time it is read. Setting the
 * workbench reconnects its review requests to the current AI entity.
 */
#include "workbench/review_card.h"

#include "analysis/store.h"
#include "base/utf8.h"
#include "format/time_labels.h"
#include "workbench/transcript_texts.h"

namespace lumivore::workbench {

// The inner call removes every "**一句话**：" before the outer one removes the remaining "**". For
// example, "**一句话**：**a** **一句话**：b" becomes "a b".
std::string review_summary(std::string_view content) {
  return remove_all(remove_all(first_content_line(content), "**一句话**："), "**");
}

int review_card_state(bool running, bool stored, bool failed) {
  if (running) return ReviewCardModel::Running;
  if (stored) return ReviewCardModel::Done;
  if (failed) return ReviewCardModel::Failed;
  return ReviewCardModel::None;
}

ReviewCardModel::ReviewCardModel(QObject* parent) : QObject(parent) {}

ReviewCardModel::~ReviewCardModel() = default;

void ReviewCardModel::set_ai(ai::Ai* ai) {
  if (ai == ai_) return;
  ai_ = ai;
  rewatch();
}

void ReviewCardModel::set_workbench(Workbench* workbench) {
  if (workbench == workbench_) return;
  // The old connection is dropped first so that a previous workbench's requests stop reaching this
  // card.
  disconnect(requests_);
  workbench_ = workbench;
  if (workbench_) {
    requests_ = connect(workbench_, &Workbench::reviewRequested, this, [this](const QString& key) {
      // ai_ is checked when a request arrives, since the entity may be set after the workbench or
      // may be cleared later.
      if (ai_) ai_->review_session(key.toStdString());
    });
  }
  Q_EMIT changed();
}

void ReviewCardModel::set_session_key(const QString& key) {
  const std::string text = key.toStdString();
  if (text == key_) return;
  key_ = text;
  rewatch();
}

void ReviewCardModel::set_updated_at(double ms) {
  // QML passes milliseconds as a double; they are truncated to an integer so they compare with the
  // stored row's basis.
  const auto value = static_cast<std::int64_t>(ms);
  if (value == updated_at_) return;
  updated_at_ = value;
  Q_EMIT changed();
}

void ReviewCardModel::rewatch() {
  // The old watch is dropped first. Without both an AI entity and a key no new watch is made, and
  // state() reads None.
  watch_.reset();
  if (ai_ && !key_.empty()) {
    watch_ = std::make_unique<ai::AiWatch>(ai_, lumivore_core::analysis::session_id(key_));
    connect(watch_.get(), &ai::AiWatch::changed, this, &ReviewCardModel::changed);
  }
  // changed is emitted even when no watch replaces the old one, so bindings read the now empty
  // card.
  Q_EMIT changed();
}

int ReviewCardModel::state() const {
  if (!watch_) return None;
  return review_card_state(watch_->running(), watch_->has_row(), !watch_->failure().isEmpty());
}

QString ReviewCardModel::running_text() const {
  if (state() != Running) return {};
  // State is Running here, which needs a watch, and a watch is only made while ai_ is set.
  return QString::fromStdString(ai_->model_label() + " 正在回顾这个会话，约 20 秒…");
}

QString ReviewCardModel::failure_text() const {
  return state() == Failed ? QStringLiteral("回顾失败：") + watch_->failure() : QString();
}

QString ReviewCardModel::detail() const {
  if (state() != Done) return {};
  const auto& row = *watch_->row();
  return QString::fromStdString(row.model + " · " + ui::format_relative_time(row.created_at));
}

// A review is stale when the session was updated after the time it was based on. `&&` reads row()
// only once the state is Done.
bool ReviewCardModel::stale() const { return state() == Done && updated_at_ > watch_->row()->basis; }

QString ReviewCardModel::summary() const {
  return state() == Done ? QString::fromStdString(review_summary(watch_->row()->content)) : QString();
}

QString ReviewCardModel::content() const { return state() == Done ? watch_->content() : QString(); }

}  // namespace lumivore::workbench
