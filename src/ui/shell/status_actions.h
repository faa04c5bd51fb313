#pragma once
// What every item of the status menu does, on the running launcher: each setting goes through a verb
// of the launcher's Arrangement, which writes it once and tells the grid and the window, so it takes
// effect at once (density re-lays the grid, appearance re-colours, the recents band changes, the
// taskbar entry comes or goes). The same menu is shown by the tray icon and inside the launcher.
// Main thread; the services must outlive this object.

#include "core/shell/status_menu.h"

#include <QtGui/QIcon>

#include <functional>
#include <string>

class QMenu;

namespace veyra {

class AlertRunner;
class AppIndex;
class LauncherController;
class LoginItem;

class StatusActions {
public:
    struct Services {
        LauncherController* launcher = nullptr;
        AppIndex* index = nullptr;
        LoginItem* loginItem = nullptr;
        AlertRunner* alerts = nullptr;
        // The build's feedback address and support group number; an empty one leaves its item out.
        std::string feedbackAddress;
        std::string qqGroup;
        // The welcome step, from the menu; the launcher is not shown after it.
        std::function<void()> showWelcomeAgain;
        std::function<void()> quit;
        // An application's icon for the hidden-apps list; empty shows none.
        std::function<QIcon(const std::string& path)> appIcon;
    };

    explicit StatusActions(Services services);

    // The updater's interactive check; while empty, "检查更新" is not offered.
    std::function<void()> checkForUpdates;

    // The menu's state, read now from the arrangement, the login item and the hidden list.
    StatusMenuState state() const;
    // Empties `menu` and fills it with the current items, wired to `perform`.
    void populate(QMenu& menu);
    void perform(StatusAction action, const std::string& value);

    // Applies every setting to the running launcher, as after a change of the settings file.
    void applySettings();
    // When the settings file turned out unreadable since the last look, says so once in the launcher's
    // hint line (LauncherController::tellOfUnreadableSettings). applySettings() looks too.
    void tellOfUnreadableSettings();

private:
    void restorePreviousLayout(const std::string& id);
    void toggleLoginItem();
    void showFeedback();
    void showQQGroup();

    Services services;
};

} // namespace veyra
