#pragma once
// A settings portal that answers the colour-scheme key with a value the test sets, and announces
// changes the way the real one does. Lives on its own bus connection.

#include "platform/desktop/desktop_appearance.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

namespace veyra::testing {

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortal(std::uint32_t scheme)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal"))
        , scheme(scheme)
    {
        bus.registerObject(DesktopAppearance::portalPath, this, QDBusConnection::ExportAllSlots);
        bus.registerService(DesktopAppearance::portalService);
    }
    ~FakePortal() override
    {
        bus.unregisterService(DesktopAppearance::portalService);
        bus.unregisterObject(DesktopAppearance::portalPath);
        QDBusConnection::disconnectFromBus("fake-portal");
    }

    void change(std::uint32_t value)
    {
        scheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(DesktopAppearance::portalPath,
            DesktopAppearance::settingsInterface, QStringLiteral("SettingChanged"));
        signal << QString(DesktopAppearance::appearanceNamespace)
               << QString(DesktopAppearance::colorSchemeKey)
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        bus.send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        if (nameSpace != DesktopAppearance::appearanceNamespace || key != DesktopAppearance::colorSchemeKey)
            return QDBusVariant(QVariant());
        // The older Read wraps the value twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
    }

private:
    QDBusConnection bus;
    std::uint32_t scheme;
};

} // namespace veyra::testing
