/*
 * Holds one page request and one session request. request_* overwrites its slot and always signals
 * changed. take_* empties a filled slot, signals once and hands the value over, so each request is
 * consumed once.
 */
#include "app_state/navigation_requests.h"

namespace lumivore::app_state {

void NavigationRequests::request_page(PendingPage page) {
  page_ = page;
  Q_EMIT changed();
}

void NavigationRequests::request_session(std::string key) {
  session_ = std::move(key);
  Q_EMIT changed();
}

std::optional<PendingPage> NavigationRequests::take_page() {
  if (page_ == PendingPage::None) return std::nullopt;
  const PendingPage page = page_;
  page_ = PendingPage::None;
  Q_EMIT changed();
  return page;
}

std::optional<std::string> NavigationRequests::take_session() {
  if (!session_) return std::nullopt;
  std::optional<std::string> key = std::move(session_);
  session_.reset();
  Q_EMIT changed();
  return key;
}

}  // namespace lumivore::app_state
