/*
 * Fills the status menu from a snapshot of the current settings and carries out the entry that is
 * picked. populate gathers the snapshot through state, has StatusMenu turn it into items and makes
 * a Qt action of each; a triggered action comes back through the event queue to perform with its
 * action and value. perform passes it on to the arrangement, the launcher, the login item or a
 * callback. Failures and contact details are shown in alerts that are opened, not run, so nothing
 * here blocks.
 */
#include "ui/shell/status_actions.h"

#include "core/arrange/arrangement.h"
#include "core/catalog/store.h"
#include "core/discovery/app_index.h"
#include "core/shell/login_item.h"
#include "core/shell/shell_texts.h"
#include "ui/grid/grid_view.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/shell/alert_runner.h"

#include <QtGui/QActionGroup>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <charconv>
#include <ctime>
#include <utility>

namespace veyra {

namespace {
constexpr const char* actionProperty = "veyra.statusAction";
constexpr const char* valueProperty = "veyra.statusValue";

QString qt(const std::string& s)
{
    return QString::fromStdString(s);
}

// Actions that pick one value of a setting, as opposed to switching something on or off.
bool isChoice(StatusAction action)
{
    return action == StatusAction::setScreenPlacement || action == StatusAction::setAppearanceMode
        || action == StatusAction::setGridDensity || action == StatusAction::setRecentsMaxCount;
}

// The slot a kept arrangement's id names ("<slot>@<time>"); the newest for an empty one.
int keptSlot(const std::string& id)
{
    // Parsing stops at the "@": "2@1700" gives 2. An empty id, or one that does not start with a
    // number, leaves the slot at 0.
    int slot = 0;
    std::from_chars(id.data(), id.data() + id.size(), slot);
    return slot;
}

template <class E> std::optional<E> parsed(const std::string& value)
{
    return fromRaw<E>(value);
}
} // namespace

StatusActions::StatusActions(Services s)
    : services(std::move(s))
{
}

StatusMenuState StatusActions::state() const
{
    // Built anew on each call, so the menu shows the settings as they are at that moment. A
    // service that is not there leaves its fields at their defaults or false.
    StatusMenuState s;
    if (services.launcher) {
        const LauncherSettings& window = services.launcher->arrangement().launcherSettings();
        s.placement = window.placement;
        s.appearance = window.appearance;
        s.showInTaskbar = window.showInDock;
        const GridSettings& grid = services.launcher->arrangement().settings();
        s.density = grid.density;
        s.showRecents = grid.showRecents;
        s.recentsMaxCount = grid.recentsMaxCount;
    }
    s.startsAtLogin = services.loginItem && services.loginItem->isEnabled();
    // The updater counts as available once a callback has been set for it.
    s.updaterAvailable = bool(checkForUpdates);
    if (services.launcher) {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &s.now);
        for (const auto& kept : services.launcher->arrangement().keptLayouts()) {
            KeptLayoutEntry entry { kept.id, {}, kept.readable, kept.folders, kept.apps, kept.current };
            // The kept time is in nanoseconds and time_t in seconds: 1'700'000'000'500'000'000
            // becomes 1'700'000'000, the fraction being dropped. The result is then broken down in
            // local time, like `now` above.
            const std::time_t when = std::time_t(kept.time / 1'000'000'000);
            localtime_r(&when, &entry.when);
            s.kept.push_back(std::move(entry));
        }
    }
    // Takes the place of the hidden list when there is no launcher, so the loop below runs zero
    // times.
    const std::vector<std::string> none;
    // Each entry pairs the path, which unhiding needs, with a name to show; without an index the
    // path serves as the name.
    for (const auto& path : services.launcher ? services.launcher->arrangement().hidden() : none)
        s.hidden.push_back({ path, services.index ? services.index->name(path) : path });
    s.hasFeedbackAddress = !services.feedbackAddress.empty();
    s.hasQQGroup = !services.qqGroup.empty();
    return s;
}

void StatusActions::populate(QMenu& menu)
{
    // The menu is emptied first, so filling the same one again does not double its entries.
    menu.clear();
    menu.setToolTipsVisible(true);
    // A std::function, because the lambda calls itself for submenus. It captures locals by
    // reference and must not be kept beyond this call.
    std::function<void(QMenu&, const std::vector<StatusMenuItem>&)> fill;
    fill = [&](QMenu& into, const std::vector<StatusMenuItem>& items) {
        // Consecutive choices of one setting form a group, which the menu draws as radio buttons.
        QActionGroup* group = nullptr;
        StatusAction groupAction = StatusAction::none;
        for (const auto& item : items) {
            if (item.isSeparator()) {
                into.addSeparator();
                group = nullptr;
                continue;
            }
            // An item with children becomes a submenu; its own action and value are not used.
            if (!item.children.empty()) {
                QMenu* sub = into.addMenu(qt(item.title));
                sub->setToolTipsVisible(true);
                sub->setEnabled(item.enabled);
                fill(*sub, item.children);
                continue;
            }
            QAction* action = into.addAction(qt(item.title));
            action->setCheckable(item.checkable);
            action->setChecked(item.checked);
            action->setEnabled(item.enabled);
            action->setToolTip(qt(item.toolTip.empty() ? item.title : item.toolTip));
            if (!item.iconPath.empty() && services.appIcon)
                action->setIcon(services.appIcon(item.iconPath));
            if (item.checkable && isChoice(item.action)) {
                // A change of action starts a new group even without a separator: three density
                // entries followed by two appearance entries make two groups, each with its own
                // checked entry.
                if (!group || groupAction != item.action) {
                    group = new QActionGroup(&into);
                    // This policy allows a group with nothing checked, as when the current value
                    // matches none of the entries. Clicking the checked entry again still triggers
                    // it with the same value, so the setting is not cleared.
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                    groupAction = item.action;
                }
                group->addAction(action);
            } else {
                // An entry that is not a choice ends the run; later choices start a group of their
                // own, even for the same setting.
                group = nullptr;
            }
            action->setProperty(actionProperty, int(item.action));
            action->setProperty(valueProperty, qt(item.value));
            // Copied for the connection, which fires after populate has returned and its reference
            // to the item is gone.
            const StatusAction act = item.action;
            const std::string value = item.value;
            // Queued: the menu closes first, so an alert or a hidden launcher does not fight it.
            QObject::connect(action, &QAction::triggered, &menu, [this, act, value] {
                // The queued call hangs on qApp, not on the menu, so it still runs if the menu is
                // destroyed meanwhile. This object has to be alive when it does.
                QMetaObject::invokeMethod(
                    qApp, [this, act, value] { perform(act, value); }, Qt::QueuedConnection);
            });
        }
    };
    fill(menu, StatusMenu::build(state()));
}

void StatusActions::applySettings()
{
    if (!services.launcher)
        return;
    // Every setting is the arrangement's: it takes in what changed on disk, and the grid and the
    // window follow its one Change.
    services.launcher->arrangement().refresh();
    // Asked after the refresh, so that trouble met in that very read is reported now.
    tellOfUnreadableSettings();
}

void StatusActions::tellOfUnreadableSettings()
{
    if (!services.launcher)
        return;
    if (const auto unreadable = services.launcher->arrangement().takeUnreadableSettings())
        services.launcher->tellOfUnreadableSettings(unreadable->copy, unreadable->keptPrevious);
}

void StatusActions::perform(StatusAction action, const std::string& value)
{
    LauncherController* launcher = services.launcher;
    // Without a launcher no action runs, quit included. restorePreviousLayout relies on this check
    // and uses the pointer without one of its own.
    if (!launcher)
        return;
    // Every setting, the recents and the hidden list go through the arrangement, which writes them and
    // tells the grid and the window once.
    Arrangement& model = launcher->arrangement();
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // an action added later.
    switch (action) {
    case StatusAction::none:
        return;
    case StatusAction::toggleLauncher:
        launcher->toggle();
        return;
    case StatusAction::rescan:
        if (services.index)
            launcher->rescan(*services.index, false);
        return;
    case StatusAction::restorePreviousLayout:
        restorePreviousLayout(value);
        return;
    case StatusAction::setScreenPlacement:
        // A value that does not parse leaves the setting as it is; the two cases below do the
        // same.
        if (const auto v = parsed<Preferences::ScreenPlacement>(value))
            model.setScreenPlacement(*v);
        return;
    case StatusAction::setAppearanceMode:
        if (const auto v = parsed<AppearanceMode>(value))
            model.setAppearanceMode(*v);
        return;
    case StatusAction::setGridDensity:
        if (const auto v = parsed<GridDensity>(value))
            model.setGridDensity(*v);
        return;
    case StatusAction::toggleShowRecents:
        // Flips the model's present value, not the check mark the menu was drawn with. If the
        // setting changed since then, the click reverses the newer value.
        model.setShowRecents(!model.settings().showRecents);
        return;
    case StatusAction::setRecentsMaxCount: {
        long count = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
        // The whole text has to be a number: "12" is taken, while "12x" stops short of the end and
        // is dropped. Empty text and a number too large for a long come back as errors and change
        // nothing.
        if (ec == std::errc() && end == value.data() + value.size())
            model.setRecentsMaxCount(count);
        return;
    }
    case StatusAction::clearRecents:
        model.clearRecents();
        return;
    case StatusAction::toggleShowInDock:
        model.setShowInDock(!model.launcherSettings().showInDock);
        return;
    case StatusAction::toggleLoginItem:
        toggleLoginItem();
        return;
    case StatusAction::checkForUpdates:
        if (checkForUpdates)
            checkForUpdates();
        return;
    case StatusAction::unhideApp:
        // An installed app comes back at the end of the layout.
        model.unhide(value);
        return;
    case StatusAction::unhideAllApps:
        model.unhideAll();
        return;
    case StatusAction::sendFeedback:
        showFeedback();
        return;
    case StatusAction::showQQGroup:
        showQQGroup();
        return;
    case StatusAction::showWelcomeAgain:
        if (services.showWelcomeAgain)
            services.showWelcomeAgain();
        return;
    case StatusAction::quit:
        if (services.quit)
            services.quit();
        return;
    }
}

void StatusActions::restorePreviousLayout(const std::string& id)
{
    LauncherController& launcher = *services.launcher;
    const Arrangement::Restore result = launcher.arrangement().restorePrevious(id);
    // An unchanged layout counts as success too: the launcher is shown and no alert appears.
    if (result == Arrangement::Restore::restored || result == Arrangement::Restore::unchanged) {
        // The grid takes the restored arrangement in with its animation; the user sees it.
        launcher.show();
        return;
    }
    if (!services.alerts)
        return;
    // The file path belongs to the unreadable case alone, since + binds tighter than the
    // conditional. It names the file of the slot in the id, so the user can find it.
    const QString text = result == Arrangement::Restore::missing
        ? QString::fromUtf8(ShellTexts::restoreMissingText)
        : result == Arrangement::Restore::gone ? QString::fromUtf8(ShellTexts::restoreGoneText)
                                               : QString::fromUtf8(ShellTexts::restoreUnreadableText)
            + QString::fromStdString(Store::keptPath(Store::fileURL(), keptSlot(id)).string());
    services.alerts->open(AlertRunner::alert(
        QString::fromUtf8(ShellTexts::restoreFailed), text, { QString::fromUtf8(ShellTexts::ok) }));
}

void StatusActions::toggleLoginItem()
{
    if (!services.loginItem)
        return;
    // Read first: the desktop's own settings may have changed the entry since the menu was built.
    const bool wasEnabled = services.loginItem->isEnabled();
    const auto outcome = services.loginItem->setEnabled(!wasEnabled);
    // The outcome tests true on success, which needs no message. A failure without an alert runner
    // passes silently.
    if (outcome || !services.alerts)
        return;
    // The title follows the attempted change: if the entry was enabled, it was the disabling that
    // failed.
    services.alerts->open(AlertRunner::alert(
        QString::fromUtf8(wasEnabled ? ShellTexts::loginDisableFailed : ShellTexts::loginEnableFailed),
        QString::fromStdString(LoginItem::failureText(outcome)), { QString::fromUtf8(ShellTexts::ok) }));
}

void StatusActions::showFeedback()
{
    // Ignored while an alert is up, not queued, so repeated picks do not line up copies of the
    // same box.
    if (services.feedbackAddress.empty() || !services.alerts || services.alerts->isPresenting())
        return;
    auto box = AlertRunner::alert(QString::fromUtf8(ShellTexts::feedbackTitle), qt(services.feedbackAddress),
        { QString::fromUtf8(ShellTexts::copyEmail), QString::fromUtf8(ShellTexts::close) });
    // The address is copied into the callback, which runs after this method has returned.
    services.alerts->open(std::move(box), [address = qt(services.feedbackAddress)](int answer) {
        // Copy is the first button and answers 1000. Close answers 1001, and so does Esc, which
        // presses the last button; neither touches the clipboard.
        if (answer == AlertRunner::firstButton)
            QGuiApplication::clipboard()->setText(address);
    });
}

void StatusActions::showQQGroup()
{
    if (services.qqGroup.empty() || !services.alerts || services.alerts->isPresenting())
        return;
    auto box = AlertRunner::alert(QString::fromUtf8(ShellTexts::qqTitle),
        QString::fromUtf8(ShellTexts::qqNumberPrefix) + qt(services.qqGroup) + QLatin1Char('\n')
            + QString::fromUtf8(ShellTexts::qqText),
        { QString::fromUtf8(ShellTexts::copyNumber), QString::fromUtf8(ShellTexts::close) });
    // The callback holds the bare number, so the prefix and the text shown around it do not end up
    // on the clipboard.
    services.alerts->open(std::move(box), [number = qt(services.qqGroup)](int answer) {
        if (answer == AlertRunner::firstButton)
            QGuiApplication::clipboard()->setText(number);
    });
}

} // namespace veyra
