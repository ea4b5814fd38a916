// The handlers of the events between views, against the narrow part of the
// workbench they need. The workbench implements `NavigationTarget`; the one
// wiring function connects the views' signals to these handlers.
#pragma once

#include <QObject>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "views/composition.h"
#include "views/context_moment.h"
#include "views/view_events.h"

namespace lumivore::shell {

enum class JournalMode : std::uint8_t { Day, Week };

// What the journal handlers read and change of the journal.
class JournalTarget {
 public:
  virtual ~JournalTarget() = default;
  virtual void set_mode(JournalMode mode) = 0;
  virtual std::optional<Date> selected(JournalMode mode) const = 0;
  // The day or week the journal has on display, if any.
  virtual std::optional<Date> displayed(JournalMode mode) const = 0;
  virtual void set_selected(JournalMode mode, Date date) = 0;
  virtual void load(JournalMode mode) = 0;
  virtual void mark_changed() = 0;
};

class NavigationTarget {
 public:
  virtual ~NavigationTarget() = default;

  // Switches to the sessions page, makes the session the open one and
  // starts loading it.
  virtual void open_session(const std::string& key) = 0;
  virtual std::optional<std::string> open_session_key() const = 0;
  // Shows the context tab and starts loading the open session's context
  // unless it is loaded for that session.
  virtual void show_context() = 0;
  // The open session's calls when its context is loaded, else none.
  virtual std::optional<std::span<const CallContext>> loaded_calls() const = 0;
  virtual void select_moment(int call) = 0;

  virtual void scope_project(const std::string& project) = 0;
  virtual void scope_agent(Agent agent) = 0;
  virtual void set_page(WorkbenchPage page) = 0;
  virtual JournalTarget& journal() = 0;

  virtual void drop_guide() = 0;
  virtual void open_guide() = 0;
  // Opens the AI set-up dialog over the page, replacing one it holds.
  virtual void open_ai_setup(const AiSetupPurpose& purpose) = 0;
  virtual void remember_focus() = 0;

  virtual void set_search(const std::string& text) = 0;
  virtual void save_note(const std::string& key, const std::string& note) = 0;

  virtual void mark_changed() = 0;
};

class Navigation : public QObject {
  Q_OBJECT

 public:
  // `target` must outlive this object (the workbench owns both).
  explicit Navigation(NavigationTarget& target, QObject* parent = nullptr);

  void on_open_session(const OpenSessionEvent& event);
  void on_open_context(const OpenContextEvent& event);
  void on_journal_open_context(const JournalOpenContextEvent& event);
  void on_show_day(const ShowDayEvent& event);
  void on_show_week(const ShowWeekEvent& event);
  void on_scope_project(const ScopeProjectEvent& event);
  void on_scope_agent(const ScopeAgentEvent& event);
  void on_onboarding_done(const OnboardingEvent& event);
  void on_open_guide(const OpenGuideEvent& event);
  void on_ai_setup_request(const AiSetupRequestEvent& event);

  // The search input's text changed.
  void on_search_changed(std::string_view text);
  // The note input, on enter or blur, for the session it was showing.
  void on_note_committed(const std::string& shown_key, std::string_view text);

  // A click on the context curve of the last painted bounds, over n calls.
  void on_curve_click(double pointer_x, double x0, double width, int calls);

  // The workbench tells these: a session opened (a pending moment for
  // another session is dropped), and a session's context arrived (a pending
  // moment for it is applied).
  void session_opened(const std::string& key);
  void context_arrived(const std::string& key);

 private:
  struct Nearest {
    std::int64_t time_ms;
  };
  struct Peak {};
  struct PendingMoment {
    std::string key;
    std::variant<Nearest, Peak> rule;
  };

  void open_context(const std::string& key, std::variant<Nearest, Peak> rule);
  // Applies the pending moment when its session is open with its context.
  void apply_pending_moment();
  void show_journal(JournalMode mode, Date date);

  NavigationTarget& target_;
  std::optional<PendingMoment> pending_;
};

}  // namespace lumivore::shell
