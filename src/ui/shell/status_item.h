#pragma once
// The tray icon: a left click toggles the launcher, a right click opens the status menu, rebuilt
// from the current settings each time it opens. Without a tray host the icon simply does not show;
// everything it offers is also in the launcher's own menu. Main thread.

#include <QtCore/QObject>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace veyra {

class StatusActions;

class StatusItem : public QObject {
public:
    explicit StatusItem(StatusActions& actions, QObject* parent = nullptr);
    ~StatusItem() override;

    std::function<void()> onToggle;

    // Puts the icon into the tray; answers whether a tray host is there now (the icon also appears
    // when one starts later).
    bool install();

    QSystemTrayIcon& icon() const { return *tray; }
    QMenu& menu() const { return *trayMenu; }

private:
    StatusActions& actions;
    std::unique_ptr<QMenu> trayMenu;
    QSystemTrayIcon* tray;
};

} // namespace veyra
