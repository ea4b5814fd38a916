/*
 * Runs fake desktop services on a private D-Bus bus and lets a test inspect the tray icon the
 * application registers. SessionServices owns a thread that connects under its own name and
 * exports two objects. One is a StatusNotifierWatcher that records each registered item; the other
 * is a settings portal that answers only the color-scheme key. start waits until that thread
 * reports success or failure. The test thread reaches those objects only through pointers guarded
 * by mutex_, which run clears before they go out of scope. tooltip, menu and click use a separate
 * client connection to query the last registered item's properties and dbusmenu.
 */
#include "session_services.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDateTime>
#include <QEventLoop>
#include <QVariantMap>

#include <chrono>

namespace lumivore::e2e {
namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// An item's bus name may carry its object path after a slash.
QString service_of(const QString& item) {
  const qsizetype slash = item.indexOf(QLatin1Char('/'));
  // ":1.42/StatusNotifierItem" gives ":1.42"; a name without a slash is returned whole.
  return slash < 0 ? item : item.left(slash);
}

// (ia{sv}av): an entry, then its children as variants of the same shape.
void read_layout(const QDBusArgument& arg, std::vector<MenuEntry>& out) {
  arg.beginStructure();
  int id = 0;
  QVariantMap properties;
  arg >> id >> properties;
  QString label = properties.value(QStringLiteral("label")).toString();
  // Underscores mark mnemonics in dbusmenu labels; all of them are removed, so "_Quit" compares as
  // "Quit".
  label.remove(QLatin1Char('_'));
  // Entries come out depth-first, each parent before its children, starting with the root.
  out.push_back({id, label});
  arg.beginArray();
  while (!arg.atEnd()) {
    QDBusVariant child;
    arg >> child;
    read_layout(qvariant_cast<QDBusArgument>(child.variant()), out);
  }
  arg.endArray();
  arg.endStructure();
}

}  // namespace

QStringList WatcherObject::items() const {
  // Registrations arrive on the service thread while tests read from their own.
  std::lock_guard lock(mutex_);
  return items_;
}

void WatcherObject::RegisterStatusNotifierItem(const QString& service) {
  {
    std::lock_guard lock(mutex_);
    items_.append(service);
  }
  Q_EMIT StatusNotifierItemRegistered(service);
}

void WatcherObject::RegisterStatusNotifierHost(const QString&) { Q_EMIT StatusNotifierHostRegistered(); }

QDBusVariant PortalObject::Read(const QString& name_space, const QString& key) {
  if (name_space == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme")) {
    // The value is wrapped in a second variant, as the portal's Read returns it; scheme is atomic
    // because set_dark stores it from the test thread.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme.load())));
  }
  // Any other setting gets the NotFound error; once an error reply is sent, the empty return value
  // is not sent.
  sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
  return {};
}

void PortalObject::announce() {
  Q_EMIT SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                        QDBusVariant(scheme.load()));
}

std::unique_ptr<SessionServices> SessionServices::start(const QString& address) {
  std::unique_ptr<SessionServices> watcher(new SessionServices(address));
  // Named explicitly because the static start of this class hides QThread::start.
  watcher->QThread::start();
  // Polls every 20 ms for up to 20 s. On failure or timeout it returns nullptr, and destroying the
  // unique_ptr quits and joins the thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(watcher->mutex_);
      if (watcher->failed_) return nullptr;
      if (watcher->ready_) return watcher;
    }
    QThread::msleep(20);
  }
  return nullptr;
}

SessionServices::~SessionServices() {
  // quit ends exec on the service thread, and wait lets run unregister and disconnect before the
  // members go away.
  quit();
  wait();
  QDBusConnection::disconnectFromBus(QStringLiteral("e2e-client"));
}

void SessionServices::run() {
  WatcherObject watcher;
  PortalObject portal;
  const QString name = QStringLiteral("e2e-services");
  // A named connection apart from the client's, so the services and the test's calls travel over
  // two connections.
  QDBusConnection bus = QDBusConnection::connectToBus(address_, name);
  const auto all = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                   QDBusConnection::ExportAllProperties;
  // The first failing step stops the chain, and the run reports failed.
  const bool ok = bus.isConnected() && bus.registerService(kWatcherService) &&
                  bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, all) &&
                  bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")) &&
                  bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, all);
  {
    std::lock_guard lock(mutex_);
    ready_ = ok;
    failed_ = !ok;
    // These point at locals of run and are published only on success; they stay valid until exec
    // returns.
    watcher_ = ok ? &watcher : nullptr;
    portal_ = ok ? &portal : nullptr;
  }
  if (ok) exec();
  {
    std::lock_guard lock(mutex_);
    // Cleared before the local objects are destroyed, so set_dark and items see null instead of
    // dead objects.
    watcher_ = nullptr;
    portal_ = nullptr;
  }
  bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
  bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
  QDBusConnection::disconnectFromBus(name);
}

void SessionServices::set_dark(bool dark) {
  std::lock_guard lock(mutex_);
  if (portal_ == nullptr) return;
  portal_->scheme.store(dark ? 1 : 0);
  // Signals go out from the thread that serves the object.
  QMetaObject::invokeMethod(portal_, [portal = portal_] { portal->announce(); }, Qt::QueuedConnection);
}

QStringList SessionServices::items() const {
  std::lock_guard lock(mutex_);
  return watcher_ ? watcher_->items() : QStringList();
}

QDBusConnection SessionServices::client() const {
  // connectToBus with a name already in use returns that connection, so repeated calls share one
  // client.
  return QDBusConnection::connectToBus(address_, QStringLiteral("e2e-client"));
}

std::optional<QString> SessionServices::tooltip() const {
  const QStringList registered = items();
  if (registered.isEmpty()) return std::nullopt;
  // Only the last registered item is asked, so a re-registered icon replaces an earlier one.
  QDBusMessage get = QDBusMessage::createMethodCall(service_of(registered.last()), kItemPath,
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
  const QDBusMessage reply = client().call(get, QDBus::Block, 5000);
  // An error reply or the 5000 ms timeout gives nullopt.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  // (sa(iiay)ss): icon name, pixmaps, title, body.
  const QDBusArgument arg = qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(reply.arguments()[0]).variant());
  QString icon;
  QString title;
  QString body;
  arg.beginStructure();
  arg >> icon;
  arg.beginArray();
  // Pixmaps are read and dropped only to move the stream on to the title and body.
  while (!arg.atEnd()) {
    int width = 0;
    int height = 0;
    QByteArray pixels;
    arg.beginStructure();
    arg >> width >> height >> pixels;
    arg.endStructure();
  }
  arg.endArray();
  arg >> title >> body;
  arg.endStructure();
  // Title "A" with body "B" gives "A\nB"; an empty body gives the title alone.
  return body.isEmpty() ? title : title + QLatin1Char('\n') + body;
}

std::vector<MenuEntry> SessionServices::menu(QString* error) const {
  const QStringList registered = items();
  if (registered.isEmpty()) return {};
  const QString service = service_of(registered.last());
  // AboutToShow on the root lets the item build its menu first; its answer is ignored.
  QDBusMessage show = QDBusMessage::createMethodCall(service, kMenuPath, kMenuInterface, QStringLiteral("AboutToShow"));
  show << 0;
  client().call(show, QDBus::Block, 5000);
  QDBusMessage get = QDBusMessage::createMethodCall(service, kMenuPath, kMenuInterface, QStringLiteral("GetLayout"));
  // Parent 0 with depth -1 asks for the whole tree and an empty property list for all properties;
  // the reply is revision then layout, hence argument 1.
  get << 0 << -1 << QStringList();
  const QDBusMessage reply = client().call(get, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
    // error is optional and is set only here, as "name message"; with no registered item it is
    // left untouched.
    if (error != nullptr) *error = reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
    return {};
  }
  std::vector<MenuEntry> entries;
  read_layout(qvariant_cast<QDBusArgument>(reply.arguments()[1]), entries);
  return entries;
}

bool SessionServices::click(const QString& label) const {
  const QStringList registered = items();
  if (registered.isEmpty()) return false;
  // Only the first entry whose cleaned label matches exactly is clicked; later duplicates never
  // are.
  for (const MenuEntry& entry : menu()) {
    if (entry.label != label) continue;
    QDBusMessage event =
        QDBusMessage::createMethodCall(service_of(registered.last()), kMenuPath, kMenuInterface, QStringLiteral("Event"));
    // Arguments are item id, event id, empty data and a timestamp in seconds; send's result only
    // says whether the message was queued.
    event << entry.id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0)))
          << static_cast<uint>(QDateTime::currentSecsSinceEpoch());
    // Sent without waiting: an entry that quits may end the program before
    // its answer goes out. What the click did is for the caller to see.
    return client().send(event);
  }
  return false;
}

}  // namespace lumivore::e2e
