// The desktop the application runs on in the test: a real X server
// (Xvfb) and a session bus of its own, both ended with this object.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <string>

#include "base/error.h"

namespace lumivore::e2e {

class Desktop {
 public:
  static lumivore_core::Result<std::unique_ptr<Desktop>> start();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  const QString& display() const { return display_; }
  const QString& bus_address() const { return bus_address_; }
  // The processes that make the desktop, whose children are not the app's.
  qint64 x_pid() const { return x_.processId(); }
  qint64 bus_pid() const { return bus_.processId(); }

  // Runs `program` on this desktop; its standard output, or why it failed.
  lumivore_core::Result<std::string> run(const QString& program, const QStringList& args, int timeout_ms = 20000) const;
  // The whole screen as a PNG at `path`.
  lumivore_core::Result<void> screenshot(const std::string& path) const;

 private:
  Desktop() = default;
  QProcess x_;
  QProcess bus_;
  QString display_;
  QString bus_address_;
};

// Reads one line from `process`'s standard output within `timeout_ms`.
std::optional<QString> read_line(QProcess& process, int timeout_ms);

}  // namespace lumivore::e2e
