// The application state's two navigation requests: a page and a session
// the main window is to show next. They are independent; a newer request of
// a kind overwrites one not yet taken, and every change notifies once.
#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

namespace lumivore::app_state {

// The page actions' numbering, not the workbench's own.
enum class PendingPage : std::uint8_t {
  Dashboard = 0,
  Journal = 1,
  Ask = 2,
  Sessions = 3,
  Settings = 4,
  None = 255,
};

class NavigationRequests : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  PendingPage pending_page() const { return page_; }
  const std::optional<std::string>& pending_session() const { return session_; }

  void request_page(PendingPage page);
  void request_session(std::string key);

  // Empty the request and hand it over; a request already taken gives none
  // and notifies nothing.
  std::optional<PendingPage> take_page();
  std::optional<std::string> take_session();

 Q_SIGNALS:
  void changed();

 private:
  PendingPage page_ = PendingPage::None;
  std::optional<std::string> session_;
};

}  // namespace lumivore::app_state
