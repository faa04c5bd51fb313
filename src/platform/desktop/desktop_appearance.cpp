/*
 * Keeps one dark-or-light answer from two sources: the portal's value while `portal` holds one,
 * else the palette. The constructor notes the starting answer, then subscribes to portal changes
 * and sends the first read. The read's reply and later change signals both pass through schemeOf
 * into setPortal, which emits changed only when the combined answer differs from lastDark. A
 * palette change takes the same route with the portal value left as it was.
 */
#include "platform/desktop/desktop_appearance.h"

#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace veyra {

namespace {
constexpr int midGrey = 128;
constexpr int portalTimeoutMs = 2000;

QDBusConnection connectionFor(const QString& name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

// The portal wraps the value in one variant (ReadOne) or two (the older Read).
QVariant unwrap(QVariant v)
{
    while (v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

std::optional<bool> schemeOf(const QVariant& wrapped)
{
    const QVariant v = unwrap(wrapped);
    bool ok = false;
    // A value that does not convert to a number counts as no preference, just as 0 does; 1 gives
    // true and 2 gives false.
    const uint value = v.toUInt(&ok);
    return ok ? DesktopAppearance::fromColorScheme(value) : std::nullopt;
}
} // namespace

DesktopAppearance::DesktopAppearance(QObject* parent, const QString& busConnectionName)
    : QObject(parent)
    , connectionName(busConnectionName)
{
    // Taken before any portal answer, so the first one is compared with the palette's: a light
    // palette and a portal value of 1 emit changed(true) once.
    lastDark = isDark();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    QDBusConnection bus = connectionFor(connectionName);
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made while the read is under way is not
    // missed.
    bus.connect(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
        QString::fromLatin1(settingsInterface), QStringLiteral("SettingChanged"), this,
        SLOT(settingChanged(QDBusMessage)));
    readPortal();
}

std::optional<bool> DesktopAppearance::fromColorScheme(std::uint32_t value)
{
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

bool DesktopAppearance::paletteIsDark()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255: 127 is dark, 128 is not.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < midGrey;
}

bool DesktopAppearance::isDark() const
{
    return portal ? *portal : paletteIsDark();
}

void DesktopAppearance::readPortal()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(portalService),
        QString::fromLatin1(portalPath), QString::fromLatin1(settingsInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(appearanceNamespace) << QString::fromLatin1(colorSchemeKey);
    // Asynchronous, so a slow or absent portal never delays the first frame.
    auto* watcher
        = new QDBusPendingCallWatcher(connectionFor(connectionName).asyncCall(call, portalTimeoutMs), this);
    // An error reply leaves `portal` as it was. With this object as context and parent, no reply
    // arrives after its destruction.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError())
            setPortal(schemeOf(reply.value()));
        w->deleteLater();
    });
}

void DesktopAppearance::settingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() != 3)
        return;
    if (args[0].toString() == QLatin1String(appearanceNamespace)
        && args[1].toString() == QLatin1String(colorSchemeKey))
        setPortal(schemeOf(args[2]));
}

void DesktopAppearance::setPortal(std::optional<bool> value)
{
    portal = value;
    const bool dark = isDark();
    // If the portal's dark preference is withdrawn over a dark palette, the answer stays true and
    // nothing is emitted. lastDark is updated first, so a slot that calls back in sees the new
    // state.
    if (dark != lastDark) {
        lastDark = dark;
        Q_EMIT changed(dark);
    }
}

bool DesktopAppearance::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application sees events for its other objects too, hence the check on
    // `watched`. The event is passed on, not consumed.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        setPortal(portal);
    return QObject::eventFilter(watched, event);
}

} // namespace veyra
