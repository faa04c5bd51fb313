/*
 * Builds the status menu from a plain state and checks the resulting tree of items, without
 * showing a menu. One test prints the whole tree as text, so that order, nesting, check marks and
 * disabled items are compared at once; the others look up items by title and check their action,
 * value or mark. As the state is the menu's input, the current time included, each test fills in
 * the fields it is about and leaves the rest at their defaults.
 */
#include "core/shell/status_menu.h"

#include "support/status_menu_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>

namespace veyra {
namespace {

using testing::print;

// Two spaces stand for each level, [x] and [ ] for items that can be checked, (off) for disabled
// ones and --- for a separator.
std::string text(const StatusMenuState& state)
{
    std::ostringstream out;
    print(out, StatusMenu::build(state), 0);
    return out.str();
}

// Searches depth first, an item before its children, and gives the first match, or null when there
// is none. The pointer leads into the caller's vector, so the menu has to be kept in a variable
// for as long as the result is used.
const StatusMenuItem* find(const std::vector<StatusMenuItem>& items, const std::string& title)
{
    for (const auto& i : items) {
        if (i.title == title)
            return &i;
        if (const auto* inner = find(i.children, title))
            return inner;
    }
    return nullptr;
}

TEST(StatusMenuTest, EveryItemInOrderWithTheDefaults)
{
    // Only the two help items are asked for. Everything else shows the defaults: with no updater
    // there is no item for updates, and with nothing kept or hidden those two entries are there
    // but disabled.
    StatusMenuState state;
    state.hasFeedbackAddress = true;
    state.hasQQGroup = true;
    EXPECT_EQ(text(state),
        "打开 Veyra（Ctrl+Alt+空格）\n"
        "刷新应用\n"
        "恢复上一次的排列 (off)\n"
        "---\n"
        "显示\n"
        "  打开位置\n"
        "    [x] 鼠标所在屏幕\n"
        "    [ ] 主屏幕\n"
        "    [ ] 上次打开的屏幕\n"
        "  外观\n"
        "    [x] 跟随系统\n"
        "    [ ] 深色\n"
        "    [ ] 浅色\n"
        "  ---\n"
        "  [x] 自动（按屏幕）\n"
        "  [ ] 紧凑\n"
        "  [ ] 标准\n"
        "  [ ] 宽松\n"
        "  ---\n"
        "  最近使用\n"
        "    [x] 显示最近使用\n"
        "    ---\n"
        "    [x] 一整行\n"
        "    [ ] 最多 4 个\n"
        "    [ ] 最多 6 个\n"
        "    [ ] 最多 8 个\n"
        "    ---\n"
        "    清除最近记录\n"
        "  ---\n"
        "  [x] 在任务栏中显示\n"
        "系统\n"
        "  [ ] 开机时启动\n"
        "已隐藏的应用 (off)\n"
        "  全部显示 (off)\n"
        "帮助\n"
        "  反馈问题\n"
        "  QQ 群\n"
        "  ---\n"
        "  显示欢迎信息\n"
        "---\n"
        "退出\n");
}

TEST(StatusMenuTest, CheckMarksFollowTheSettings)
{
    StatusMenuState state;
    state.placement = Preferences::ScreenPlacement::last;
    state.appearance = AppearanceMode::light;
    state.density = GridDensity::spacious;
    // The recents are off while a count of 6 is set. The count keeps its check mark all the same:
    // the two settings are shown independently.
    state.showRecents = false;
    state.recentsMaxCount = 6;
    state.showInTaskbar = false;
    state.startsAtLogin = true;
    const auto items = StatusMenu::build(state);
    struct Case {
        const char* title;
        bool checked;
    };
    // The list's type is spelled out because nested braces alone give the loop nothing to deduce
    // it from.
    for (const Case& c : std::initializer_list<Case> { { "鼠标所在屏幕", false }, { "上次打开的屏幕", true },
             { "跟随系统", false }, { "浅色", true }, { "自动（按屏幕）", false }, { "宽松", true },
             { "显示最近使用", false }, { "一整行", false }, { "最多 6 个", true }, { "最多 8 个", false },
             { "在任务栏中显示", false }, { "开机时启动", true } }) {
        const auto* item = find(items, c.title);
        ASSERT_NE(item, nullptr) << c.title;
        EXPECT_TRUE(item->checkable) << c.title;
        EXPECT_EQ(item->checked, c.checked) << c.title;
    }
    // A count the menu does not offer (edited by hand) checks none of them; below 1 is one full row.
    state.recentsMaxCount = 5;
    const auto odd = StatusMenu::build(state);
    for (const char* t : { "一整行", "最多 4 个", "最多 6 个", "最多 8 个" })
        EXPECT_FALSE(find(odd, t)->checked) << t;
    state.recentsMaxCount = -2;
    const auto negative = StatusMenu::build(state);
    EXPECT_TRUE(find(negative, "一整行")->checked);
}

TEST(StatusMenuTest, EachItemCarriesItsActionAndValue)
{
    StatusMenuState state;
    // One hidden app has a name and one has none, to cover both ways a title is chosen.
    state.hidden = { { "/apps/b.desktop", "记事本" }, { "/apps/a.app", "" } };
    state.hasFeedbackAddress = true;
    state.hasQQGroup = true;
    state.updaterAvailable = true;
    const auto items = StatusMenu::build(state);
    struct Case {
        const char* title;
        StatusAction action;
        const char* value;
    };
    // Items that choose one of several settings carry the choice as text, while toggles and plain
    // commands carry an empty value. One full row is "0", in line with the rule that a count below
    // 1 means a full row. A hidden app is identified by its path, not by the title shown.
    for (const Case& c : std::initializer_list<Case> {
             { "打开 Veyra（Ctrl+Alt+空格）", StatusAction::toggleLauncher, "" },
             { "刷新应用", StatusAction::rescan, "" },
             { "恢复上一次的排列", StatusAction::restorePreviousLayout, "" },
             { "主屏幕", StatusAction::setScreenPlacement, "main" },
             { "深色", StatusAction::setAppearanceMode, "dark" },
             { "紧凑", StatusAction::setGridDensity, "compact" },
             { "显示最近使用", StatusAction::toggleShowRecents, "" },
             { "一整行", StatusAction::setRecentsMaxCount, "0" },
             { "最多 8 个", StatusAction::setRecentsMaxCount, "8" },
             { "清除最近记录", StatusAction::clearRecents, "" },
             { "在任务栏中显示", StatusAction::toggleShowInDock, "" },
             { "开机时启动", StatusAction::toggleLoginItem, "" },
             { "检查更新", StatusAction::checkForUpdates, "" },
             { "记事本", StatusAction::unhideApp, "/apps/b.desktop" },
             // Without a name the path stands in.
             { "/apps/a.app", StatusAction::unhideApp, "/apps/a.app" },
             { "全部显示", StatusAction::unhideAllApps, "" },
             { "反馈问题", StatusAction::sendFeedback, "" },
             { "QQ 群", StatusAction::showQQGroup, "" },
             { "显示欢迎信息", StatusAction::showWelcomeAgain, "" },
             { "退出", StatusAction::quit, "" },
         }) {
        const auto* item = find(items, c.title);
        ASSERT_NE(item, nullptr) << c.title;
        EXPECT_EQ(item->action, c.action) << c.title;
        EXPECT_EQ(item->value, c.value) << c.title;
    }
    EXPECT_EQ(find(items, "记事本")->iconPath, "/apps/b.desktop");
}

// Takes the date as it is written and converts it to what std::tm holds: years since 1900 and
// months from 0. March 2026 becomes 126 and 2. The weekday, the day of the year and the daylight
// saving flag stay 0, so titles can't be built from them here.
std::tm at(int year, int month, int day, int hour, int minute)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

TEST(StatusMenuTest, RestoringOffersEveryKeptArrangementByTimeAndWhatItBringsBack)
{
    StatusMenuState state;
    // The titles say "today" and "yesterday" relative to this time, which keeps the test
    // independent of the clock.
    state.now = at(2026, 3, 1, 9, 5);
    {
        const auto items = StatusMenu::build(state);
        // Stops the test before the items are indexed, since reading past the end would be
        // undefined.
        ASSERT_GE(items.size(), 3u);
        // Beside the rescan: both are about what the grid holds.
        EXPECT_EQ(items[1].title, "刷新应用");
        EXPECT_EQ(items[2].title, "恢复上一次的排列");
        EXPECT_FALSE(items[2].enabled) << "nothing kept";
        EXPECT_TRUE(items[2].children.empty());
    }
    // After the value and the time come whether the arrangement could be read, its folders, its
    // apps, and whether it equals the present one. The dates cover the edges: 28 February is the
    // day before 1 March in 2026 and counts as yesterday though only some nine hours have passed,
    // and 31 December lies in another year, which the title doesn't show. A count of 0 folders is
    // left out of the title.
    state.kept = {
        { "0@3", at(2026, 3, 1, 8, 7), true, 2, 14, false },
        { "1@2", at(2026, 2, 28, 23, 59), true, 0, 3, true },
        { "2@1", at(2026, 2, 27, 10, 42), false, 0, 0, false },
        { "3@0", at(2025, 12, 31, 0, 0), true, 1, 1, false },
    };
    const auto items = StatusMenu::build(state);
    ASSERT_EQ(items[2].title, "恢复上一次的排列");
    EXPECT_TRUE(items[2].enabled);
    const struct {
        const char* title;
        bool enabled;
    } expected[] = {
        { "今天 08:07 · 2 个文件夹，14 个应用", true },
        // The arrangement as it is now: nothing to bring back.
        { "昨天 23:59 · 3 个应用（与现在相同）", false },
        // Chosen, it says why it cannot be restored.
        { "2月27日 10:42 · 无法读取", true },
        { "12月31日 00:00 · 1 个文件夹，1 个应用", true },
    };
    ASSERT_EQ(items[2].children.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const StatusMenuItem& item = items[2].children[i];
        EXPECT_EQ(item.title, expected[i].title);
        EXPECT_EQ(item.enabled, expected[i].enabled) << item.title;
        EXPECT_EQ(item.action, StatusAction::restorePreviousLayout);
        // The value goes through unchanged, so the action can name exactly the arrangement that
        // was chosen, even one that can't be read.
        EXPECT_EQ(item.value, state.kept[i].value);
    }
}

TEST(StatusMenuTest, HiddenAppsUpdatesAndHelpByWhatIsThere)
{
    StatusMenuState state;
    state.hidden = { { "/apps/b.desktop", "记事本" } };
    state.updaterAvailable = true;
    const auto items = StatusMenu::build(state);
    const auto* hidden = find(items, "已隐藏的应用");
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->enabled);
    // One app, a separator and the item that shows them all.
    ASSERT_EQ(hidden->children.size(), 3u);
    EXPECT_EQ(hidden->children[0].title, "记事本");
    EXPECT_TRUE(hidden->children[1].isSeparator());
    EXPECT_TRUE(hidden->children[2].enabled);
    EXPECT_TRUE(find(items, "检查更新")->enabled);
    EXPECT_TRUE(find(items, "检查更新")->toolTip.empty());
    // Without the build's address and number, their items are not shown at all.
    EXPECT_EQ(find(items, "反馈问题"), nullptr);
    EXPECT_EQ(find(items, "QQ 群"), nullptr);
    ASSERT_NE(find(items, "帮助"), nullptr);
    // Only the welcome item is left. The separator goes together with the items above it, or the
    // submenu would begin with a line.
    EXPECT_EQ(find(items, "帮助")->children.size(), 1u);
    // A build without an updater offers no check at all.
    state.updaterAvailable = false;
    const auto without = StatusMenu::build(state);
    EXPECT_EQ(find(without, "检查更新"), nullptr);
    // The submenu that held the update check has to stay, as the start at login lives there too.
    ASSERT_NE(find(without, "开机时启动"), nullptr);
}

} // namespace
} // namespace veyra
