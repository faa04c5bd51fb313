/*
 * Prints monotonic time stamps for launcher milestones, taken from the paint and hide events that
 * an event filter sees. install() puts one PaintWatch on both the root view and the grid's
 * viewport, so both feed the same flags. The first-frame and icons-ready flags stay set once
 * raised, while the shown flag is cleared by a hide and can be reported again.
 */
#include "shell/startup_trace.h"

#include "ui/grid/grid_view.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/root_view.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace veyra {

namespace {
long long monotonicNanoseconds()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Widened before multiplying, so the product is computed in long long: 2 s and 5 ns give
    // 2000000005.
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The launcher is its QObject parent and deletes it, so install() keeps no pointer.
class PaintWatch : public QObject {
public:
    PaintWatch(LauncherController& launcher, bool exitWhenDone)
        : QObject(&launcher)
        , launcher(launcher)
        , exitWhenDone(exitWhenDone)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Needs an earlier "shown", so a hide before the first paint prints nothing and the two
        // reports alternate.
        if (event->type() == QEvent::Hide && watched == &launcher.root() && !exitWhenDone && shownReported) {
            shownReported = false;
            report("hidden");
        }
        if (event->type() == QEvent::Paint && launcher.isShowing()) {
            if (!exitWhenDone && !shownReported) {
                shownReported = true;
                report("shown");
            }
            if (!firstFrame) {
                firstFrame = true;
                report("first-frame");
            }
            GridView& grid = launcher.grid();
            // An empty grid has nothing loading or queued either; requiring tiles keeps it from
            // counting as ready.
            if (!iconsReady && !grid.isLoadingIcons() && grid.rasters().queuedCount() == 0
                && grid.rasters().runningCount() == 0 && !grid.currentTiles().empty()) {
                iconsReady = true;
                report("icons-ready");
                // The zero timer lets this paint finish before the event loop quits.
                if (exitWhenDone)
                    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void report(const char* what)
    {
        std::fprintf(stderr, "%s %lld\n", what, monotonicNanoseconds());
        std::fflush(stderr);
    }

    LauncherController& launcher;
    bool exitWhenDone;
    bool firstFrame = false;
    bool iconsReady = false;
    bool shownReported = false;
};
} // namespace

void StartupTrace::install(LauncherController& launcher)
{
    const char* value = std::getenv(variable);
    if (!value)
        return;
    const bool exitWhenDone = std::strcmp(value, "exit") == 0;
    auto* watch = new PaintWatch(launcher, exitWhenDone);
    launcher.root().installEventFilter(watch);
    launcher.grid().viewport()->installEventFilter(watch);
    if (!exitWhenDone) {
        // The earlier handler is moved into the closure before the member is overwritten, and it
        // runs first, so the stamp includes its work.
        launcher.onRescanApplied = [previous = std::move(launcher.onRescanApplied)] {
            if (previous)
                previous();
            std::fprintf(stderr, "rescanned %lld\n", monotonicNanoseconds());
            std::fflush(stderr);
        };
    }
}

} // namespace veyra
