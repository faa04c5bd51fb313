/*
 * Builds the status menu as a tree of plain StatusMenuItem values from a StatusMenuState, without
 * showing anything or changing a setting. build lays out the top level and leaves the nested parts
 * to helpers, which compose their items from action, check, separator and submenu. A choice is
 * carried as an action plus a text value, such as a raw enumeration value, a count or an app path,
 * so its position in the menu does not matter to whoever handles it. Titles are worked out here as
 * well, including the dates on kept arrangements.
 */
#include "core/shell/status_menu.h"

#include <chrono>
#include <cstdio>

namespace veyra::StatusMenu {

namespace {
StatusMenuItem action(std::string title, StatusAction act, std::string value = {})
{
    StatusMenuItem item;
    item.title = std::move(title);
    item.action = act;
    item.value = std::move(value);
    return item;
}

StatusMenuItem check(std::string title, StatusAction act, bool checked, std::string value = {})
{
    StatusMenuItem item = action(std::move(title), act, std::move(value));
    item.checkable = true;
    item.checked = checked;
    return item;
}

StatusMenuItem separator()
{
    // An item left at its defaults, with no title or children, stands for the dividing line.
    return {};
}

StatusMenuItem submenu(std::string title, std::vector<StatusMenuItem> children)
{
    StatusMenuItem item;
    item.title = std::move(title);
    item.children = std::move(children);
    return item;
}

// One check item per case of the enumeration, the current one checked.
template <class E> std::vector<StatusMenuItem> choices(E current, StatusAction act)
{
    std::vector<StatusMenuItem> items;
    // The raw value goes along as the item's value, so a handler can tell the cases apart although
    // they share one action.
    for (const E value : allCases<E>())
        items.push_back(
            check(std::string(veyra::title(value)), act, value == current, std::string(rawValue(value))));
    return items;
}

std::vector<StatusMenuItem> displayItems(const StatusMenuState& s)
{
    std::vector<StatusMenuItem> items;
    items.push_back(submenu(placementTitle, choices(s.placement, StatusAction::setScreenPlacement)));
    items.push_back(submenu(appearanceTitle, choices(s.appearance, StatusAction::setAppearanceMode)));
    items.push_back(separator());
    // The densities sit directly in this menu between two separators, unlike placement and
    // appearance, which get submenus.
    for (auto& item : choices(s.density, StatusAction::setGridDensity))
        items.push_back(std::move(item));
    items.push_back(separator());

    std::vector<StatusMenuItem> recents;
    recents.push_back(check(showRecentsTitle, StatusAction::toggleShowRecents, s.showRecents));
    recents.push_back(separator());
    // A stored count below 1 means one full row, as the band reads it.
    recents.push_back(check(fullRowTitle, StatusAction::setRecentsMaxCount, s.recentsMaxCount <= 0, "0"));
    // A positive stored count that is not in recentsCounts leaves all of these and the full-row
    // item unchecked.
    for (const auto count : recentsCounts)
        recents.push_back(check(recentsCountTitle(count), StatusAction::setRecentsMaxCount,
            s.recentsMaxCount == count, std::to_string(count)));
    recents.push_back(separator());
    recents.push_back(action(clearRecentsTitle, StatusAction::clearRecents));
    items.push_back(submenu(recentsTitle, std::move(recents)));

    items.push_back(separator());
    items.push_back(check(taskbarTitle, StatusAction::toggleShowInDock, s.showInTaskbar));
    return items;
}

std::vector<StatusMenuItem> systemItems(const StatusMenuState& s)
{
    std::vector<StatusMenuItem> items;
    items.push_back(check(loginTitle, StatusAction::toggleLoginItem, s.startsAtLogin));
    // A build without an update site has no updater: the item is not offered at all.
    if (s.updaterAvailable)
        items.push_back(action(updatesTitle, StatusAction::checkForUpdates));
    return items;
}

StatusMenuItem hiddenMenu(const StatusMenuState& s)
{
    std::vector<StatusMenuItem> items;
    for (const auto& app : s.hidden) {
        // An app without a name is listed by its path. The path is the value in both cases, so two
        // apps with the same name remain distinct.
        StatusMenuItem item
            = action(app.name.empty() ? app.path : app.name, StatusAction::unhideApp, app.path);
        item.iconPath = app.path;
        items.push_back(std::move(item));
    }
    if (!items.empty())
        items.push_back(separator());
    StatusMenuItem all = action(unhideAllTitle, StatusAction::unhideAllApps);
    all.enabled = !s.hidden.empty();
    items.push_back(std::move(all));
    StatusMenuItem menu = submenu(hiddenTitle, std::move(items));
    // Nothing to bring back: the submenu is shown, greyed.
    menu.enabled = !s.hidden.empty();
    return menu;
}

std::chrono::sys_days dayOf(const std::tm& t)
{
    // std::tm counts years from 1900 and months from 0: tm_year 125, tm_mon 0 and tm_mday 31 make
    // 2025-01-31. As sys_days the result is a day number that can be subtracted across month and
    // year ends.
    return std::chrono::year_month_day { std::chrono::year(t.tm_year + 1900),
        std::chrono::month(unsigned(t.tm_mon + 1)), std::chrono::day(unsigned(t.tm_mday)) };
}

StatusMenuItem restoreMenu(const StatusMenuState& s)
{
    // Greyed until a save that dropped something, an import or a restore kept an arrangement.
    if (s.kept.empty()) {
        // With nothing kept, this is a plain item under the same title, without a value, rather
        // than a submenu that would open empty.
        StatusMenuItem none = action(restoreTitle, StatusAction::restorePreviousLayout);
        none.enabled = false;
        return none;
    }
    std::vector<StatusMenuItem> items;
    for (const auto& kept : s.kept) {
        StatusMenuItem item = action(keptTitle(kept, s.now), StatusAction::restorePreviousLayout, kept.value);
        item.enabled = !kept.current;
        items.push_back(std::move(item));
    }
    return submenu(restoreTitle, std::move(items));
}

std::vector<StatusMenuItem> helpItems(const StatusMenuState& s)
{
    std::vector<StatusMenuItem> items;
    // A build without an address or a group number leaves its item out rather than show a blank.
    if (s.hasFeedbackAddress)
        items.push_back(action(feedbackTitle, StatusAction::sendFeedback));
    if (s.hasQQGroup)
        items.push_back(action(qqTitle, StatusAction::showQQGroup));
    // The separator is added below something or not at all, so this menu does not open with a
    // line.
    if (!items.empty())
        items.push_back(separator());
    items.push_back(action(welcomeTitle, StatusAction::showWelcomeAgain));
    return items;
}
} // namespace

std::string keptTitle(const KeptLayoutEntry& entry, const std::tm& now)
{
    // These are calendar days, not spans of 24 hours: an arrangement saved at 23:59 and looked at
    // two minutes later, at 00:01, gives 1 and reads as yesterday.
    const auto days = (dayOf(now) - dayOf(entry.when)).count();
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", entry.when.tm_hour, entry.when.tm_min);
    // Any other difference, including a negative one after the clock was set back, prints month
    // and day without the year: tm_mon 2 and tm_mday 5 give "3月5日 ".
    std::string title = days == 0 ? "今天 "
        : days == 1
        ? "昨天 "
        : std::to_string(entry.when.tm_mon + 1) + "月" + std::to_string(entry.when.tm_mday) + "日 ";
    title += clock;
    title += " · ";
    if (!entry.readable)
        return title + "无法读取";
    // With 2 folders and 30 apps the title goes on with "2 个文件夹，30 个应用"; with no folders the first
    // part is dropped, while the app count is shown even at 0.
    if (entry.folders > 0)
        title += std::to_string(entry.folders) + " 个文件夹，";
    title += std::to_string(entry.apps) + " 个应用";
    if (entry.current)
        title += "（与现在相同）";
    return title;
}

std::string recentsCountTitle(std::int64_t count)
{
    return "最多 " + std::to_string(count) + " 个";
}

std::vector<StatusMenuItem> build(const StatusMenuState& s)
{
    std::vector<StatusMenuItem> items;
    items.push_back(action(openTitle, StatusAction::toggleLauncher));
    items.push_back(action(rescanTitle, StatusAction::rescan));
    items.push_back(restoreMenu(s));
    items.push_back(separator());
    items.push_back(submenu(displayTitle, displayItems(s)));
    items.push_back(submenu(systemTitle, systemItems(s)));
    items.push_back(hiddenMenu(s));
    items.push_back(submenu(helpTitle, helpItems(s)));
    items.push_back(separator());
    items.push_back(action(quitTitle, StatusAction::quit));
    return items;
}

} // namespace veyra::StatusMenu
