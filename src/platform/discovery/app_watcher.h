#pragma once
// Notices that applications were installed, removed or changed and tells its owner once the burst of
// changes has settled, through `onChange`. It does not rescan by itself.
//
// What it watches (WatchPlan): the three application folders down to the walk's depth, including
// folders made later and roots that do not exist yet, and inside each bundle the folders of the files
// the scan reads there; every `applications/` folder of the desktop's
// data folders (apt, Flatpak's and Snap's exports); the icon theme folders, so an icon that arrives
// after its app can replace the generic one. `onChange` runs the debounce interval after the newest
// event of a burst, and no later than ChangeDebounce's maximum delay after its first, so a file
// rewritten without pause does not hold every rescan back; with nothing changing the watcher makes no
// wake-ups at all.
//
// When inotify's limits stop a folder from being watched, what was added stays watched, a line says
// so once on standard error and `isIncomplete()` turns true: the owner then rescans on every show.
//
// Threads: main thread only (create, start, stop, destroy there; `onChange` is called there).
// Ownership: the owner holds the watcher; the pending call is a timer that holds the watcher weakly,
// so destroying the watcher while a call is pending calls nothing.

#include "core/discovery/change_debounce.h"
#include "core/discovery/watch_plan.h"
#include "platform/discovery/inotify_tree.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace veyra {

class AppWatcher : public QObject {
    Q_OBJECT
public:
    struct Options {
        // What to watch; absent uses WatchPlan::make over the system's roots and XDG variables.
        std::optional<std::vector<WatchRoot>> roots;
        // Quiet seconds after the newest event before `onChange`.
        double debounceSeconds = ChangeDebounce::debounceSeconds;
        // The ".lproj" names a bundle's name is read from; absent uses the user's languages, as the scan.
        std::optional<std::vector<std::string>> bundleLanguages;
        // Replaces inotify_add_watch (tests run into the watch limit with it).
        InotifyTree::AddWatch addWatch;
        // Where the one line about inotify's limits goes; empty writes it to standard error.
        std::function<void(const char* line)> report;
    };

    AppWatcher();
    explicit AppWatcher(Options options);
    // Does the work of stop(); `onChange` is not called afterwards.
    ~AppWatcher() override;

    // Called after changes have settled. Settable at any time; read when the pending call runs, so
    // clearing it while a call is pending means nothing is called.
    std::function<void()> onChange;

    // Stops any running watch, then watches the planned folders. Without inotify (the descriptor
    // cannot be opened) it returns without a watch, and the watcher counts as incomplete.
    void start();
    // Ends the watch and cancels the pending call.
    void stop();

    bool isWatching() const { return stream != nullptr; }
    bool isPending() const { return debounce != nullptr; }
    // Some folder could not be watched because of inotify's limits (or inotify is unavailable).
    bool isIncomplete() const { return incomplete; }
    // Whether icon folders changed in the burst behind the last `onChange` call (icons then need to
    // be drawn again); apps may have changed too.
    bool lastChangeTouchedIcons() const { return lastIcons; }
    // The running watch, for measurements; null when idle.
    const InotifyTree* facility() const { return stream.get(); }

    // The standard plan for this user and environment.
    static std::vector<WatchRoot> standardRoots();

private:
    void eventsArrived(const InotifyTree::Batch& batch);
    void scheduleNotify(double dueAt);
    void debounceCameDue();
    double now() const;

    Options options;
    std::unique_ptr<InotifyTree> stream; // the running watch
    std::unique_ptr<QTimer> debounce; // the pending call
    ChangeDebounce decisions;
    QElapsedTimer clock;
    bool incomplete = false;
    bool reported = false;
    bool pendingIcons = false;
    bool lastIcons = false;
};

} // namespace veyra
