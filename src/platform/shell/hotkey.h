#pragma once
// The system-wide Ctrl+Alt+Space that toggles the launcher from any application.
//
// On X11 a passive grab of the key on the root window, on a connection of its own, taken once for
// every combination of the lock modifiers (NumLock, CapsLock, ScrollLock) so the key works whatever
// lock is on. On Wayland the desktop's GlobalShortcuts portal, where it offers one: a session with
// one shortcut whose preferred trigger is Ctrl+Alt+Space. Either way each press emits `pressed` on
// the main thread, queued after the event that carried it; held keys do not repeat.
//
// Main thread. The registration lasts until the object is destroyed.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>

#include <memory>

namespace veyra {

// One shortcut as the GlobalShortcuts portal takes it: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

class Hotkey : public QObject {
    Q_OBJECT
public:
    enum class Backend { none, x11, portal };

    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* portalInterface = "org.freedesktop.portal.GlobalShortcuts";
    static constexpr const char* requestInterface = "org.freedesktop.portal.Request";
    static constexpr const char* shortcutId = "toggle-launcher";
    static constexpr const char* preferredTrigger = "CTRL+ALT+space";
    static constexpr const char* shortcutDescription = "打开或关闭 Veyra";

    explicit Hotkey(QObject* parent = nullptr);
    ~Hotkey() override;

    // Picks the session's facility: the portal in a Wayland session, the X11 grab otherwise. True when
    // the key is registered; false when it is taken by another client or nothing offers it. Called
    // once; a second call answers what the first did.
    bool registerHotkey();

    // The X11 grab on `display` (empty: $DISPLAY). False when the display cannot be opened, has no
    // space key, or another client holds any of the grabs (then none is kept).
    bool registerX11(const QByteArray& display = {});
    // The portal on `bus`: false when no service there offers GlobalShortcuts. The shortcut is then
    // bound in the background; a refusal there is silent.
    bool registerPortal(const QDBusConnection& bus);

    Backend backend() const { return active; }
    // The portal session once it was created; empty before and with X11.
    QString portalSession() const { return session; }

Q_SIGNALS:
    void pressed();

private Q_SLOTS:
    void onCreateSessionResponse(uint response, const QVariantMap& results);
    void onBindResponse(uint response, const QVariantMap& results);
    void onActivated(
        const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);

private:
    struct X11;
    void readX11Events();
    QString requestPath(const QString& token) const;

    std::unique_ptr<X11> x11;
    Backend active = Backend::none;
    bool registered = false;
    bool answer = false;
    std::unique_ptr<QDBusConnection> bus;
    QString session;
};

} // namespace veyra

Q_DECLARE_METATYPE(veyra::PortalShortcut)
