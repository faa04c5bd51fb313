#pragma once
// The status menu as data: its items, their order, check marks and what each one does, built fresh
// from the current settings every time the menu opens. The tray icon and the launcher's own right
// click show the same menu. Pure; any thread.

#include "core/geometry/grid_density.h"
#include "core/state/appearance_mode.h"
#include "core/state/preferences.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace veyra {

enum class StatusAction {
    none, // a submenu or a separator
    toggleLauncher,
    rescan,
    restorePreviousLayout,
    setScreenPlacement, // value: the placement's raw string
    setAppearanceMode, // value: the mode's raw string
    setGridDensity, // value: the density's raw string
    toggleShowRecents,
    setRecentsMaxCount, // value: the count as decimal text
    clearRecents,
    toggleShowInDock,
    toggleLoginItem,
    checkForUpdates,
    unhideApp, // value: the application's path
    unhideAllApps,
    sendFeedback,
    showQQGroup,
    showWelcomeAgain,
    quit,
};

struct StatusMenuItem {
    std::string title; // empty for a separator
    StatusAction action = StatusAction::none;
    std::string value;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    std::string toolTip;
    std::string iconPath; // an application whose icon the item shows; empty for none
    std::vector<StatusMenuItem> children; // a submenu when not empty

    bool isSeparator() const { return title.empty(); }
    bool operator==(const StatusMenuItem&) const = default;
};

// One kept arrangement, as "恢复上一次的排列" offers it.
struct KeptLayoutEntry {
    std::string value; // what choosing it passes to restorePreviousLayout
    std::tm when {}; // local time it was kept
    bool readable = true;
    int folders = 0; // what restoring it would bring back
    int apps = 0;
    bool current = false; // the arrangement as it is now: nothing to restore
};

struct HiddenAppEntry {
    std::string path;
    std::string name;
};

// Everything the menu shows, read by the caller from the settings and the services.
struct StatusMenuState {
    Preferences::ScreenPlacement placement = Preferences::ScreenPlacement::mouse;
    AppearanceMode appearance = AppearanceMode::system;
    GridDensity density = GridDensity::automatic;
    bool showRecents = true;
    std::int64_t recentsMaxCount = 0;
    bool showInTaskbar = true;
    bool startsAtLogin = false;
    bool updaterAvailable = false;
    std::vector<KeptLayoutEntry> kept; // newest first
    std::tm now {}; // local time, for the kept arrangements' dates
    std::vector<HiddenAppEntry> hidden; // in the order the menu lists them
    bool hasFeedbackAddress = false;
    bool hasQQGroup = false;
};

namespace StatusMenu {

inline constexpr const char* openTitle = "打开 Veyra（Ctrl+Alt+空格）";
inline constexpr const char* rescanTitle = "刷新应用";
inline constexpr const char* restoreTitle = "恢复上一次的排列";
inline constexpr const char* displayTitle = "显示";
inline constexpr const char* placementTitle = "打开位置";
inline constexpr const char* appearanceTitle = "外观";
inline constexpr const char* recentsTitle = "最近使用";
inline constexpr const char* showRecentsTitle = "显示最近使用";
inline constexpr const char* fullRowTitle = "一整行";
inline constexpr const char* clearRecentsTitle = "清除最近记录";
inline constexpr const char* taskbarTitle = "在任务栏中显示";
inline constexpr const char* systemTitle = "系统";
inline constexpr const char* loginTitle = "开机时启动";
inline constexpr const char* updatesTitle = "检查更新";
inline constexpr const char* hiddenTitle = "已隐藏的应用";
inline constexpr const char* unhideAllTitle = "全部显示";
inline constexpr const char* helpTitle = "帮助";
inline constexpr const char* feedbackTitle = "反馈问题";
inline constexpr const char* qqTitle = "QQ 群";
inline constexpr const char* welcomeTitle = "显示欢迎信息";
inline constexpr const char* quitTitle = "退出";

// The counts the recents submenu offers besides "一整行" (0).
inline constexpr std::int64_t recentsCounts[] = { 4, 6, 8 };

std::vector<StatusMenuItem> build(const StatusMenuState& state);

// "今天 10:42 · 2 个文件夹，14 个应用": when it was kept ("今天", "昨天" or "M月d日", by `now`), then
// what it holds.
std::string keptTitle(const KeptLayoutEntry& entry, const std::tm& now);

// "最多 N 个".
std::string recentsCountTitle(std::int64_t count);

} // namespace StatusMenu
} // namespace veyra
