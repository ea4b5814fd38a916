// The first-use AI set-up: a dialog over the main window with an AI form;
// its main button tests the choice, and a passed test saves it and hands
// the asked-for job back. The controller beside the root object keeps at
// most one dialog, gives the focus back when it closes and starts the job.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "ai/ai.h"
#include "ai/ai_form.h"
#include "ai/ai_purpose.h"
#include "base/error.h"
#include "commands/action_handler.h"
#include "model/settings.h"
#include "views/view_model.h"

namespace lumivore::ai {

// Where the dialog reads and saves the settings: the Store, or
// settings.json without one.
struct SettingsAccess {
  std::function<lumivore_core::settings::Settings()> read;
  std::function<lumivore_core::Result<void>(lumivore_core::settings::Settings)> save;
  std::function<std::int64_t()> now_ms;

  static SettingsAccess of(store::Store* store);
};

class AiSetupDialog : public views::ViewModel, public commands::ActionHandler {
  Q_OBJECT
  QML_NAMED_ELEMENT(AiSetupModel)
  QML_UNCREATABLE("opened by the controller")
  Q_PROPERTY(lumivore::ai::AiForm* form READ form CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString hint READ hint CONSTANT)
  Q_PROPERTY(QString note READ note CONSTANT)
  Q_PROPERTY(QString goLabel READ go_label CONSTANT)
  Q_PROPERTY(QString dailyText READ daily_text CONSTANT)
  Q_PROPERTY(bool showsDaily READ shows_daily CONSTANT)
  Q_PROPERTY(bool autoDaily READ auto_daily NOTIFY changed)
  Q_PROPERTY(bool goDisabled READ go_disabled NOTIFY changed)
  Q_PROPERTY(bool testing READ testing NOTIFY changed)
  Q_PROPERTY(QString saveError READ save_error NOTIFY changed)
  Q_PROPERTY(QString agentLabel READ agent_label CONSTANT)
  Q_PROPERTY(QString modelLabel READ model_label CONSTANT)
  Q_PROPERTY(QString effortLabel READ effort_label CONSTANT)
  Q_PROPERTY(QString cancelLabel READ cancel_label CONSTANT)
  // Itself, as the key scope's handler wants it.
  Q_PROPERTY(QObject* actionHandler READ action_handler CONSTANT)

 public:
  AiSetupDialog(Ai* ai, AiPurpose purpose, SettingsAccess settings, QObject* parent = nullptr);

  AiForm* form() { return &form_; }
  const AiPurpose& purpose() const { return purpose_; }
  QString title() const;
  QString hint() const;
  QString note() const;
  QString go_label() const;
  QString daily_text() const;
  bool shows_daily() const;
  bool auto_daily() const { return auto_daily_; }
  bool go_disabled() const;
  bool testing() const;
  QString save_error() const { return save_error_; }

  QString agent_label() const { return QStringLiteral("agent"); }
  QString model_label() const { return QStringLiteral("模型"); }
  QString effort_label() const { return QStringLiteral("思考强度"); }
  QString cancel_label() const { return QStringLiteral("取消"); }
  QObject* action_handler() { return this; }
  // The backdrop's black: darker over a dark palette.
  Q_INVOKABLE static qreal backdropAlpha(bool dark) { return dark ? 0.5 : 0.28; }

  // Escape in the "AiSetup" context.
  bool handle_action(const commands::Action& action) override;

  Q_INVOKABLE void go() { form_.start_test(); }
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void toggleDaily();

 Q_SIGNALS:
  // The purpose after a saved choice, none after a cancel.
  void finished(std::optional<lumivore::ai::AiPurpose> purpose);

 private:
  void on_form_changed(int kind);

  QPointer<Ai> ai_;
  AiPurpose purpose_;
  SettingsAccess settings_;
  AiForm form_;
  bool auto_daily_ = false;
  bool done_ = false;
  QString save_error_;
};

class AiSetupController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at launch")
  Q_PROPERTY(lumivore::ai::AiSetupDialog* dialog READ dialog NOTIFY dialogChanged)

 public:
  AiSetupController(Ai* ai, SettingsAccess settings, QObject* parent = nullptr);

  AiSetupDialog* dialog() const { return dialog_; }
  // Replaces a dialog that is open. `focused` is where the focus goes back.
  void open(const AiPurpose& purpose, QQuickItem* focused = nullptr);
  Q_INVOKABLE void openFor(int kind, const QString& text, QQuickItem* focused);

 Q_SIGNALS:
  void dialogChanged();
  // The ask view asks this question once the choice is saved.
  void askRequested(const QString& question);

 private:
  void on_finished(std::optional<AiPurpose> purpose);

  QPointer<Ai> ai_;
  SettingsAccess settings_;
  QPointer<AiSetupDialog> dialog_;
  QPointer<QQuickItem> focused_;
};

}  // namespace lumivore::ai
