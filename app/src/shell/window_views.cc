#include "shell/window_views.h"

#include <QMetaObject>

#include <utility>

#include "commands/menu_bar.h"
#include "dashboard/dash_source.h"

namespace lumivore::shell {

namespace {

AiSetupPurpose setup_purpose(const ai::AiPurpose& purpose) {
  switch (purpose.kind()) {
    case ai::AiPurpose::Kind::Day:
      return DailyPurpose{purpose.date()};
    case ai::AiPurpose::Kind::Week:
      return WeeklyPurpose{purpose.date()};
    case ai::AiPurpose::Kind::Session:
      return ReviewPurpose{purpose.text()};
    case ai::AiPurpose::Kind::Ask:
      break;
  }
  return AnswerPurpose{purpose.text()};
}

// The events a page sends; each page has some of them.
template <class View>
void wire_page(View& view, Navigation& navigation) {
  constexpr auto queued = Qt::QueuedConnection;
  QObject::connect(&view, &View::openSession, &navigation, &Navigation::on_open_session, queued);
  QObject::connect(&view, &View::scopeAgent, &navigation, &Navigation::on_scope_agent, queued);
  QObject::connect(&view, &View::scopeProject, &navigation, &Navigation::on_scope_project, queued);
}

}  // namespace

std::unique_ptr<WindowViews> WindowViews::create(store::Store& store, app_state::NavigationRequests* requests,
                                                 ai::Ai* ai,
                                                 std::shared_ptr<overview::CacheWriter> overview_cache) {
  auto settings = std::make_unique<settings_view::SettingsView>(&store, settings_view::SettingsHooks::real());
  // The AI forms, each owned by its page: the settings page's two, and a
  // new one with each guide.
  if (ai != nullptr) SettingsAi::attach(*settings, ai);
  auto make_guide = [&store, ai] {
    auto guide = std::make_unique<onboarding::OnboardingView>(&store, onboarding::GuideHooks::real());
    if (ai != nullptr) GuideAi::attach(*guide, ai);
    return guide;
  };

  auto views = std::make_unique<WindowViews>(
      workbench::Workbench::create(&store, requests),
      std::make_unique<dashboard::Dashboard>(std::make_unique<dashboard::StoreDashSource>(store)),
      overview::OverviewView::for_store(store, std::move(overview_cache)), std::move(settings), std::move(make_guide),
      journal::Journal::for_store(store, ai));

  // The ask page asks through the AI entity's engine choice; a job asked
  // for without an AI opens this window's set-up dialog.
  if (ai != nullptr) {
    views->ask_ = std::make_unique<ask::AskView>(ai, ask::AskHooks::real());
    views->ai_setup_ = std::make_unique<ai::AiSetupController>(ai, ai::SettingsAccess::of(&store));
  }
  return views;
}

WindowViews* WindowViews::of(const QQuickWindow* window) {
  return window ? window->findChild<WindowViews*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

WindowViews::WindowViews(std::unique_ptr<workbench::Workbench> workbench,
                         std::unique_ptr<dashboard::Dashboard> dashboard,
                         std::unique_ptr<overview::OverviewView> overview,
                         std::unique_ptr<settings_view::SettingsView> settings,
                         std::function<std::unique_ptr<onboarding::OnboardingView>()> make_guide,
                         std::unique_ptr<journal::Journal> journal, QObject* parent)
    : QObject(parent),
      workbench_(std::move(workbench)),
      dashboard_(std::move(dashboard)),
      overview_(std::move(overview)),
      journal_(std::move(journal)),
      settings_(std::move(settings)),
      make_guide_(std::move(make_guide)) {
  connect(workbench_.get(), &workbench::Workbench::redraw, this, &WindowViews::follow_workbench);
  if (journal_) workbench_->attach_journal(std::make_unique<journal::JournalLink>(journal_.get()));
  follow_workbench();
}

WindowViews::~WindowViews() {
  // The workbench goes last; nothing it tells should reach a half-gone holder.
  disconnect(workbench_.get(), nullptr, this, nullptr);
}

void WindowViews::follow_workbench() {
  const CompositionState state = workbench_->composition_state();
  if (state.guide_open && !onboarding_) {
    onboarding_ = make_guide_();
    Q_EMIT guideChanged();
  }
  // The guide's slot empties before its model goes.
  composition_.set_state(state);
  if (!state.guide_open && onboarding_) {
    // The slot's item goes on a later turn; its model goes after it.
    retired_ = std::move(onboarding_);
    QMetaObject::invokeMethod(
        this,
        [this] {
          retired_.reset();
          Q_EMIT guideChanged();
        },
        Qt::QueuedConnection);
  }
}

void wire_views(WindowViews& views, commands::MenuBarModel* bar) {
  constexpr auto queued = Qt::QueuedConnection;
  workbench::Workbench& bench = *views.workbench();
  Navigation& navigation = bench.navigation();
  ai::AiSetupController* setup = views.ai_setup();

  if (bar != nullptr) {
    // The bar rebuilds on a later turn, once per change of the flags; a new
    // window's workbench starts from its own.
    QObject::connect(&bench, &workbench::Workbench::menuFlagsChanged, bar,
                     [&bench, bar] { bar->request_flags(bench.menu_flags()); });
    bar->request_flags(bench.menu_flags());
  }

  wire_page(*views.dashboard(), navigation);

  overview::OverviewView& overview = *views.overview();
  wire_page(overview, navigation);
  QObject::connect(&overview, &overview::OverviewView::openContext, &navigation, &Navigation::on_open_context, queued);
  QObject::connect(&overview, &overview::OverviewView::showDay, &navigation, &Navigation::on_show_day, queued);
  QObject::connect(&overview, &overview::OverviewView::showWeek, &navigation, &Navigation::on_show_week, queued);

  if (journal::Journal* journal = views.journal()) {
    QObject::connect(journal, &journal::Journal::openSession, &navigation, &Navigation::on_open_session, queued);
    QObject::connect(journal, &journal::Journal::openContext, &navigation, &Navigation::on_journal_open_context,
                     queued);
    // The previous- and next-day keys: an older and a newer entry of the shown list.
    QObject::connect(&bench, &workbench::Workbench::journalStep, journal, &journal::Journal::move_selection);
  }

  QObject::connect(views.settings(), &settings_view::SettingsView::reopenOnboarding, &navigation,
                   [&navigation] { navigation.on_open_guide(OpenGuideEvent{}); }, queued);

  // The guide's model is made each time it opens.
  auto wire_guide = [&views, &navigation] {
    if (onboarding::OnboardingView* guide = views.onboarding()) {
      QObject::connect(guide, &onboarding::OnboardingView::finished, &navigation,
                       [&navigation] { navigation.on_onboarding_done(OnboardingEvent{}); }, queued);
    }
  };
  wire_guide();
  QObject::connect(&views, &WindowViews::guideChanged, &navigation, wire_guide);

  // The ask page: a source row opens its session (a cite link goes to the
  // workbench as an action); without an AI it asks for the set-up dialog,
  // which hands the question back once a choice is saved.
  if (ask::AskView* ask = views.ask()) {
    QObject::connect(ask, &ask::AskView::openSession, &navigation, &Navigation::on_open_session, queued);
    if (setup != nullptr) {
      QObject::connect(ask, &ask::AskView::needsSetup, setup,
                       [setup](const ai::AiPurpose& purpose) { setup->open(purpose); }, queued);
      QObject::connect(setup, &ai::AiSetupController::askRequested, ask, &ask::AskView::askText, queued);
    }
  }

  // The set-up dialog is the controller's; the window shows it over the
  // page while there is one and gives the focus back when it goes.
  if (setup != nullptr) {
    QObject::connect(setup, &ai::AiSetupController::dialogChanged, &bench, [setup, &bench, &navigation] {
      if (ai::AiSetupDialog* dialog = setup->dialog()) {
        navigation.on_ai_setup_request(AiSetupRequestEvent{setup_purpose(dialog->purpose())});
      } else if (bench.setup_open()) {
        bench.drop_ai_setup();
        bench.restore_focus();
      }
    });
  }
}

}  // namespace lumivore::shell
