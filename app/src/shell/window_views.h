// One main window's view models: the workbench, the pages it shows, the
// first-run guide while it is open, the AI set-up dialog's controller and
// what the window's slots show. Made with each main window, handed to it as
// its `views` property and released with it; what outlives a window lives in
// the Store, the AI entity and the files they keep.
#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include "ai/ai_setup.h"
#include "ask/ask_view.h"
#include "dashboard/dashboard.h"
#include "guide/onboarding.h"
#include "journal/journal.h"
#include "overview/overview_view.h"
#include "settings/settings_view.h"
#include "shell/window_ai.h"
#include "shell/window_composition.h"
#include "workbench/workbench.h"

namespace lumivore::commands {
class MenuBarModel;
}

namespace lumivore::shell {

class WindowViews : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made with the main window")
  Q_PROPERTY(lumivore::workbench::Workbench* workbench READ workbench CONSTANT)
  Q_PROPERTY(lumivore::dashboard::Dashboard* dashboard READ dashboard CONSTANT)
  Q_PROPERTY(lumivore::overview::OverviewView* overview READ overview CONSTANT)
  Q_PROPERTY(lumivore::journal::Journal* journal READ journal CONSTANT)
  Q_PROPERTY(lumivore::settings_view::SettingsView* settings READ settings CONSTANT)
  // None while the guide is closed.
  Q_PROPERTY(lumivore::onboarding::OnboardingView* onboarding READ onboarding NOTIFY guideChanged)
  Q_PROPERTY(lumivore::shell::WindowComposition* composition READ composition CONSTANT)
  // The AI forms of the settings page and of the open guide; none without
  // an AI entity or while the guide is closed.
  Q_PROPERTY(lumivore::shell::SettingsAi* settingsAi READ settings_ai CONSTANT)
  Q_PROPERTY(lumivore::shell::GuideAi* guideAi READ guide_ai NOTIFY guideChanged)
  // The ask page's questions and answers.
  Q_PROPERTY(lumivore::ask::AskView* ask READ ask CONSTANT)
  // The workbench as the handler of the window's outermost key scope.
  Q_PROPERTY(QObject* workbenchKeys READ workbench_keys CONSTANT)
  // The AI set-up dialog's controller; none without an AI entity.
  Q_PROPERTY(lumivore::ai::AiSetupController* aiSetup READ ai_setup CONSTANT)

 public:
  // The application's views over the Store; the guide's and the pages'
  // hooks are the real ones. `ai` may be none: the pages then have no form
  // and no report starts. `overview_cache` is the run's overview.json
  // writer (none: the overview has one of its own).
  static std::unique_ptr<WindowViews> create(store::Store& store, app_state::NavigationRequests* requests,
                                             ai::Ai* ai,
                                             std::shared_ptr<overview::CacheWriter> overview_cache = nullptr);

  WindowViews(std::unique_ptr<workbench::Workbench> workbench, std::unique_ptr<dashboard::Dashboard> dashboard,
              std::unique_ptr<overview::OverviewView> overview, std::unique_ptr<settings_view::SettingsView> settings,
              std::function<std::unique_ptr<onboarding::OnboardingView>()> make_guide,
              std::unique_ptr<journal::Journal> journal = nullptr, QObject* parent = nullptr);
  ~WindowViews() override;

  workbench::Workbench* workbench() const { return workbench_.get(); }
  dashboard::Dashboard* dashboard() const { return dashboard_.get(); }
  overview::OverviewView* overview() const { return overview_.get(); }
  journal::Journal* journal() const { return journal_.get(); }
  settings_view::SettingsView* settings() const { return settings_.get(); }
  onboarding::OnboardingView* onboarding() const { return onboarding_.get(); }
  WindowComposition* composition() { return &composition_; }
  QObject* workbench_keys() const { return workbench_.get(); }
  SettingsAi* settings_ai() const { return SettingsAi::of(*settings_); }
  GuideAi* guide_ai() const { return onboarding_ ? GuideAi::of(*onboarding_) : nullptr; }
  // None when made without an AI entity.
  ask::AskView* ask() const { return ask_.get(); }
  // None when made without an AI entity.
  ai::AiSetupController* ai_setup() const { return ai_setup_.get(); }

  // The views `window` owns; none for another window.
  static WindowViews* of(const QQuickWindow* window);

 Q_SIGNALS:
  void guideChanged();

 private:
  // Follows the workbench: the guide's model exists exactly while the guide
  // is open, and the slots show what its state says.
  void follow_workbench();

  std::unique_ptr<workbench::Workbench> workbench_;
  std::unique_ptr<dashboard::Dashboard> dashboard_;
  std::unique_ptr<overview::OverviewView> overview_;
  std::unique_ptr<journal::Journal> journal_;
  std::unique_ptr<settings_view::SettingsView> settings_;
  std::function<std::unique_ptr<onboarding::OnboardingView>()> make_guide_;
  std::unique_ptr<onboarding::OnboardingView> onboarding_;
  // A finished guide, kept until the event that ended it has returned.
  std::unique_ptr<onboarding::OnboardingView> retired_;
  WindowComposition composition_;
  std::unique_ptr<ask::AskView> ask_;
  std::unique_ptr<ai::AiSetupController> ai_setup_;
};

// The one place the views' events reach the workbench's navigation, each
// queued so it arrives after the emitting view's update, and the workbench's
// flags reach the menu bar (`bar` may be none). Every connection has a view
// of `views` as its receiver, so it ends with them.
void wire_views(WindowViews& views, commands::MenuBarModel* bar);

}  // namespace lumivore::shell
