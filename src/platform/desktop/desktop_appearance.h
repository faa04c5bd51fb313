#pragma once
// Whether the desktop is set to dark: the desktop's colour-scheme preference, read through the settings
// portal over D-Bus and followed as it changes; where there is no portal (or it states no preference),
// the lightness of the application palette. Main thread; needs a QGuiApplication.

#include <QtCore/QObject>

#include <cstdint>
#include <optional>

#include <QtDBus/QDBusMessage>

namespace veyra {

class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr const char* appearanceNamespace = "org.freedesktop.appearance";
    static constexpr const char* colorSchemeKey = "color-scheme";

    // Starts reading the portal at once; until it answers, the palette decides. `bus` is the session bus
    // unless a test gives another connection's name.
    explicit DesktopAppearance(QObject* parent = nullptr, const QString& busConnectionName = QString());

    bool isDark() const;
    // What the portal said: absent when it has not answered, is missing, or states no preference.
    std::optional<bool> portalPrefersDark() const { return portal; }

    // The portal's colour-scheme value: 1 prefers dark, 2 prefers light, anything else no preference.
    static std::optional<bool> fromColorScheme(std::uint32_t value);
    // Whether a palette is a dark one (its window colour is darker than mid-grey).
    static bool paletteIsDark();

Q_SIGNALS:
    // The desktop switched between light and dark.
    void changed(bool dark);

public Q_SLOTS:
    // The portal's change signal (namespace, key, value). Takes the whole message: QtDBus does not
    // reliably match a slot with a variant argument.
    void settingChanged(const QDBusMessage& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readPortal();
    void setPortal(std::optional<bool> value);

    QString connectionName;
    std::optional<bool> portal;
    bool lastDark = false;
};

} // namespace veyra
