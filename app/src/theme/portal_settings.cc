/*
 * Reads the desktop appearance through the portal's Settings.Read over D-Bus and turns its
 * SettingChanged signal into DesktopSettings::changed. read asks for color-scheme first and goes
 * on to accent, contrast and the animation setting only when that call shows a portal is there;
 * each call blocks with the same timeout, so a full read can wait up to four timeouts. A key the
 * portal lacks leaves its field at the default.
 */
#include "theme/portal_settings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace lumivore::theme {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");

// Read answers a variant that may hold another variant.
QVariant unwrapped(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  return value;
}

enum class Answer { Value, Missing, NoPortal };

struct Reply {
  Answer answer = Answer::NoPortal;
  QVariant value;
};

Reply read_setting(QDBusConnection& bus, const QString& name_space, const QString& key, std::chrono::milliseconds timeout) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  call << name_space << key;
  const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(timeout.count()));
  // A reply with arguments is a value; an error named under org.freedesktop.portal. means the
  // portal answered without the key; anything else, a timeout or an absent service, counts as no
  // portal.
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
    return {Answer::Value, unwrapped(reply.arguments().first())};
  // A portal that answers without the key is still a portal.
  if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName().startsWith(QStringLiteral("org.freedesktop.portal.")))
    return {Answer::Missing, {}};
  return {Answer::NoPortal, {}};
}

// (r, g, b) in 0..1; anything else (the portal's "unset" is out of range) is none.
std::optional<Rgba> accent_from(const QVariant& value) {
  if (value.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
  const QDBusArgument arg = value.value<QDBusArgument>();
  if (arg.currentType() != QDBusArgument::StructureType) return std::nullopt;
  double r = -1, g = -1, b = -1;
  arg.beginStructure();
  arg >> r >> g >> b;
  arg.endStructure();
  for (const double c : {r, g, b}) {
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(c >= 0 && c <= 1)) return std::nullopt;
  }
  return Rgba{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1};
}

}  // namespace

PortalSettings::PortalSettings(QDBusConnection bus, QObject* parent) : DesktopSettings(parent), bus_(std::move(bus)) {
  // The signal's value arrives as a QDBusVariant, looked up by type id.
  qRegisterMetaType<QDBusVariant>();
  // Without a connection no signal is hooked, so read answers none and changed never fires.
  if (bus_.isConnected())
    bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(on_setting_changed(QString, QString, QDBusVariant)));
}

std::optional<DesktopAppearance> PortalSettings::read(std::chrono::milliseconds timeout) {
  if (!bus_.isConnected()) return std::nullopt;
  const Reply scheme = read_setting(bus_, kAppearance, QStringLiteral("color-scheme"), timeout);
  // Only this first call can end the read early, so an absent or slow portal costs one timeout
  // rather than four.
  if (scheme.answer == Answer::NoPortal) return std::nullopt;
  DesktopAppearance out;
  // Only 1 means dark; 0 or 2 leave it false. A missing key leaves dark unset, and the theme then
  // falls back to the platform palette.
  if (scheme.answer == Answer::Value) out.dark = scheme.value.toUInt() == 1;
  if (const Reply accent = read_setting(bus_, kAppearance, QStringLiteral("accent-color"), timeout);
      accent.answer == Answer::Value)
    out.accent = accent_from(accent.value);
  if (const Reply contrast = read_setting(bus_, kAppearance, QStringLiteral("contrast"), timeout);
      contrast.answer == Answer::Value)
    out.contrast = contrast.value.toUInt() == 1;
  // enable-animations counts only when it arrives as a bool; reduce_motion is its negation.
  if (const Reply animations = read_setting(bus_, kGnomeInterface, QStringLiteral("enable-animations"), timeout);
      animations.answer == Answer::Value && animations.value.metaType() == QMetaType::fromType<bool>())
    out.reduce_motion = !animations.value.toBool();
  return out;
}

// Any key under appearance, but only enable-animations under the GNOME interface, raises changed;
// no value is passed, so listeners read again.
void PortalSettings::on_setting_changed(const QString& name_space, const QString& key, const QDBusVariant&) {
  const bool appearance = name_space == kAppearance;
  const bool animations = name_space == kGnomeInterface && key == QStringLiteral("enable-animations");
  if (appearance || animations) Q_EMIT changed();
}

}  // namespace lumivore::theme
