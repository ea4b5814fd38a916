// One running application per user: a second start reaches the first
// through a local socket in the runtime directory, asks it to show its main
// window and exits. A socket that nobody answers is left over from a
// process that died; it is removed and the new process serves.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

#include "base/error.h"

class QLocalServer;

namespace lumivore::shell {

// $XDG_RUNTIME_DIR/lumivore.sock, else lumivore-<uid>.sock in the temporary
// directory.
QString instance_socket_path();

// Asks a running instance to show its window; true when it said so in
// time. Blocks; needs no event loop.
bool ask_running_instance_to_show(const QString& path, std::chrono::milliseconds timeout = std::chrono::seconds(2));

class InstanceServer : public QObject {
  Q_OBJECT

 public:
  // Listens at `path`, removing a stale socket file first.
  static lumivore_core::Result<std::unique_ptr<InstanceServer>> listen(const QString& path);
  ~InstanceServer() override;

 Q_SIGNALS:
  // Another start asked for the main window.
  void show_requested();

 private:
  explicit InstanceServer(std::unique_ptr<QLocalServer> server);
  void accept();

  std::unique_ptr<QLocalServer> server_;
};

}  // namespace lumivore::shell
