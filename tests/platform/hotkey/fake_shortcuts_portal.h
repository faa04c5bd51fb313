#pragma once
// A GlobalShortcuts portal on the session bus, as the desktops offer it: CreateSession and
// BindShortcuts answer through Request objects' Response signals, and `activate` sends Activated.
// Lives on a thread and bus connection of its own, so the client may call it blocking.

#include "platform/shell/hotkey.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>

namespace veyra::testing {

class FakeShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    static constexpr const char* connectionName = "fake-shortcuts-portal";

    // Whether CreateSession's request answers 0 (success) or 1 (the user cancelled).
    uint sessionResponse = 0;

    uint version() const { return 1; }

    struct Record {
        QString session;
        QList<PortalShortcut> shortcuts;
        int sessions = 0;
    };
    Record record() const
    {
        QMutexLocker lock(&mutex);
        return recorded;
    }

    // Sends Activated for `id` in the session the client created (or `session` when given).
    void activate(const QString& id, const QString& session = {})
    {
        QMetaObject::invokeMethod(this, [this, id, session] {
            QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(Hotkey::portalPath),
                QString::fromLatin1(Hotkey::portalInterface), QStringLiteral("Activated"));
            signal << QVariant::fromValue(QDBusObjectPath(session.isEmpty() ? record().session : session))
                   << id << qulonglong(1234) << QVariantMap();
            QDBusConnection(connectionName).send(signal);
        });
    }

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options)
    {
        const QString sender = senderPart();
        const QString request = requestPath(sender, options.value(QStringLiteral("handle_token")).toString());
        const QString session = QString::fromLatin1(Hotkey::portalPath) + QStringLiteral("/session/") + sender
            + QLatin1Char('/') + options.value(QStringLiteral("session_handle_token")).toString();
        {
            QMutexLocker lock(&mutex);
            ++recorded.sessions;
        }
        const uint answer = sessionResponse;
        // The reply goes out first; the response follows, as the real portal does it.
        QTimer::singleShot(0, this, [this, request, session, answer] {
            {
                QMutexLocker lock(&mutex);
                if (answer == 0)
                    recorded.session = session;
            }
            QVariantMap results;
            if (answer == 0)
                results.insert(QStringLiteral("session_handle"), session);
            respond(request, answer, results);
        });
        return QDBusObjectPath(request);
    }

    // The type is spelt in full: the bus matches the slot by the name moc records.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
        const QList<veyra::PortalShortcut>& shortcuts, const QString&, const QVariantMap& options)
    {
        const QString request
            = requestPath(senderPart(), options.value(QStringLiteral("handle_token")).toString());
        {
            QMutexLocker lock(&mutex);
            if (session.path() == recorded.session)
                recorded.shortcuts = shortcuts;
        }
        QTimer::singleShot(0, this, [this, request] { respond(request, 0, {}); });
        return QDBusObjectPath(request);
    }

private:
    QString senderPart() const
    {
        QString s = message().service();
        s.remove(0, 1);
        s.replace(QLatin1Char('.'), QLatin1Char('_'));
        return s;
    }
    static QString requestPath(const QString& sender, const QString& token)
    {
        return QString::fromLatin1(Hotkey::portalPath) + QStringLiteral("/request/") + sender
            + QLatin1Char('/') + token;
    }
    void respond(const QString& request, uint response, const QVariantMap& results)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QString::fromLatin1(Hotkey::requestInterface), QStringLiteral("Response"));
        signal << response << results;
        QDBusConnection(connectionName).send(signal);
    }

    mutable QMutex mutex;
    Record recorded;
};

// Runs the fake on its own thread, registered under the portal's name for the life of the object.
class PortalThread {
public:
    PortalThread()
    {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        // Calls through the anchor run on the fake's thread.
        anchor.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            &anchor,
            [this] {
                fake = new FakeShortcutsPortal;
                QDBusConnection bus = QDBusConnection::connectToBus(
                    QDBusConnection::SessionBus, FakeShortcutsPortal::connectionName);
                bus.registerObject(QString::fromLatin1(Hotkey::portalPath), fake,
                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
                registered = bus.registerService(QString::fromLatin1(Hotkey::portalService));
            },
            Qt::BlockingQueuedConnection);
    }
    ~PortalThread()
    {
        QMetaObject::invokeMethod(
            &anchor,
            [this] {
                QDBusConnection bus(FakeShortcutsPortal::connectionName);
                bus.unregisterService(QString::fromLatin1(Hotkey::portalService));
                bus.unregisterObject(QString::fromLatin1(Hotkey::portalPath));
                delete fake;
                QDBusConnection::disconnectFromBus(FakeShortcutsPortal::connectionName);
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    FakeShortcutsPortal& portal() { return *fake; }
    bool isRegistered() const { return registered; }

private:
    struct Anchor : QObject { };
    QThread thread;
    Anchor anchor;
    FakeShortcutsPortal* fake = nullptr;
    bool registered = false;
};

} // namespace veyra::testing
