/*
 * Keeps one application per user with a one-line text exchange over a local socket: a second start
 * sends the show line and waits for the shown line, and the first start's InstanceServer answers
 * it and emits show_requested. Both sides use the path from instance_socket_path, and listen takes
 * over a file left behind when its first attempt fails.
 */
#include "store/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include "base/env.h"

namespace lumivore::shell {

namespace {
constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";
}  // namespace

QString instance_socket_path() {
  // An unset or empty XDG_RUNTIME_DIR falls back to the temporary directory, with the user id in
  // the name so that users don't share one socket.
  if (auto runtime = lumivore_core::getenv_str("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    return QDir(QString::fromStdString(*runtime)).filePath("lumivore.sock");
  }
  return QDir(QDir::tempPath()).filePath(QStringLiteral("lumivore-%1.sock").arg(::getuid()));
}

bool ask_running_instance_to_show(const QString& path, std::chrono::milliseconds timeout) {
  QLocalSocket socket;
  socket.connectToServer(path);
  const int ms = static_cast<int>(timeout.count());
  if (!socket.waitForConnected(ms)) return false;
  socket.write(kShow);
  if (!socket.waitForBytesWritten(ms)) return false;
  QByteArray answer;
  // Reads until a newline arrives, since the answer may come in pieces; each wait gets the whole
  // timeout again.
  while (!answer.contains('\n')) {
    if (!socket.waitForReadyRead(ms)) return false;
    answer += socket.readAll();
  }
  // Only the exact shown line counts; anything else, including extra bytes after it, gives false.
  return answer == kShown;
}

lumivore_core::Result<std::unique_ptr<InstanceServer>> InstanceServer::listen(const QString& path) {
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(path)) {
    // Nobody answered before we got here, so a file in the way is stale.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
      return lumivore_core::fail(lumivore_core::Error(server->errorString().toStdString())
                                     .context("listen on " + path.toStdString()));
    }
  }
  return std::unique_ptr<InstanceServer>(new InstanceServer(std::move(server)));
}

InstanceServer::InstanceServer(std::unique_ptr<QLocalServer> server) : server_(std::move(server)) {
  connect(server_.get(), &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() = default;

void InstanceServer::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A request is handled only once a full line is buffered; after that one line the connection
    // is closed, whether it was answered or not.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      const QByteArray line = socket->readLine();
      if (line == kShow) {
        socket->write(kShown);
        socket->flush();
        Q_EMIT show_requested();
      }
      socket->disconnectFromServer();
    });
  }
}

}  // namespace lumivore::shell
