/*
 * Tests the single-instance socket: where its path lies, a round trip between a client on another
 * thread and a server on this thread's event loop, a path nobody serves, and a stale socket file
 * that a new server must take over.
 */
#include "store/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "testing/temp_env.h"

namespace lumivore::shell {
namespace {

using namespace std::chrono_literals;
using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;

// Runs the event loop until the future is ready.
template <class T>
T serve_until(std::future<T>& answer) {
  while (answer.wait_for(0ms) != std::future_status::ready) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // get is reached only once the future is ready, so it doesn't block; until then this thread's
  // event loop ran the server side.
  return answer.get();
}

TEST(SingleInstance, TheSocketLivesInTheRuntimeDirectory) {
  TempDir runtime;
  ScopedEnv env;
  env.set("XDG_RUNTIME_DIR", runtime.path().string());
  EXPECT_EQ(instance_socket_path().toStdString(), (runtime / "lumivore.sock").string());
}

TEST(SingleInstance, ASecondStartMakesTheFirstShowItsWindow) {
  TempDir runtime;
  const QString path = QString::fromStdString((runtime / "lumivore.sock").string());
  auto server = InstanceServer::listen(path);
  ASSERT_TRUE(server) << server.error().to_string();
  int shows = 0;
  QObject::connect(server.value().get(), &InstanceServer::show_requested, [&] { ++shows; });
  // The client blocks, so it runs on another thread, while the server needs this thread's event
  // loop, which serve_until drives.
  auto answer = std::async(std::launch::async, [&] { return ask_running_instance_to_show(path, 10s); });
  EXPECT_TRUE(serve_until(answer));
  EXPECT_EQ(shows, 1);
}

TEST(SingleInstance, NobodyAnsweringMeansNoInstance) {
  TempDir runtime;
  const QString path = QString::fromStdString((runtime / "lumivore.sock").string());
  // No file exists at the path, so the connect fails and the call returns false within the short
  // timeout.
  EXPECT_FALSE(ask_running_instance_to_show(path, 200ms));
}

TEST(SingleInstance, AStaleSocketDoesNotStopAStart) {
  TempDir runtime;
  const std::string file = (runtime / "lumivore.sock").string();
  {
    // A socket file left by a process that died: bound, never listened on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding without listening leaves a socket file that refuses connections, as one left by a
    // dead process would.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most one byte less than the buffer, so the zero-filled struct keeps a terminating
    // null.
    file.copy(addr.sun_path, sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  const QString path = QString::fromStdString(file);
  // A refused connection reads as no running instance, so a start would go on to listen.
  EXPECT_FALSE(ask_running_instance_to_show(path, 200ms));
  auto server = InstanceServer::listen(path);
  ASSERT_TRUE(server) << server.error().to_string();
  auto answer = std::async(std::launch::async, [&] { return ask_running_instance_to_show(path, 10s); });
  EXPECT_TRUE(serve_until(answer));
}

}  // namespace
}  // namespace lumivore::shell
