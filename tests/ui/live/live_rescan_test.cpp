// The whole road of an install with nothing faked: a desktop entry written into an applications/
// folder, the watcher's real inotify, the real scan through GIO, the index, and an open launcher's grid.

#include "core/catalog/catalog.h"
#include "core/discovery/app_index.h"
#include "platform/discovery/app_watcher.h"
#include "platform/discovery/system_app_sources.h"
#include "platform/workspace/app_opener.h"
#include "support/inert_services.h"
#include "support/wait.h"
#include "ui/grid/grid_view.h"
#include "ui/launcher/launcher_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace veyra {
namespace {

namespace fs = std::filesystem;

using testing::NoOpener;

// The test program's main() sets VEYRA_LIVE_ROOT before the tests run. Without it getenv() returns
// null, and a path cannot be built from a null pointer.
fs::path applications()
{
    return fs::path(std::getenv("VEYRA_LIVE_ROOT")) / "share/applications";
}

void writeEntry(const std::string& id, const std::string& name)
{
    // The entry is filled under a name without the .desktop suffix and then renamed inside the
    // same folder, so a scan started by the watcher finds a complete entry or none.
    const fs::path temporary = applications() / (id + ".tmp");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // rename.
    std::ofstream(temporary) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=true\n";
    fs::rename(temporary, applications() / (id + ".desktop"));
}

bool contains(const std::vector<std::string>& paths, const std::string& path)
{
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST(LiveRescan, ADesktopEntryWrittenIntoAnApplicationsFolderReachesTheIndexAndAnOpenGrid)
{
    writeEntry("org.example.First", "First");
    auto sources = std::make_shared<SystemAppSources>(SystemAppSources::systemRoots(), true);
    AppIndex index(sources);
    LauncherController::Services services;
    services.opener = std::make_shared<NoOpener>();
    services.renderIcon = [](const std::string&, int edge) {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkCyan);
        return image;
    };
    // The lambda holds its own reference to the sources, so they live as long as the launcher's
    // service does.
    services.collect = [sources] { return AppIndex::collect(sources->ownBundlePath(), *sources); };
    LauncherController::Options options;
    options.fadeIn = options.fadeOut = 0;
    options.pictureDesktop = false;
    LauncherController launcher(std::move(services), options);
    launcher.grid().setIndex(&index);
    const std::string first = (applications() / "org.example.First.desktop").string();
    // The watcher does not exist yet, so the first scan is asked for by hand. Waiting for First
    // fixes the starting order that the comparison further down relies on.
    launcher.rescan(index, true);
    VEYRA_WAIT_UNTIL(contains(Catalog::apps(launcher.nodes()), first));

    AppWatcher::Options watching;
    watching.debounceSeconds = 0.2;
    AppWatcher watcher(watching);
    // Launcher and index are captured by reference. Both are declared before the watcher, so the
    // watcher is destroyed first.
    watcher.onChange = [&] { launcher.rescan(index, true); };
    watcher.start();
    launcher.show();

    writeEntry("org.example.Second", "Second");
    const std::string second = (applications() / "org.example.Second.desktop").string();
    VEYRA_WAIT_UNTIL(contains(index.sortedPaths(), second));
    VEYRA_WAIT_UNTIL(contains(Catalog::apps(launcher.nodes()), second));
    EXPECT_EQ(index.name(second), "Second");
    EXPECT_EQ(Catalog::apps(launcher.nodes()), (std::vector<std::string> { first, second }))
        << "the new app comes at the end";

    fs::remove(applications() / "org.example.First.desktop");
    VEYRA_WAIT_UNTIL(!contains(Catalog::apps(launcher.nodes()), first));
    // No wait here: once the launcher's nodes have lost the app, the index must have lost it too.
    EXPECT_FALSE(contains(index.sortedPaths(), first));
    EXPECT_TRUE(launcher.isShowing());
}

} // namespace
} // namespace veyra
