/*
 * Follows an edit of the settings file to the running launcher: the watch reports a change,
 * applySettings() takes it over, and theme, columns and taskbar state show the result. Each save
 * is awaited through its effect before the next is written, both for files renamed into place and
 * for files written directly.
 */
#include "platform/desktop/settings_watch.h"
#include "shell_fixture.h"
#include "ui/launcher/pass_label.h"
#include "ui/launcher/root_view.h"

#include <cstdio>

namespace veyra {
namespace {

class SettingsFileTest : public testing::ShellFixture { };

TEST_F(SettingsFileTest, AFileEditedByHandReachesTheRunningLauncher)
{
    const auto file = folders.config() / "settings.json";
    testing::writeText(file, R"({"vorela.gridDensity": "spacious"})");
    // Replaces the fixture's in-memory store. It comes before make(), so the launcher is built
    // with the file's values.
    Preferences::useStore(std::make_shared<JsonDefaultsStore>(file));
    Preferences::registerDefaults();
    make();
    rescanAndWait();
    showAndWait();
    SettingsWatch watch(file);
    int changes = 0;
    QObject::connect(&watch, &SettingsWatch::changed, [&] {
        ++changes;
        actions->applySettings();
    });
    const auto text = [&](const std::string& json) {
        // An editor's save: a new file renamed over the old one.
        const auto temp = file.parent_path() / "settings.json.new";
        testing::writeText(temp, json);
        std::filesystem::rename(temp, file);
    };

    text(
        R"({"vorela.appearanceMode": "dark", "vorela.showInDock": false, "vorela.gridDensity": "spacious"})");
    VEYRA_WAIT_UNTIL(launcher->grid().theme().isDark);
    EXPECT_FALSE(launcher->window().showsInTaskbar());

    const long before = launcher->grid().metrics().columns;
    // showInDock is left out this time, so the taskbar entry must return to its default instead of
    // keeping the earlier false.
    text(R"({"vorela.appearanceMode": "light", "vorela.gridDensity": "compact"})");
    VEYRA_WAIT_UNTIL(!launcher->grid().theme().isDark);
    EXPECT_GT(launcher->grid().metrics().columns, before);
    EXPECT_TRUE(launcher->window().showsInTaskbar());

    // Written in place, and then broken: the settings read before stay, the hint line says so, and the
    // file is left as it is.
    testing::writeText(file, R"({"vorela.appearanceMode": "dark"})");
    VEYRA_WAIT_UNTIL(launcher->grid().theme().isDark);
    testing::writeText(file, "{ not json");
    // Broken text changes nothing visible to wait for, so reports are counted: two renames and two
    // direct writes make four.
    VEYRA_WAIT_UNTIL(changes >= 4);
    EXPECT_EQ(Preferences::appearanceMode(), AppearanceMode::dark);
    EXPECT_TRUE(launcher->grid().theme().isDark);
    // section() keeps the hint up to its first '%', the part that does not depend on what is
    // filled in.
    EXPECT_TRUE(launcher->root().hint()->text().startsWith(
        QString::fromUtf8(LauncherController::unreadableSettingsKeptHint).section('%', 0, 0)));
    EXPECT_EQ(testing::readText(file), "{ not json");
    EXPECT_TRUE(launcher->isShowing());
}

} // namespace
} // namespace veyra
