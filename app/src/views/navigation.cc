/*
 * Turns UI events into calls on a NavigationTarget, marking it changed where the view moves.
 * Opening a context stores one pending moment rule, nearest a time or the peak, keyed by session;
 * it is applied at once if the calls are loaded, otherwise when context_arrived reports that key,
 * and session_opened drops it when another session opens. A pending rule is used once and then
 * cleared.
 */
#include "views/navigation.h"

#include "base/utf8.h"

namespace lumivore::shell {

// The target is held by reference and must outlive this object.
Navigation::Navigation(NavigationTarget& target, QObject* parent) : QObject(parent), target_(target) {}

void Navigation::on_open_session(const OpenSessionEvent& event) { target_.open_session(event.key); }

void Navigation::on_open_context(const OpenContextEvent& event) { open_context(event.key, Nearest{event.call_ms}); }

void Navigation::on_journal_open_context(const JournalOpenContextEvent& event) { open_context(event.key, Peak{}); }

void Navigation::open_context(const std::string& key, std::variant<Nearest, Peak> rule) {
  // Opened first, so the key the rule checks against is already the open one when it is applied
  // below.
  target_.open_session(key);
  target_.show_context();
  // The context comes from a job: the moment is chosen when it is there,
  // at once when it already is.
  pending_ = PendingMoment{key, rule};
  apply_pending_moment();
  target_.mark_changed();
}

void Navigation::apply_pending_moment() {
  // A rule for a session no longer open, or for calls not yet loaded, stays pending.
  if (!pending_ || target_.open_session_key() != pending_->key) return;
  const std::optional<std::span<const CallContext>> calls = target_.loaded_calls();
  if (!calls) return;
  const std::optional<int> call = std::holds_alternative<Nearest>(pending_->rule)
                                      ? nearest_call(*calls, std::get<Nearest>(pending_->rule).time_ms)
                                      : peak_call(*calls);
  // Cleared once the calls are known, even an empty list, so a later arrival does not choose
  // again.
  pending_.reset();
  // With no calls the moment stays as the load left it.
  if (call) target_.select_moment(*call);
}

void Navigation::session_opened(const std::string& key) {
  if (pending_ && pending_->key != key) pending_.reset();
}

void Navigation::context_arrived(const std::string& key) {
  if (!pending_ || pending_->key != key) return;
  apply_pending_moment();
  target_.mark_changed();
}

void Navigation::show_journal(JournalMode mode, Date date) {
  target_.set_page(WorkbenchPage::Journal);
  target_.mark_changed();
  JournalTarget& journal = target_.journal();
  journal.set_mode(mode);
  // Reloaded only when the selected or the displayed date differs; the mode is set either way.
  if (journal.selected(mode) != date || journal.displayed(mode) != date) {
    journal.set_selected(mode, date);
    journal.load(mode);
  }
  journal.mark_changed();
}

void Navigation::on_show_day(const ShowDayEvent& event) { show_journal(JournalMode::Day, event.day); }

void Navigation::on_show_week(const ShowWeekEvent& event) { show_journal(JournalMode::Week, event.week); }

void Navigation::on_scope_project(const ScopeProjectEvent& event) { target_.scope_project(event.project); }

void Navigation::on_scope_agent(const ScopeAgentEvent& event) { target_.scope_agent(event.agent); }

void Navigation::on_onboarding_done(const OnboardingEvent&) {
  // The guide is dropped and the dashboard chosen before the single mark_changed.
  target_.drop_guide();
  target_.set_page(WorkbenchPage::Dashboard);
  target_.mark_changed();
}

void Navigation::on_open_guide(const OpenGuideEvent&) { target_.open_guide(); }

void Navigation::on_ai_setup_request(const AiSetupRequestEvent& event) {
  // Focus is recorded before the dialog opens.
  target_.remember_focus();
  target_.open_ai_setup(event.purpose);
}

void Navigation::on_curve_click(double pointer_x, double x0, double width, int calls) {
  const std::optional<int> call = curve_click_call(pointer_x, x0, width, calls);
  if (!call) return;
  // Without an open session the click selects nothing but still marks the target changed.
  if (target_.open_session_key()) target_.select_moment(*call);
  target_.mark_changed();
}

void Navigation::on_search_changed(std::string_view text) {
  // Only the trimmed text reaches the target.
  target_.set_search(std::string(lumivore_core::utf8::trim(text)));
}

void Navigation::on_note_committed(const std::string& shown_key, std::string_view text) {
  // The key is the one the input showed: a blur that follows a click
  // opening another session must not write this note there.
  if (shown_key.empty()) return;
  target_.save_note(shown_key, std::string(lumivore_core::utf8::trim(text)));
}

}  // namespace lumivore::shell
