/*
 * Starts a private Xvfb display and session D-Bus daemon for the end-to-end tests, and runs helper
 * programs against that display. start() launches Xvfb first and reads the display number it
 * prints, then dbus-daemon and reads its address, both through read_line. The destructor stops the
 * bus before the X server. run() gives each program this display's DISPLAY on top of the inherited
 * environment, and screenshot() builds on run().
 */
#include "desktop.h"

#include <QDeadlineTimer>

namespace lumivore::e2e {
namespace {

// Already-stopped processes are left alone; otherwise it asks the process to end, waits up to 5 s,
// then kills it and waits again.
void end(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

}  // namespace

std::optional<QString> read_line(QProcess& process, int timeout_ms) {
  const QDeadlineTimer deadline(timeout_ms);
  while (!process.canReadLine()) {
    // Gives nothing once the deadline passes or the process ends without printing a full line.
    if (deadline.hasExpired() || process.state() == QProcess::NotRunning) return std::nullopt;
    // The floor of 1 ms turns a forever deadline's remainingTime of -1 into short polls instead of
    // an unbounded wait.
    process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
  }
  // trimmed drops the line end, so "99\n" becomes "99".
  return QString::fromUtf8(process.readLine()).trimmed();
}

lumivore_core::Result<std::unique_ptr<Desktop>> Desktop::start() {
  // On any early failure below, returning destroys this object, so its destructor ends whatever
  // was already started.
  std::unique_ptr<Desktop> desktop(new Desktop());
  // The server picks a free display and writes its number to its output.
  desktop->x_.setProgram(QStringLiteral("Xvfb"));
  // -displayfd 1 makes Xvfb print its chosen display number on standard output for read_line to
  // take.
  desktop->x_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1440x960x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
  desktop->x_.setProcessChannelMode(QProcess::SeparateChannels);
  desktop->x_.setStandardErrorFile(QProcess::nullDevice());
  desktop->x_.start();
  if (!desktop->x_.waitForStarted(10000)) return lumivore_core::fail("start Xvfb: " + desktop->x_.errorString().toStdString());
  const std::optional<QString> number = read_line(desktop->x_, 30000);
  if (!number || number->isEmpty()) return lumivore_core::fail("Xvfb gave no display number");
  // A printed "99" becomes ":99".
  desktop->display_ = QLatin1Char(':') + *number;

  desktop->bus_.setProgram(QStringLiteral("dbus-daemon"));
  desktop->bus_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                              QStringLiteral("--print-address=1")});
  desktop->bus_.setStandardErrorFile(QProcess::nullDevice());
  desktop->bus_.start();
  if (!desktop->bus_.waitForStarted(10000)) {
    return lumivore_core::fail("start dbus-daemon: " + desktop->bus_.errorString().toStdString());
  }
  const std::optional<QString> address = read_line(desktop->bus_, 20000);
  if (!address || address->isEmpty()) return lumivore_core::fail("dbus-daemon gave no address");
  desktop->bus_address_ = *address;
  return desktop;
}

Desktop::~Desktop() {
  end(bus_);
  end(x_);
}

lumivore_core::Result<std::string> Desktop::run(const QString& program, const QStringList& args, int timeout_ms) const {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  process.setProcessEnvironment(env);
  process.start(program, args);
  if (!process.waitForStarted(10000)) {
    return lumivore_core::fail("start " + program.toStdString() + ": " + process.errorString().toStdString());
  }
  // A timed-out program is killed and briefly waited for before failing.
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished(2000);
    return lumivore_core::fail(program.toStdString() + " " + args.join(' ').toStdString() + ": timed out");
  }
  const std::string out = process.readAllStandardOutput().toStdString();
  // Standard output is read first; a crash or nonzero exit reports standard error instead.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return lumivore_core::fail(program.toStdString() + " " + args.join(' ').toStdString() + ": " +
                               process.readAllStandardError().trimmed().toStdString());
  }
  return out;
}

lumivore_core::Result<void> Desktop::screenshot(const std::string& path) const {
  auto shot = run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                              QString::fromStdString(path)});
  if (!shot) return lumivore_core::fail(std::move(shot).error());
  return {};
}

}  // namespace lumivore::e2e
