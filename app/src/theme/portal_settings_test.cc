// The portal reader against a stand-in portal on a private bus: what it
// reads, a missing or slow portal, and the change signal.
#include "theme/portal_settings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>

#include "testing/temp_env.h"

namespace lumivore::theme {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// The portal's Settings interface, answering from a table after a delay.
class StandInPortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  void set(const QString& name_space, const QString& key, const QVariant& value) {
    const QMutexLocker lock(&mutex_);
    values_[name_space + '/' + key] = value;
  }
  void set_delay(unsigned long ms) { delay_ms_ = ms; }

 public Q_SLOTS:
  QDBusVariant Read(const QString& name_space, const QString& key) {
    if (delay_ms_ > 0) QThread::msleep(delay_ms_);
    QVariant value;
    {
      const QMutexLocker lock(&mutex_);
      value = values_.value(name_space + '/' + key);
    }
    if (!value.isValid()) {
      sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
      return {};
    }
    // Read wraps the value in one more variant.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
  }

 Q_SIGNALS:
  void SettingChanged(const QString& name_space, const QString& key, const QDBusVariant& value);

 private:
  QMutex mutex_;
  QMap<QString, QVariant> values_;
  std::atomic<unsigned long> delay_ms_{0};
};

QVariant rgb(double r, double g, double b) {
  QDBusArgument arg;
  arg.beginStructure();
  arg << r << g << b;
  arg.endStructure();
  return QVariant::fromValue(arg);
}

// A private bus daemon in a temporary directory, without service
// activation, so no real portal can start.
class PrivateBus {
 public:
  PrivateBus() {
    write_file(dir_ / "bus.conf",
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir=" +
                   dir_.path().string() +
                   "</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                   QStringLiteral("--config-file=") + QString::fromStdString((dir_ / "bus.conf").string())});
    if (daemon_.waitForStarted(10000) && daemon_.waitForReadyRead(10000))
      address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }
  const QString& address() const { return address_; }

 private:
  TempDir dir_;
  QProcess daemon_;
  QString address_;
};

class PortalSettingsTest : public ::testing::Test {
 protected:
  PortalSettingsTest() {
    // The stand-in relays a signal with a variant; its adaptor looks the type up by id.
    qRegisterMetaType<QDBusVariant>();
    server_thread_.start();
  }
  ~PortalSettingsTest() override {
    // Back to this thread before it goes, so the bus's adaptors see its end here.
    if (portal_.thread() == &server_thread_) {
      QThread* here = QThread::currentThread();
      QMetaObject::invokeMethod(&portal_, [this, here] { portal_.moveToThread(here); }, Qt::BlockingQueuedConnection);
    }
    if (server_) server_->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    server_thread_.quit();
    server_thread_.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));
  }

  // Puts the stand-in portal on the bus under the portal's name.
  void serve() {
    server_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus_.address(), "portal-server"));
    ASSERT_TRUE(server_->isConnected());
    ASSERT_TRUE(server_->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal_,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(server_->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    // Answers on its own thread while the reader blocks on this one. Moved
    // after registering, so the bus's adaptors move with it.
    portal_.moveToThread(&server_thread_);
  }

  PrivateBus bus_;
  QThread server_thread_;
  StandInPortal portal_;
  std::unique_ptr<QDBusConnection> server_;
};

TEST_F(PortalSettingsTest, ReadsEveryKey) {
  ASSERT_FALSE(bus_.address().isEmpty());
  portal_.set(kAppearance, "color-scheme", QVariant::fromValue(1u));
  portal_.set(kAppearance, "accent-color", rgb(1, 0, 0.5));
  portal_.set(kAppearance, "contrast", QVariant::fromValue(1u));
  portal_.set("org.gnome.desktop.interface", "enable-animations", false);
  serve();
  auto settings = PortalSettings(QDBusConnection::connectToBus(bus_.address(), "portal-client"));
  const std::optional<DesktopAppearance> read = settings.read(std::chrono::milliseconds(2000));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->dark, true);
  ASSERT_TRUE(read->accent);
  EXPECT_EQ(*read->accent, (Rgba{1, 0, 0.5f, 1}));
  EXPECT_TRUE(read->contrast);
  EXPECT_TRUE(read->reduce_motion);
}

TEST_F(PortalSettingsTest, MissingKeysAndOddValues) {
  ASSERT_FALSE(bus_.address().isEmpty());
  portal_.set(kAppearance, "color-scheme", QVariant::fromValue(2u));  // prefers light
  portal_.set(kAppearance, "accent-color", rgb(-1, -1, -1));          // the portal's "unset"
  serve();
  auto settings = PortalSettings(QDBusConnection::connectToBus(bus_.address(), "portal-client"));
  const std::optional<DesktopAppearance> read = settings.read(std::chrono::milliseconds(2000));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->dark, false);
  EXPECT_FALSE(read->accent);
  EXPECT_FALSE(read->contrast);
  EXPECT_FALSE(read->reduce_motion);
}

TEST_F(PortalSettingsTest, NoPortalOrTooSlowIsNoAnswer) {
  ASSERT_FALSE(bus_.address().isEmpty());
  {
    auto settings = PortalSettings(QDBusConnection::connectToBus(bus_.address(), "portal-client"));
    EXPECT_FALSE(settings.read(std::chrono::milliseconds(2000)));
  }
  portal_.set(kAppearance, "color-scheme", QVariant::fromValue(1u));
  portal_.set_delay(800);
  serve();
  auto settings = PortalSettings(QDBusConnection::connectToBus(bus_.address(), "portal-client"));
  EXPECT_FALSE(settings.read(std::chrono::milliseconds(300)));
  auto offline = PortalSettings(QDBusConnection(QStringLiteral("not-connected")));
  EXPECT_FALSE(offline.read(std::chrono::milliseconds(300)));
}

TEST_F(PortalSettingsTest, SettingChangedOfAppearanceOnly) {
  ASSERT_FALSE(bus_.address().isEmpty());
  serve();
  auto settings = PortalSettings(QDBusConnection::connectToBus(bus_.address(), "portal-client"));
  QSignalSpy spy(&settings, &DesktopSettings::changed);
  // Emitted from the portal's thread, as the bus would deliver it.
  auto emit_change = [this](QString name_space, QString key) {
    QMetaObject::invokeMethod(&portal_, [this, name_space, key] {
      Q_EMIT portal_.SettingChanged(name_space, key, QDBusVariant(QVariant::fromValue(1u)));
    });
  };
  emit_change("org.freedesktop.other", "thing");
  emit_change(kAppearance, "color-scheme");
  QElapsedTimer waited;
  waited.start();
  while (spy.count() < 1 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // The unrelated change came first on the same path; it never arrives later.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(spy.count(), 1);
}

}  // namespace
}  // namespace lumivore::theme

#include "portal_settings_test.moc"
