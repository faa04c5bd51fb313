#include "platform/desktop/single_instance.h"

#include "platform/application_info.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

namespace veyra {

namespace {
QDBusConnection connectionFor(const QString& name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

// The object other processes talk to; its slots are the bus methods.
class Adaptor : public QObject {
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

private:
    SingleInstance* owner;
};

// Asks the process that owns the name to carry out `request`; answers whether it did.
bool handOver(QDBusConnection& bus, SingleInstance::Request request)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(ApplicationInfo::busName),
        QString::fromLatin1(SingleInstance::objectPath), QString::fromLatin1(SingleInstance::interfaceName),
        request == SingleInstance::Request::toggle ? QStringLiteral("Toggle") : QStringLiteral("Show"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, SingleInstance::handOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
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
        if (handOver(bus, request))
            return current = Role::handedOver;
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

bool SingleInstance::showing() const
{
    return isShowing && isShowing();
}

} // namespace veyra

#include "single_instance.moc"
