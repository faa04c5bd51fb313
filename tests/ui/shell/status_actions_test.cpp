/*
 * Drives the items of the status menu against a running launcher and checks what they change on
 * screen, in the stored settings and on disk. A test calls make() before it touches `launcher` or
 * `actions`, then picks an item by its path of titles with choose(), or fills a QMenu and looks
 * items up with find(). Alerts go through two lists: `answers` is filled before a choice and
 * `seen` is read after it. Saves are held back, so flushSaves() comes before a look at the files.
 * The settings store and the file fault hook are process-wide, so tests that replace them put a
 * neutral one back.
 */
#include "core/catalog/catalog.h"
#include "core/fs/atomic_file.h"
#include "core/shell/status_menu.h"
#include "core/state/hidden_apps.h"
#include "core/state/recents.h"
#include "shell_fixture.h"
#include "support/status_menu_text.h"
#include "ui/launcher/pass_label.h"
#include "ui/launcher/root_view.h"

#include <QtGui/QClipboard>

#include <cerrno>
#include <sstream>

namespace veyra {
namespace {

class StatusActionsTest : public testing::ShellFixture {
protected:
    // Runs even when a failed ASSERT ends a test early, so a write fault set by one test can't
    // break the saves of the next.
    void TearDown() override { AtomicFile::setFaultHook({}); }

    // The items of "恢复上一次的排列", newest first.
    static QList<QAction*> keptItems(QMenu& menu)
    {
        // A missing item and an item without a submenu both give an empty list, so callers check
        // the size and need no null check. The list holds plain pointers into the menu, so use
        // them while that menu is alive.
        QAction* restore = find(menu, { "恢复上一次的排列" });
        return restore && restore->menu() ? restore->menu()->actions() : QList<QAction*> {};
    }
};

// The Qt menu as text, in the form the core menu is printed in below.
void print(std::ostream& out, const QMenu& menu, int depth)
{
    // The result is compared as a string, so indent, marks and suffix must match the core print
    // character for character. A ticked, enabled item one level down comes out as two spaces, "[x]
    // " and its title.
    for (QAction* a : menu.actions()) {
        out << std::string(std::size_t(depth) * 2, ' ');
        if (a->isSeparator()) {
            out << "---\n";
            continue;
        }
        // An unticked item still prints "[ ] ", so an item that stopped being checkable shows up
        // as a difference.
        if (a->isCheckable())
            out << (a->isChecked() ? "[x] " : "[ ] ");
        out << a->text().toStdString() << (a->isEnabled() ? "" : " (off)") << "\n";
        if (a->menu())
            print(out, *a->menu(), depth + 1);
    }
}

using testing::print;

TEST_F(StatusActionsTest, TheMenuShowsEveryItemOfTheModelWithItsState)
{
    // The hidden app, the density and the contact details are set up before the menu is built, so
    // the parts that depend on them take part in the comparison.
    HiddenApps::hide("/apps/Beta.app");
    Preferences::setGridDensity(GridDensity::compact);
    make("help@example.org", "123456");
    rescanAndWait();
    QMenu menu;
    actions->populate(menu);
    std::ostringstream shown, model;
    // The two calls pick different overloads: the one above for the Qt menu, the one from
    // `testing` for the core model built from the same state.
    print(shown, menu, 0);
    print(model, StatusMenu::build(actions->state()), 0);
    EXPECT_EQ(shown.str(), model.str());
    // The hidden app by its indexed name, with an icon; no update check in a build without an updater.
    QAction* hidden = find(menu, { "已隐藏的应用", "Beta" });
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->menu() == nullptr);
    EXPECT_EQ(find(menu, { "系统", "检查更新" }), nullptr);
    EXPECT_TRUE(find(menu, { "显示", "紧凑" })->isChecked());
    // A second build replaces the first; nothing is doubled.
    actions->populate(menu);
    std::ostringstream again;
    print(again, menu, 0);
    EXPECT_EQ(again.str(), model.str());
}

TEST_F(StatusActionsTest, EveryChoiceTakesEffectInTheOpenLauncherAndIsStored)
{
    // The cases below run in order on one launcher and build on each other, so moving or dropping
    // one can change what a later one finds.
    make();
    rescanAndWait();
    // Gives every installed app a launch, so the recent band has enough entries to be cut to 4, to
    // 6 or to one row.
    for (const auto& p : installed)
        launcher->arrangement().recordLaunch(p);
    showAndWait();
    GridView& grid = launcher->grid();

    // `effect` looks at the open launcher and `stored` at the settings. Some `stored` checks read
    // the raw key, which pins the name and value written; others go through the typed getter.
    struct Case {
        QStringList path;
        std::function<bool()> effect;
        std::function<bool()> stored;
    };
    // Filled by the "宽松" case and read by the "紧凑" case after it, so those two must keep their
    // order.
    GridMetrics spacious;
    // The two toggles appear twice, first switched off and then on again, which leaves the band
    // visible for the clearing case. A stored maximum of 0 stands for a whole row, so that case
    // expects as many tiles as the grid has columns. The placement cases have nothing to check in
    // the open window and rely on the stored value.
    const std::vector<Case> cases = {
        { { "显示", "外观", "深色" }, [&] { return grid.theme().isDark; },
            [] { return Preferences::store().stringForKey("vorela.appearanceMode") == "dark"; } },
        { { "显示", "外观", "浅色" }, [&] { return !grid.theme().isDark; },
            [] { return Preferences::appearanceMode() == AppearanceMode::light; } },
        { { "显示", "宽松" },
            [&] {
                // There is nothing to compare with yet, so this effect just records the metrics
                // and passes.
                spacious = grid.metrics();
                return true;
            },
            [] { return Preferences::store().stringForKey("vorela.gridDensity") == "spacious"; } },
        { { "显示", "紧凑" },
            [&] {
                return grid.metrics().columns > spacious.columns
                    && grid.metrics().iconSize < spacious.iconSize;
            },
            [] { return Preferences::gridDensity() == GridDensity::compact; } },
        { { "显示", "最近使用", "最多 4 个" }, [&] { return grid.recentTiles().size() == 4; },
            [] { return Preferences::store().integerForKey("vorela.recentsMaxCount") == 4; } },
        { { "显示", "最近使用", "最多 6 个" }, [&] { return grid.recentTiles().size() == 6; },
            [] { return Preferences::recentsMaxCount() == 6; } },
        { { "显示", "最近使用", "一整行" },
            [&] { return grid.recentTiles().size() == std::size_t(grid.metrics().columns); },
            [] { return Preferences::recentsMaxCount() == 0; } },
        { { "显示", "最近使用", "显示最近使用" }, [&] { return !grid.isRecentBandShown(); },
            [] { return Preferences::store().boolForKey("vorela.showRecents") == false; } },
        { { "显示", "最近使用", "显示最近使用" }, [&] { return grid.isRecentBandShown(); },
            [] { return Preferences::showRecents(); } },
        { { "显示", "最近使用", "清除最近记录" }, [&] { return grid.recentTiles().empty(); },
            [&] {
                // The comma operator runs flushSaves() before Recents::load() reads the file.
                // Without the flush the load could still find the old list.
                return launcher->arrangement().recents().empty()
                    && (launcher->flushSaves(), Recents::load().empty());
            } },
        { { "显示", "在任务栏中显示" }, [&] { return !launcher->window().showsInTaskbar(); },
            [] { return Preferences::store().boolForKey("vorela.showInDock") == false; } },
        { { "显示", "在任务栏中显示" }, [&] { return launcher->window().showsInTaskbar(); },
            [] { return Preferences::showInDock(); } },
        { { "显示", "打开位置", "主屏幕" }, [] { return true; },
            [] { return Preferences::store().stringForKey("vorela.screenPlacement") == "main"; } },
        { { "显示", "打开位置", "上次打开的屏幕" }, [] { return true; },
            [] { return Preferences::screenPlacement() == Preferences::ScreenPlacement::last; } },
    };
    for (const auto& c : cases) {
        const std::string name = c.path.join(" > ").toStdString();
        choose(c.path);
        EXPECT_TRUE(c.effect()) << name;
        EXPECT_TRUE(c.stored()) << name;
        // The next menu shows the choice made.
        QMenu menu;
        actions->populate(menu);
        QAction* chosen = find(menu, c.path);
        // After their first choice the toggles are rightly unticked, so the tick is required just
        // of checkable items that are one choice out of several. An item such as "清除最近记录" isn't
        // checkable and is passed over.
        const bool toggle = c.path.last() == "显示最近使用" || c.path.last() == "在任务栏中显示";
        if (chosen->isCheckable() && !toggle) {
            EXPECT_TRUE(chosen->isChecked()) << name;
        }
    }
    EXPECT_TRUE(launcher->isShowing());
}

// Settings in memory that count every write, by key.
class CountingDefaults final : public DefaultsStore {
public:
    // Counts calls, not changes: writing the same value twice gives 2, so a redundant save is
    // noticed.
    std::map<std::string, int> writes;
    int total() const
    {
        // Together with the count for one key this rules out stray writes: if the key has 1 and
        // the total is 1, no other key was written.
        int n = 0;
        for (const auto& [key, count] : writes)
            n += count;
        return n;
    }
    // Reads go straight to the inner store and aren't counted.
    std::optional<Value> userValue(const std::string& key) const override { return values.userValue(key); }
    void setUserValue(const std::string& key, const Value& value) override
    {
        ++writes[key];
        values.setUserValue(key, value);
    }

private:
    MemoryDefaultsStore values;
};

// A choice reaches the arrangement once, the settings once, and the window's look at most once.
TEST_F(StatusActionsTest, EachChoiceReachesTheArrangementOnceAndTheSettingsOnce)
{
    // The counting store goes in before make(), so the launcher works on it from the start, and
    // the defaults are registered again for the new store.
    auto settings = std::make_shared<CountingDefaults>();
    Preferences::useStore(settings);
    Preferences::registerDefaults();
    make();
    rescanAndWait();
    showAndWait();
    std::vector<Arrangement::Change> changes;
    // The callback writes into a local vector while the launcher belongs to the fixture, so the
    // handle is kept to unsubscribe before the vector goes away.
    const int handle = launcher->arrangement().subscribe(
        [&](const Arrangement::Change& change) { changes.push_back(change); });

    struct Case {
        QStringList path;
        std::string key;
        Arrangement::Change::Part part;
        int looks; // times the window's appearance is set
    };
    // The first four choices report the `launcher` part and set the window's look once. Density
    // reports the `settings` part and leaves the look alone, hence 0.
    const std::vector<Case> cases = {
        { { "显示", "外观", "深色" }, Preferences::Keys::appearanceMode, Arrangement::Change::launcher, 1 },
        { { "显示", "外观", "浅色" }, Preferences::Keys::appearanceMode, Arrangement::Change::launcher, 1 },
        { { "显示", "在任务栏中显示" }, Preferences::Keys::showInDock, Arrangement::Change::launcher, 1 },
        { { "显示", "打开位置", "主屏幕" }, Preferences::Keys::screenPlacement, Arrangement::Change::launcher,
            1 },
        { { "显示", "宽松" }, Preferences::Keys::gridDensity, Arrangement::Change::settings, 0 },
    };
    for (const auto& c : cases) {
        const std::string name = c.path.join(" > ").toStdString();
        // Cleared for each case, so what setup or an earlier choice produced isn't counted here.
        changes.clear();
        settings->writes.clear();
        // This counter keeps running over the launcher's life, so the difference is what gets
        // compared.
        const int looksBefore = launcher->root().appearanceSettings();
        choose(c.path);
        ASSERT_EQ(changes.size(), 1u) << name;
        // Compares the whole set of parts, so a change that reports a second part as well fails.
        EXPECT_EQ(changes[0].parts, unsigned(c.part)) << name;
        EXPECT_EQ(changes[0].cause, Arrangement::Change::Cause::edit) << name;
        EXPECT_EQ(settings->writes[c.key], 1) << name;
        EXPECT_EQ(settings->total(), 1) << name;
        EXPECT_EQ(launcher->root().appearanceSettings() - looksBefore, c.looks) << name;
    }
    // The loop chose the main screen and switched the taskbar entry off once, and both must still
    // hold at the end.
    EXPECT_EQ(launcher->arrangement().launcherSettings().placement, Preferences::ScreenPlacement::main);
    EXPECT_FALSE(launcher->window().showsInTaskbar());
    launcher->arrangement().unsubscribe(handle);
    Preferences::useStore(std::make_shared<MemoryDefaultsStore>());
}

TEST_F(StatusActionsTest, TheLauncherItemsToggleRescanAndQuit)
{
    make();
    // The same item opens the launcher and, chosen again, closes it.
    choose({ "打开 Veyra（Ctrl+Alt+空格）" });
    EXPECT_TRUE(launcher->isShowing());
    choose({ "打开 Veyra（Ctrl+Alt+空格）" });
    EXPECT_FALSE(launcher->isShowing());
    const auto before = launcher->rescanGeneration();
    choose({ "刷新应用" });
    // The generation rises as soon as a rescan is asked for, but the applied one follows when the
    // result is in. From 1 it reads 2 right after the choice, and the wait ends when the applied
    // one is 2 too.
    EXPECT_EQ(launcher->rescanGeneration(), before + 1);
    VEYRA_WAIT_UNTIL(launcher->appliedGeneration() == before + 1);
    EXPECT_EQ(layoutPaths().size(), installed.size());
    choose({ "帮助", "显示欢迎信息" });
    // `welcomes` and `quits` count the requests, so choosing "退出" leaves the test running.
    EXPECT_EQ(welcomes, 1);
    choose({ "退出" });
    EXPECT_EQ(quits, 1);
}

TEST_F(StatusActionsTest, HiddenAppsComeBackFromTheMenu)
{
    // Hidden before make(), so the first scan already leaves the three apps out of the layout.
    HiddenApps::hide("/apps/Beta.app");
    HiddenApps::hide("/apps/Gamma.app");
    HiddenApps::hide("/apps/Delta.app");
    make();
    rescanAndWait();
    auto paths = layoutPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/apps/Beta.app"), 0);

    choose({ "已隐藏的应用", "Beta" });
    paths = layoutPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/apps/Beta.app"), 1);
    EXPECT_EQ(paths.back(), "/apps/Beta.app") << "back at the end";
    launcher->flushSaves();
    // Three were hidden and one came back, so the file must list two. The flush above makes sure
    // it is up to date.
    EXPECT_EQ(HiddenApps::load().size(), 2u);

    choose({ "已隐藏的应用", "全部显示" });
    launcher->flushSaves();
    EXPECT_TRUE(HiddenApps::load().empty());
    EXPECT_EQ(layoutPaths().size(), installed.size());
    // Nothing left to bring back: the submenu is greyed.
    QMenu menu;
    actions->populate(menu);
    EXPECT_FALSE(find(menu, { "已隐藏的应用" })->isEnabled());
}

TEST_F(StatusActionsTest, AKeptArrangementComesBackFromTheMenuAndTheOneItReplacesIsKept)
{
    make();
    rescanAndWait();
    {
        QMenu menu;
        actions->populate(menu);
        EXPECT_FALSE(find(menu, { "恢复上一次的排列" })->isEnabled()) << "nothing kept yet";
        EXPECT_TRUE(keptItems(menu).isEmpty());
    }
    // Taken before anything is restored; the restore must keep exactly this arrangement.
    const Layout current = launcher->nodes();
    const Layout older { Node::folder("F", "工具", { "/apps/Gamma.app", "/apps/Alpha.app" }),
        Node::app("/apps/Zeta.app"), Node::app("/apps/Beta.app") };
    const Layout newer { Node::folder("G", "游戏", { "/apps/Beta.app", "/apps/Delta.app" }),
        Node::folder("H", "办公", { "/apps/Zeta.app", "/apps/Eta.app" }) };
    // Each keep() puts its layout in the newest place and moves the earlier ones back by one. With
    // `older` kept first, `newer` ends up at previousURL() and `older` at place 1.
    ASSERT_TRUE(Store::keep(Store::fileURL(), older));
    ASSERT_TRUE(Store::keep(Store::fileURL(), newer));
    // Hidden here so that isShowing() further down proves the restore opened the launcher.
    launcher->hide();

    const QString menuPath = "恢复上一次的排列";
    QMenu menu;
    actions->populate(menu);
    const QList<QAction*> items = keptItems(menu);
    ASSERT_EQ(items.size(), 2);
    // Each by when it was kept and what restoring it brings back, fitted to what is installed.
    const auto count = [&](const Layout& kept) {
        // Counts the reconciled layout and not the kept one, as the title speaks of what a restore
        // would show. The part before the comma is the number of folders, the part after it the
        // number of apps.
        const Layout fitted = Catalog::reconcile(kept, launcher->arrangement().installed(), {});
        return std::to_string(std::count_if(
                   fitted.begin(), fitted.end(), [](const Node& n) { return n.asFolder() != nullptr; }))
            + " 个文件夹，" + std::to_string(Catalog::apps(fitted).size()) + " 个应用";
    };
    EXPECT_TRUE(items[0]->text().endsWith(QString::fromStdString(" · " + count(newer))))
        << items[0]->text().toStdString();
    EXPECT_TRUE(items[1]->text().endsWith(QString::fromStdString(" · " + count(older))))
        << items[1]->text().toStdString();
    EXPECT_TRUE(items[0]->text().startsWith("今天 ")) << "kept just now";
    EXPECT_EQ(items[1]->menu(), nullptr);

    // The older one, as a click would choose it.
    choose({ menuPath, items[1]->text() });
    const Layout restored = Catalog::reconcile(older, launcher->arrangement().installed(), {});
    // The nodes of `older` must lead in their own order; whatever reconciling adds comes after
    // them.
    ASSERT_TRUE(std::equal(older.begin(), older.end(), restored.begin()));
    // The restore reaches the grid some time after the choice, so this waits instead of checking
    // at once.
    VEYRA_WAIT_EQ(launcher->grid().nodes(), restored);
    EXPECT_TRUE(launcher->isShowing()) << "the launcher opens on the restored arrangement";
    EXPECT_TRUE(seen.empty());
    launcher->flushSaves();
    EXPECT_EQ(Store::load(), restored);
    // The replaced arrangement is the newest kept one; the others stay.
    EXPECT_EQ(Store::readFile(Store::previousURL()), current);
    // The restore pushed `current` in front, which moved `newer` from the newest place to 1 and
    // `older` from 1 to 2.
    EXPECT_EQ(Store::readFile(Store::keptPath(Store::fileURL(), 1)), newer);
    EXPECT_EQ(Store::readFile(Store::keptPath(Store::fileURL(), 2)), older);

    // The newest undoes the restore; the one now shown is offered greyed.
    {
        QMenu again;
        actions->populate(again);
        const QList<QAction*> now = keptItems(again);
        ASSERT_EQ(now.size(), 3);
        // The list is now `current`, `newer`, `older`. Index 2 is what the launcher shows, so
        // restoring it would change nothing.
        EXPECT_FALSE(now[2]->isEnabled()) << now[2]->text().toStdString();
        // Passes the title and not the action, since choose() finds the item by its path.
        choose({ menuPath, now[0]->text() });
    }
    VEYRA_WAIT_EQ(launcher->grid().nodes(), current);
    launcher->flushSaves();
    // Undoing is itself a restore, so the arrangement it replaced is now the newest kept one.
    EXPECT_EQ(Store::readFile(Store::previousURL()), restored);
}

TEST_F(StatusActionsTest, ADamagedKeptArrangementIsReportedAndChangesNothing)
{
    make();
    rescanAndWait();
    const Layout current = launcher->nodes();
    // JSON cut off in the middle, written straight to the newest place. The entry is still listed,
    // marked as unreadable, and can be chosen.
    testing::writeText(Store::previousURL(), "[{\"folder\":");
    QMenu menu;
    actions->populate(menu);
    const QList<QAction*> items = keptItems(menu);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0]->text().endsWith(" · 无法读取")) << items[0]->text().toStdString();
    choose({ "恢复上一次的排列", items[0]->text() });
    // The alert comes up after the choice has returned, so `seen` has to be waited for.
    VEYRA_WAIT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "无法恢复上一次的排列");
    EXPECT_TRUE(seen[0].informative.contains(QString::fromStdString(Store::previousURL().string())))
        << seen[0].informative.toStdString();
    EXPECT_EQ(launcher->grid().nodes(), current);
    launcher->flushSaves();
    // The damaged file must keep its exact text, so that a failed restore loses nothing.
    EXPECT_EQ(testing::readText(Store::previousURL()), "[{\"folder\":");
}

// The menu stayed open while the kept arrangement it lists went (an import elsewhere rotated it out).
TEST_F(StatusActionsTest, AKeptArrangementGoneSinceTheMenuOpenedIsReportedAndChangesNothing)
{
    make();
    rescanAndWait();
    const Layout current = launcher->nodes();
    ASSERT_TRUE(Store::keep(Store::fileURL(), { Node::app("/apps/Beta.app") }));
    QMenu menu;
    actions->populate(menu);
    const QList<QAction*> items = keptItems(menu);
    ASSERT_EQ(items.size(), 1);
    // Removed before the next keep(), so the Beta layout is gone and not just moved back a place.
    // The Zeta layout then sits under the same path, and going by the path alone would restore the
    // wrong one.
    ASSERT_TRUE(std::filesystem::remove(Store::previousURL()));
    ASSERT_TRUE(Store::keep(Store::fileURL(), { Node::app("/apps/Zeta.app") }));
    // Triggers the action from the menu filled before the swap, which still stands for the Beta
    // layout.
    items[0]->trigger();
    VEYRA_WAIT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "无法恢复上一次的排列");
    EXPECT_TRUE(seen[0].informative.contains("请重新打开菜单")) << seen[0].informative.toStdString();
    EXPECT_EQ(launcher->grid().nodes(), current);
    launcher->flushSaves();
    EXPECT_EQ(Store::load(), current);
}

// A settings file broken while Veyra runs is said once in the hint line, naming where its copy goes.
TEST_F(StatusActionsTest, ASettingsFileBrokenWhileRunningIsToldOnceAndTheSettingsStay)
{
    const auto file = folders.config() / "settings.json";
    // The two values serve as markers: both must survive the file being broken and written again.
    testing::writeText(file, R"({"vorela.didShowWelcome":true,"vorela.gridDensity":"compact"})");
    Preferences::useStore(std::make_shared<JsonDefaultsStore>(file));
    Preferences::registerDefaults();
    make();
    rescanAndWait();
    showAndWait();
    // With a readable file, applying the settings says nothing.
    actions->applySettings();
    EXPECT_TRUE(launcher->root().hint()->text().isEmpty());

    // Cut off after the colon, so it no longer parses. The density must stay compact, from the
    // values already held, and not fall back to a default.
    testing::writeText(file, "{\"vorela.gridDensity\": ");
    actions->applySettings();
    const QString told = QString::fromUtf8(LauncherController::unreadableSettingsKeptHint)
                             .arg(QString::fromStdString(file.string() + ".unreadable"));
    EXPECT_EQ(launcher->root().hint()->text(), told);
    EXPECT_EQ(launcher->arrangement().settings().density, GridDensity::compact);
    // After hiding, the second apply meets the same broken file and must leave the hint line
    // empty.
    launcher->hide();
    actions->applySettings();
    EXPECT_TRUE(launcher->root().hint()->text().isEmpty()) << "told once";

    // A toggle that makes the store write. Afterwards the broken text must be in the ".unreadable"
    // copy, and the new file must hold the earlier settings too, not just the one changed.
    choose({ "显示", "最近使用", "显示最近使用" });
    EXPECT_EQ(testing::readText(file.string() + ".unreadable"), "{\"vorela.gridDensity\": ");
    const std::string written = testing::readText(file);
    EXPECT_NE(written.find("\"vorela.didShowWelcome\":true"), std::string::npos) << written;
    EXPECT_NE(written.find("\"vorela.gridDensity\":\"compact\""), std::string::npos) << written;
    Preferences::useStore(std::make_shared<MemoryDefaultsStore>());
}

TEST_F(StatusActionsTest, StartAtLoginAndItsRefusals)
{
    make();
    choose({ "系统", "开机时启动" });
    EXPECT_TRUE(loginItem.isEnabled());
    EXPECT_TRUE(seen.empty());
    {
        QMenu menu;
        actions->populate(menu);
        EXPECT_TRUE(find(menu, { "系统", "开机时启动" })->isChecked());
    }
    choose({ "系统", "开机时启动" });
    // Switching off removes the autostart entry and doesn't leave a disabled one behind.
    EXPECT_FALSE(std::filesystem::exists(autostart));

    // The desktop's switch is on in our entry; turning it off cannot be written.
    testing::writeText(
        autostart, "[Desktop Entry]\nExec=/opt/veyra/veyra --login\nX-GNOME-Autostart-enabled=true\n");
    // Fails the rename step with EROFS and lets other steps pass by returning 0, so the new
    // content never takes the place of the old entry.
    AtomicFile::setFaultHook([](AtomicFile::Step s) { return s == AtomicFile::Step::rename ? EROFS : 0; });
    answers = { "好" };
    choose({ "系统", "开机时启动" });
    waitForAlerts();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "无法关闭开机启动");
    EXPECT_EQ(seen[0].informative, "也可以在桌面的「自动启动」设置里手动添加 Veyra。");
    EXPECT_EQ(seen[0].buttons, QStringList { "好" });
    // The entry on disk is unchanged, so the login item must still count as on.
    EXPECT_TRUE(loginItem.isEnabled());

    // Switched off by the desktop meanwhile: the toggle reads that first and tries to switch it on.
    AtomicFile::setFaultHook({});
    // Hidden=true makes the entry count as off. The toggle goes by the file and not by what it
    // last knew, so the failure is now about switching on, with a different title.
    testing::writeText(autostart, "[Desktop Entry]\nExec=/opt/veyra/veyra --login\nHidden=true\n");
    AtomicFile::setFaultHook([](AtomicFile::Step s) { return s == AtomicFile::Step::rename ? EROFS : 0; });
    answers.push_back("好");
    choose({ "系统", "开机时启动" });
    waitForAlerts();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, "无法开启开机启动");
    EXPECT_EQ(seen[1].informative, "也可以在桌面的「自动启动」设置里手动添加 Veyra。");
    EXPECT_FALSE(loginItem.isEnabled());
}

TEST_F(StatusActionsTest, StartAtLoginSaysWhatStandsInTheWay)
{
    make();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString informative;
    };
    const QString hint = QString::fromUtf8("\n也可以在桌面的「自动启动」设置里手动添加 Veyra。");
    const std::string other = "[Desktop Entry]\nExec=/usr/bin/other --login\n";
    // The second case deletes the program and nothing puts it back, so it has to stay last.
    const std::vector<Case> cases = {
        { "our name taken", [&] { testing::writeText(autostart, other); },
            QString::fromStdString(autostart.string()) + QString::fromUtf8(" 已被其他程序使用。") + hint },
        { "the program replaced by a package upgrade and gone", [&] { std::filesystem::remove(program); },
            QString::fromStdString(program) + QString::fromUtf8(" 不存在或不能运行。") + hint },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        answers = { "好" };
        c.arrange();
        choose({ "系统", "开机时启动" });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, "无法开启开机启动");
        EXPECT_EQ(seen[0].informative, c.informative);
        EXPECT_FALSE(loginItem.isEnabled());
        // Takes the other program's entry away before the next case. When there is no such file,
        // remove() returns false and nothing fails.
        std::filesystem::remove(autostart);
    }
}

TEST_F(StatusActionsTest, FeedbackAndGroupDialogsCopyTheirText)
{
    make("help@example.org", "123456");
    // Used up in order, one for each of the three dialogs opened below.
    answers = { "复制邮箱", "关闭", "复制群号" };
    choose({ "帮助", "反馈问题" });
    waitForAlerts();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "反馈问题");
    EXPECT_EQ(seen[0].informative, "help@example.org");
    // The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(seen[0].buttons, (QStringList { "复制邮箱", "关闭" }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "help@example.org");

    // A known text on the clipboard shows that closing the dialog leaves it alone; without it the
    // address copied earlier would still be there.
    QGuiApplication::clipboard()->setText("kept");
    choose({ "帮助", "QQ 群" });
    waitForAlerts();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, "QQ 群");
    EXPECT_EQ(seen[1].informative, "群号 123456\n用手机 QQ 扫码，或在 QQ 里搜索这个群号。");
    EXPECT_EQ(seen[1].buttons, (QStringList { "复制群号", "关闭" }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept") << "关闭 copies nothing";
    choose({ "帮助", "QQ 群" });
    waitForAlerts();
    // Copies the bare number, without the words around it in the dialog.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "123456");
}

TEST_F(StatusActionsTest, ABuildWithoutAddressOrGroupShowsNeither)
{
    make();
    QMenu menu;
    actions->populate(menu);
    EXPECT_EQ(find(menu, { "帮助", "反馈问题" }), nullptr);
    EXPECT_EQ(find(menu, { "帮助", "QQ 群" }), nullptr);
    // Shows that the help submenu exists, so the two nulls above mean missing items and not a
    // missing parent.
    EXPECT_NE(find(menu, { "帮助", "显示欢迎信息" }), nullptr);
}

TEST_F(StatusActionsTest, CheckingForUpdatesIsOfferedWithAnUpdater)
{
    make();
    int checks = 0;
    // Set after make() and still honoured, as the item depends on whether this callback is set
    // when the menu is filled.
    actions->checkForUpdates = [&] { ++checks; };
    choose({ "系统", "检查更新" });
    EXPECT_EQ(checks, 1);
    QMenu menu;
    actions->populate(menu);
    EXPECT_TRUE(find(menu, { "系统", "检查更新" })->isEnabled());
}

} // namespace
} // namespace veyra
