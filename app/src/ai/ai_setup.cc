/*
 * Runs the first-use AI set-up. SettingsAccess lets the dialog read and save settings through the
 * Store when there is one, and through the settings file otherwise, and it reads the app clock.
 * When the Ai asks for set-up, the controller opens a dialog, and the dialog's go button starts
 * the form's test. A passed test is saved, and the dialog emits finished with its purpose; the
 * controller then drops the dialog, puts the focus back and starts the job. A cancel emits
 * finished with nothing, and done_ lets each dialog emit finished at most once.
 */
#include "ai/ai_setup.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>

#include "base/env.h"
#include "format/clock.h"
#include "model/agent.h"
#include "store/store.h"

namespace lumivore::ai {

using lumivore_core::settings::Settings;

SettingsAccess SettingsAccess::of(store::Store* store) {
  SettingsAccess access;
  // Both lambdas capture the pointer, so with a null store every read and every save goes to the
  // settings file.
  access.read = [store] { return store ? store->settings() : Settings::load(); };
  access.save = [store](Settings next) -> lumivore_core::Result<void> {
    if (store) return store->set_settings(std::move(next));
    return next.save();
  };
  // Taken from the UI clock, so a pinned clock also stamps the saved test time.
  access.now_ms = [] { return ui::now_ms(); };
  return access;
}

AiSetupDialog::AiSetupDialog(Ai* ai, AiPurpose purpose, SettingsAccess settings, QObject* parent)
    : views::ViewModel(parent), ai_(ai), purpose_(std::move(purpose)), settings_(std::move(settings)),
      form_(ai, std::nullopt, false) {
  if (const auto pick = lumivore_core::env("AI_PICK")) {
    if (const auto agent = lumivore_core::model::Agent::parse(*pick)) form_.set_pending_agent(*agent);
  }
  // An unforced load, so agent options that are already loaded are not fetched again.
  if (ai_) ai_->ensure_loaded(false);
  connect(&form_, &AiForm::formChanged, this, &AiSetupDialog::on_form_changed);
  connect(&form_, &AiForm::changed, this, [this] { notify(); });
}

QString AiSetupDialog::title() const {
  switch (purpose_.kind()) {
    case AiPurpose::Kind::Day:
    case AiPurpose::Kind::Week: return QStringLiteral("用哪个 agent 来写日报？");
    case AiPurpose::Kind::Session: return QStringLiteral("用哪个 agent 来回顾这个会话？");
    case AiPurpose::Kind::Ask: return QStringLiteral("用哪个 agent 来回答？");
  }
  return {};
}

QString AiSetupDialog::hint() const {
  return QStringLiteral("第一次用 AI 功能，先选一下。花的是所选 agent 的额度，只发送脱敏后的会话摘要。");
}
QString AiSetupDialog::note() const { return QStringLiteral("随时可以在「设置 → AI 分析」里改"); }
QString AiSetupDialog::daily_text() const { return QStringLiteral("以后每天自动生成前一天的日报"); }

QString AiSetupDialog::go_label() const {
  return purpose_.kind() == AiPurpose::Kind::Ask ? QStringLiteral("测试并提问") : QStringLiteral("测试并生成");
}

bool AiSetupDialog::shows_daily() const {
  return purpose_.kind() == AiPurpose::Kind::Day || purpose_.kind() == AiPurpose::Kind::Week;
}

bool AiSetupDialog::go_disabled() const { return !form_.choice() || form_.model_text().empty(); }

bool AiSetupDialog::testing() const { return std::holds_alternative<TestRunning>(form_.test()); }

// done_ makes a repeated cancel, or a cancel after a saved choice, emit nothing.
void AiSetupDialog::cancel() {
  if (done_) return;
  done_ = true;
  Q_EMIT finished(std::nullopt);
}

bool AiSetupDialog::handle_action(const commands::Action& action) {
  if (action.kind() != commands::ActionKind::CancelDialog) return false;
  cancel();
  return true;
}

void AiSetupDialog::toggleDaily() {
  auto_daily_ = !auto_daily_;
  notify();
}

void AiSetupDialog::on_form_changed(int kind) {
  const auto* passed = std::get_if<TestPassed>(&form_.test());
  // Only a form change of kind 1, with a passed test and a choice, on a dialog not yet done, saves
  // anything; every other change only refreshes the bindings.
  if (kind != 1 || !passed || done_ || !form_.choice()) {
    notify();
    return;
  }
  Settings next = settings_.read();
  next.ai = *form_.choice();
  next.ai_last_test = lumivore_core::settings::AiTest{settings_.now_ms(), passed->figures.secs,
                                                      static_cast<std::int64_t>(passed->figures.tokens)};
  // An unticked box leaves the saved auto_daily as it was rather than clearing it.
  if (auto_daily_) next.auto_daily = true;
  // On failure done_ stays false, so the user can press go again; the error is printed to stderr
  // and shown as saveError.
  if (auto saved = settings_.save(std::move(next)); !saved) {
    // Handing the job back now would run it without the choice.
    const std::string text = saved.error().to_string();
    std::fprintf(stderr, "[ai-setup] %s\n", text.c_str());
    save_error_ = QString::fromStdString("保存失败：" + text);
    notify();
    return;
  }
  save_error_.clear();
  // The Ai rereads the settings here, before finished is emitted, so the job the controller starts
  // next sees the saved choice.
  if (ai_) ai_->reload_settings();
  done_ = true;
  Q_EMIT finished(purpose_);
  notify();
}

AiSetupController::AiSetupController(Ai* ai, SettingsAccess settings, QObject* parent)
    : QObject(parent), ai_(ai), settings_(std::move(settings)) {
  if (ai_) connect(ai_, &Ai::needsSetup, this, [this](const AiPurpose& purpose) { open(purpose); });
}

void AiSetupController::open(const AiPurpose& purpose, QQuickItem* focused) {
  if (dialog_) {
    // A later request replaces the open dialog; the focus still goes back
    // to where it was before the first one, not into the dialog dropped.
    AiSetupDialog* dropped = dialog_;
    dialog_ = nullptr;
    // Disconnecting first means the dropped dialog's own finished, if it still comes, never
    // reaches on_finished.
    dropped->disconnect(this);
    dropped->deleteLater();
  } else {
    if (!focused) {
      if (auto* window = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow())) focused = window->activeFocusItem();
    }
    focused_ = focused;
  }
  dialog_ = new AiSetupDialog(ai_, purpose, settings_, this);
  connect(dialog_, &AiSetupDialog::finished, this, &AiSetupController::on_finished);
  Q_EMIT dialogChanged();
}

void AiSetupController::openFor(int kind, const QString& text, QQuickItem* focused) {
  // Only the Ask and Session kinds open a dialog here; any other number does nothing.
  if (kind == static_cast<int>(AiPurpose::Kind::Ask)) open(AiPurpose::ask(text.toStdString()), focused);
  if (kind == static_cast<int>(AiPurpose::Kind::Session)) open(AiPurpose::session(text.toStdString()), focused);
}

void AiSetupController::on_finished(std::optional<AiPurpose> purpose) {
  if (dialog_) {
    // deleteLater is used because this runs inside the dialog's own finished emission.
    dialog_->deleteLater();
    dialog_ = nullptr;
    Q_EMIT dialogChanged();
  }
  if (focused_) focused_->forceActiveFocus();
  focused_ = nullptr;
  // A cancel, or an Ai that is already destroyed, starts nothing; an Ask is passed on through
  // askRequested rather than run by the Ai.
  if (!purpose || !ai_) return;
  switch (purpose->kind()) {
    case AiPurpose::Kind::Day: ai_->daily_report(purpose->date()); break;
    case AiPurpose::Kind::Week: ai_->weekly_report(purpose->date()); break;
    case AiPurpose::Kind::Session: ai_->review_session(purpose->text()); break;
    case AiPurpose::Kind::Ask: Q_EMIT askRequested(purpose->qtext()); break;
  }
}

}  // namespace lumivore::ai
