#include "platform/desktop/single_instance.h"

#include "platform/application_info.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>

#include <algorithm>
#include <optional>

namespace veyra {

namespace {
QDBusConnection connectionFor(const QString& name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

// The object other processes talk to; its slots are the bus methods.
class Adaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "local.qol.vorela")
public:
    explicit Adaptor(SingleInstance* owner)
        : QObject(owner)
        , owner(owner)
    {
    }

public Q_SLOTS:
    void Show() { owner->show(); }
    void Toggle() { owner->toggle(); }
    bool IsShowing() { return owner->showing(); }
    bool ShowBefore(qlonglong deadline) { return carryOut(SingleInstance::Request::show, deadline); }
    bool ToggleBefore(qlonglong deadline) { return carryOut(SingleInstance::Request::toggle, deadline); }

private:
    bool carryOut(SingleInstance::Request request, qlonglong deadline)
    {
        // Read only now, when a stopped Veyra has been woken, say: its sender may have given up long ago.
        if (!owner->isDue(HandOverRequest::fromWire(deadline)))
            return false;
        // The answer goes out before the launcher's work, which may take a while on a loaded machine:
        // the sender stops waiting at its deadline, and must hear of what is carried out.
        if (calledFromDBus()) {
            setDelayedReply(true);
            connection().send(message().createReply(true));
        }
        if (request == SingleInstance::Request::toggle)
            owner->toggle();
        else
            owner->show();
        return true;
    }

    SingleInstance* owner;
};

int remainingMs(HandOverRequest::Clock::time_point moment)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - HandOverRequest::Clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Asks the process that owns the name to carry out `request`; answers whether it did, or nothing when
// no process owns the name any more.
std::optional<bool> handOver(
    QDBusConnection& bus, SingleInstance::Request request, const HandOverDeadline& deadline)
{
    const bool toggle = request == SingleInstance::Request::toggle;
    const auto call = [&](const QString& method, const QVariantList& arguments) -> QDBusMessage {
        // A call's timeout of 0 or less would be the bus's default of 25 s.
        const int left = remainingMs(deadline.giveUp);
        if (left <= 0)
            return QDBusMessage::createError(QDBusError::NoReply, QString());
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(ApplicationInfo::busName),
            QString::fromLatin1(SingleInstance::objectPath),
            QString::fromLatin1(SingleInstance::interfaceName), method);
        message.setArguments(arguments);
        return bus.call(message, QDBus::Block, left);
    };
    QDBusMessage reply = call(toggle ? QStringLiteral("ToggleBefore") : QStringLiteral("ShowBefore"),
        { QVariant::fromValue(qlonglong(HandOverRequest::wireTime(deadline.request))) });
    // An older Veyra knows only the requests without a deadline.
    if (reply.type() == QDBusMessage::ErrorMessage && QDBusError(reply).type() == QDBusError::UnknownMethod) {
        reply = call(toggle ? QStringLiteral("Toggle") : QStringLiteral("Show"), {});
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply.arguments().value(0).toBool();
    const auto error = QDBusError(reply).type();
    if (error == QDBusError::ServiceUnknown)
        return std::nullopt;
    return false;
}
} // namespace

SingleInstance::SingleInstance(QObject* parent, const QString& busConnectionName)
    : QObject(parent)
    , connectionName(busConnectionName)
{
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (current != Role::primary)
        return;
    QDBusConnection bus = connectionFor(connectionName);
    bus.unregisterObject(QString::fromLatin1(objectPath));
    bus.unregisterService(QString::fromLatin1(ApplicationInfo::busName));
    current = Role::alone;
}

SingleInstance::Role SingleInstance::start(Request request)
{
    return start(
        request, HandOverDeadline::after(HandOverRequest::Clock::now(), HandOverDeadline::defaultWait));
}

SingleInstance::Role SingleInstance::start(Request request, const HandOverDeadline& deadline)
{
    QDBusConnection bus = connectionFor(connectionName);
    if (!bus.isConnected() || !bus.interface())
        return current = Role::alone;
    if (!adaptor) {
        adaptor = new Adaptor(this);
        bus.registerObject(QString::fromLatin1(objectPath), adaptor, QDBusConnection::ExportAllSlots);
    }
    // Twice: the owner may be on its way out between our failed claim and our call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto claim = bus.interface()->registerService(QString::fromLatin1(ApplicationInfo::busName),
            QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (claim.isValid() && claim.value() == QDBusConnectionInterface::ServiceRegistered)
            return current = Role::primary;
        const auto answered = handOver(bus, request, deadline);
        if (answered)
            return current = *answered ? Role::handedOver : Role::alone;
    }
    return current = Role::alone;
}

void SingleInstance::show()
{
    if (onShow)
        onShow();
}

void SingleInstance::toggle()
{
    if (onToggle)
        onToggle();
}

bool SingleInstance::isDue(const std::optional<HandOverRequest::Clock::time_point>& deadline) const
{
    return HandOverRequest { Request::show, deadline }.isDueAt(now ? now() : HandOverRequest::Clock::now());
}

bool SingleInstance::showing() const
{
    return isShowing && isShowing();
}

} // namespace veyra

#include "single_instance.moc"
