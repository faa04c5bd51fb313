/*
 * Turns one desktop-wide key combination into the pressed() signal by one of two routes, picked
 * once per object. On X11 it grabs the key on a connection of its own, and a socket notifier feeds
 * that connection's events to the reader. Under Wayland it asks the portal over D-Bus in steps:
 * create a session, wait for the response, bind the shortcut, then listen for activations.
 * Registration on the portal route therefore succeeds before anything is bound. Both routes emit
 * pressed() through a queued call, so listeners run after the handler has returned.
 */
#include "platform/shell/hotkey.h"

#include <QtCore/QMetaObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSocketNotifier>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <vector>

namespace veyra {

namespace {
constexpr xcb_keysym_t spaceKeysym = 0x0020;
constexpr xcb_keysym_t numLockKeysym = 0xff7f;
constexpr xcb_keysym_t scrollLockKeysym = 0xff14;
constexpr xcb_keysym_t altLeftKeysym = 0xffe9;
constexpr xcb_keysym_t altRightKeysym = 0xffea;
// The portal answers its property at once; a bus that does not is treated as having no portal.
constexpr int portalProbeTimeoutMs = 2000;

// A key symbol can sit on several keycodes or on none; a null list from the library gives an empty
// vector. The list is malloc'ed and the caller's to free.
std::vector<xcb_keycode_t> keycodes(xcb_key_symbols_t* symbols, xcb_keysym_t sym)
{
    std::vector<xcb_keycode_t> codes;
    if (xcb_keycode_t* list = xcb_key_symbols_get_keycode(symbols, sym)) {
        for (xcb_keycode_t* c = list; *c != XCB_NO_SYMBOL; ++c)
            codes.push_back(*c);
        std::free(list);
    }
    return codes;
}

// The modifier bit (Mod1...Mod5, Lock, ...) that holds any of `codes`; 0 when none does.
std::uint16_t modifierOf(xcb_get_modifier_mapping_reply_t* map, const std::vector<xcb_keycode_t>& codes)
{
    // A failed mapping request arrives here as null and reads as "no such modifier", which leaves
    // the caller with its Mod1 fallback and Caps Lock.
    if (!map)
        return 0;
    const xcb_keycode_t* all = xcb_get_modifier_mapping_keycodes(map);
    const int per = map->keycodes_per_modifier;
    // The map is eight rows of `per` keycodes: Shift, Lock, Control, Mod1 to Mod5, with 0 in
    // unused slots. With four per row, a match at index 17 is row 4, slot 1, giving 1 << 4 = 0x10,
    // which is Mod2.
    for (int mod = 0; mod < 8; ++mod)
        for (int k = 0; k < per; ++k)
            for (const auto c : codes)
                if (c != 0 && all[mod * per + k] == c)
                    return std::uint16_t(1u << mod);
    return 0;
}

// The result ends a D-Bus object path, whose elements may hold only letters, digits and
// underscores; a prefix must keep to those too.
QString randomToken(const char* prefix)
{
    return QString::fromLatin1(prefix) + QString::number(QRandomGenerator::global()->generate());
}
} // namespace

// The field order is the wire format, a structure of id then properties, and must match the
// reading operator below.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Owns the connection and its grabs. registerX11 keeps it in a local until all has succeeded, so
// an early return there undoes everything through the destructor.
struct Hotkey::X11 {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    std::vector<xcb_keycode_t> codes;
    // Stays empty until grabs have been requested, so destruction before then ungrabs nothing.
    std::vector<std::uint16_t> modifierSets;
    std::unique_ptr<QSocketNotifier> notifier;
    xcb_timestamp_t lastRelease = 0;
    xcb_keycode_t lastReleaseCode = 0;

    ~X11()
    {
        // The notifier watches the connection's descriptor, so it has to go before xcb_disconnect
        // closes that.
        notifier.reset();
        if (connection) {
            for (const auto code : codes)
                for (const auto mods : modifierSets)
                    xcb_ungrab_key(connection, code, root, mods);
            xcb_flush(connection);
            xcb_disconnect(connection);
        }
    }
};

Hotkey::Hotkey(QObject* parent)
    : QObject(parent)
{
    // Both types must be registered before a shortcut list is put in a message, or QtDBus cannot
    // marshal it.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

// Defined here because deleting an X11 needs the complete type.
Hotkey::~Hotkey() = default;

bool Hotkey::registerHotkey()
{
    // One attempt per object: later calls repeat the first answer, a failure included.
    if (registered)
        return answer;
    registered = true;
    // Under Wayland a grab on the X server reaches only X clients; the portal is the desktop's own way.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        || (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
            && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    // There is no second try by the other route: without a portal under Wayland the answer is
    // false.
    answer = wayland ? registerPortal(QDBusConnection::sessionBus()) : registerX11();
    return answer;
}

bool Hotkey::registerX11(const QByteArray& display)
{
    auto x = std::make_unique<X11>();
    int screenNumber = 0;
    // A null name makes xcb use DISPLAY. The screen number comes from the name as well: ":0.1"
    // gives 1. The result is not null even on failure, hence the error test that follows.
    x->connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(x->connection))
        return false;
    const xcb_setup_t* setup = xcb_get_setup(x->connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Steps to the screen the display name chose; `rem` reaches 0 when there are fewer screens
    // than that.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return false;
    x->root = it.data->root;

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x->connection);
    if (!symbols)
        return false;
    x->codes = keycodes(symbols, spaceKeysym);
    const auto numLock = keycodes(symbols, numLockKeysym);
    const auto scrollLock = keycodes(symbols, scrollLockKeysym);
    auto alt = keycodes(symbols, altLeftKeysym);
    const auto altRight = keycodes(symbols, altRightKeysym);
    alt.insert(alt.end(), altRight.begin(), altRight.end());
    xcb_key_symbols_free(symbols);
    if (x->codes.empty())
        return false;

    xcb_get_modifier_mapping_reply_t* map
        = xcb_get_modifier_mapping_reply(x->connection, xcb_get_modifier_mapping(x->connection), nullptr);
    std::uint16_t altMask = modifierOf(map, alt);
    const std::uint16_t locks[]
        = { modifierOf(map, numLock), XCB_MOD_MASK_LOCK, modifierOf(map, scrollLock) };
    std::free(map);
    // Mod1 is where Alt conventionally sits.
    if (altMask == 0)
        altMask = XCB_MOD_MASK_1;
    const std::uint16_t base = XCB_MOD_MASK_CONTROL | altMask;

    // Every subset of the lock modifiers the keyboard has, each once.
    std::vector<std::uint16_t> sets { base };
    // A grab matches the exact modifier state, so with Num Lock on a plain Ctrl+Alt grab would not
    // fire. Each lock doubles the list: from 0x0c (Control and Mod1), Num Lock on 0x10 gives 0x0c,
    // 0x1c, and Caps Lock on 0x02 adds 0x0e, 0x1e, so four grabs per keycode.
    for (const auto lock : locks) {
        if (lock == 0 || (lock & base))
            continue;
        const std::size_t n = sets.size();
        bool known = false;
        for (std::size_t i = 0; i < n; ++i)
            known = known || (sets[i] & lock);
        // No set held this bit at the start, so finding it means an earlier lock shares it; adding
        // it again would only repeat grabs.
        if (known)
            continue;
        for (std::size_t i = 0; i < n; ++i)
            sets.push_back(std::uint16_t(sets[i] | lock));
    }

    // All grabs are sent first and checked afterwards, which avoids waiting for the server once
    // per grab.
    std::vector<xcb_void_cookie_t> cookies;
    for (const auto code : x->codes)
        for (const auto mods : sets)
            cookies.push_back(xcb_grab_key_checked(
                x->connection, 1, x->root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (const auto cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(x->connection, cookie)) {
            refused = true; // BadAccess: another client holds this combination
            std::free(error);
        }
    // Must precede the return below: the destructor ungrabs by this list.
    x->modifierSets = sets;
    if (refused)
        return false; // the destructor releases the grabs that were taken

    x->notifier
        = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->connection), QSocketNotifier::Read);
    connect(x->notifier.get(), &QSocketNotifier::activated, this, [this] { readX11Events(); });
    x11 = std::move(x);
    active = Backend::x11;
    // Events that arrived with the replies are already queued in the connection.
    QMetaObject::invokeMethod(
        this, [this] { readX11Events(); }, Qt::QueuedConnection);
    return true;
}

void Hotkey::readX11Events()
{
    if (!x11)
        return;
    // Drains the queue fully. xcb may read several events from the socket at once, and the
    // notifier does not fire again for those already in memory.
    while (xcb_generic_event_t* event = xcb_poll_for_event(x11->connection)) {
        // The top bit only marks events sent by another client.
        const auto type = event->response_type & ~0x80;
        if (type == XCB_KEY_RELEASE) {
            const auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
            // Kept for the next press: after a release of code 65 at time 5000, a press of 65 at
            // 5000 is a repeat, one at 5120 is a new press.
            x11->lastRelease = release->time;
            x11->lastReleaseCode = release->detail;
        } else if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            // A held key repeats as a release and a press with one timestamp: only the first counts.
            const bool repeat = press->detail == x11->lastReleaseCode && press->time == x11->lastRelease;
            if (!repeat)
                QMetaObject::invokeMethod(
                    this, [this] { Q_EMIT pressed(); }, Qt::QueuedConnection);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(x11->connection)) {
        // The display went away; the key is gone with it.
        x11->notifier->setEnabled(false);
    }
}

// The portal derives a request's path from the caller's unique name and token: ":1.42" becomes
// "1_42", giving "/request/1_42/<token>" below the portal's path. Needs `bus` to be set.
QString Hotkey::requestPath(const QString& token) const
{
    QString sender = bus->baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QString::fromLatin1(portalPath) + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Blocks for up to two timeouts, one for the probe and one for CreateSession. `bus` stays set only
// on success.
bool Hotkey::registerPortal(const QDBusConnection& connection)
{
    if (!connection.isConnected())
        return false;
    QDBusMessage probe
        = QDBusMessage::createMethodCall(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    probe << QString::fromLatin1(portalInterface) << QStringLiteral("version");
    const QDBusMessage version = connection.call(probe, QDBus::Block, portalProbeTimeoutMs);
    if (version.type() != QDBusMessage::ReplyMessage)
        return false;

    // Set before requestPath, which reads the unique name from it.
    bus = std::make_unique<QDBusConnection>(connection);
    const QString token = randomToken("veyra_session_request");
    const QString expected = requestPath(token);
    // Subscribed before the call, so a response sent at once is not missed.
    bus->connect(QString::fromLatin1(portalService), expected, QString::fromLatin1(requestInterface),
        QStringLiteral("Response"), this, SLOT(onCreateSessionResponse(uint, QVariantMap)));

    QDBusMessage create
        = QDBusMessage::createMethodCall(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
            QString::fromLatin1(portalInterface), QStringLiteral("CreateSession"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"), randomToken("veyra_session"));
    create << options;
    // The reply carries only the request's path; the session itself comes later in the Response
    // signal.
    const QDBusMessage reply = bus->call(create, QDBus::Block, portalProbeTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        bus->disconnect(QString::fromLatin1(portalService), expected, QString::fromLatin1(requestInterface),
            QStringLiteral("Response"), this, SLOT(onCreateSessionResponse(uint, QVariantMap)));
        bus.reset();
        return false;
    }
    // Older portals answer with a request path of their own choosing.
    const QString handle = reply.arguments().first().value<QDBusObjectPath>().path();
    // The first subscription stays as well; a second response is ignored once the session is
    // known.
    if (!handle.isEmpty() && handle != expected)
        bus->connect(QString::fromLatin1(portalService), handle, QString::fromLatin1(requestInterface),
            QStringLiteral("Response"), this, SLOT(onCreateSessionResponse(uint, QVariantMap)));
    bus->connect(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
        QString::fromLatin1(portalInterface), QStringLiteral("Activated"), this,
        SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    active = Backend::portal;
    return true;
}

void Hotkey::onCreateSessionResponse(uint response, const QVariantMap& results)
{
    // Also keeps a repeated response from binding twice.
    if (!session.isEmpty() || response != 0 || !bus)
        return; // refused or cancelled: the key stays unbound, silently
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // Takes the handle as an object path or a plain string; a missing one becomes empty and ends
    // the attempt.
    session
        = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
    if (session.isEmpty())
        return;

    const QString token = randomToken("veyra_bind");
    bus->connect(QString::fromLatin1(portalService), requestPath(token),
        QString::fromLatin1(requestInterface), QStringLiteral("Response"), this,
        SLOT(onBindResponse(uint, QVariantMap)));
    PortalShortcut shortcut;
    // onActivated compares against this same id. The trigger below is a preference, and the
    // desktop may assign another.
    shortcut.id = QString::fromLatin1(shortcutId);
    shortcut.properties.insert(QStringLiteral("description"), QString::fromUtf8(shortcutDescription));
    shortcut.properties.insert(QStringLiteral("preferred_trigger"), QString::fromLatin1(preferredTrigger));
    QDBusMessage bind
        = QDBusMessage::createMethodCall(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
            QString::fromLatin1(portalInterface), QStringLiteral("BindShortcuts"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    bind << QVariant::fromValue(QDBusObjectPath(session))
         << QVariant::fromValue(QList<PortalShortcut> { shortcut }) << QString() << options;
    // The desktop may ask the user first; the answer comes as the request's response.
    bus->asyncCall(bind);
}

void Hotkey::onBindResponse(uint, const QVariantMap&)
{
    // Bound, changed or refused by the user: the desktop keeps the binding, there is nothing to do.
}

void Hotkey::onActivated(const QDBusObjectPath& from, const QString& id, qulonglong, const QVariantMap&)
{
    // Until the session is known, the id alone decides.
    if (id != QLatin1String(shortcutId) || (!session.isEmpty() && from.path() != session))
        return;
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT pressed(); }, Qt::QueuedConnection);
}

} // namespace veyra
