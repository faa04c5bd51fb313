#include "platform/discovery/app_watcher.h"

#include "platform/bundles/info_plist.h"
#include "platform/discovery/system_app_sources.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace veyra {

namespace {
constexpr const char* limitLine
    = "veyra: not every application folder can be watched (inotify's limits, see "
      "fs.inotify.max_user_watches); apps are looked for again each time the launcher opens";

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

AppWatcher::AppWatcher()
    : AppWatcher(Options {})
{
}

AppWatcher::AppWatcher(Options o)
    : options(std::move(o))
    , decisions(options.debounceSeconds)
{
    clock.start();
}

AppWatcher::~AppWatcher()
{
    onChange = nullptr;
    stop();
}

std::vector<WatchRoot> AppWatcher::standardRoots()
{
    const std::string home = SystemAppSources::homeFolder();
    return WatchPlan::make(DiscoveryRoots::standard(home).walked,
        { home, environment("XDG_DATA_HOME"), environment("XDG_DATA_DIRS") });
}

double AppWatcher::now() const
{
    return double(clock.nsecsElapsed()) / 1e9;
}

void AppWatcher::start()
{
    stop();
    auto tree = std::make_unique<InotifyTree>(options.roots ? *options.roots : standardRoots(),
        options.addWatch, options.bundleLanguages ? *options.bundleLanguages : InfoPlist::userLanguages());
    const bool limited = tree->limitReached();
    // Watches added after start (a folder made later) may run into the limit too.
    tree->onLimit = [this] {
        incomplete = true;
        if (!reported) {
            reported = true;
            options.report ? options.report(limitLine) : void(std::fprintf(stderr, "%s\n", limitLine));
        }
    };
    if (limited || !tree->isOpen())
        tree->onLimit();
    if (!tree->isOpen())
        return;
    tree->onEvents = [this](const InotifyTree::Batch& batch) { eventsArrived(batch); };
    stream = std::move(tree);
}

void AppWatcher::stop()
{
    stream.reset();
    debounce.reset();
    decisions.cancel();
    pendingIcons = false;
}

void AppWatcher::eventsArrived(const InotifyTree::Batch& batch)
{
    pendingIcons = pendingIcons || batch.icons;
    if (const auto due = decisions.eventsArrived(now()))
        scheduleNotify(*due);
}

void AppWatcher::scheduleNotify(double dueAt)
{
    // One pending call at a time, holding the watcher only weakly. A call that waits on for later
    // events keeps its timer: this may run inside that timer's own timeout.
    if (!debounce) {
        debounce = std::make_unique<QTimer>();
        debounce->setSingleShot(true);
        debounce->setTimerType(Qt::PreciseTimer);
        QPointer<AppWatcher> self(this);
        QObject::connect(debounce.get(), &QTimer::timeout, [self] {
            if (self)
                self->debounceCameDue();
        });
    }
    const double delay = std::max(0.0, dueAt - now());
    debounce->start(int(std::ceil(delay * 1000)));
}

void AppWatcher::debounceCameDue()
{
    if (!decisions.cameDue(now())) {
        if (const auto due = decisions.dueTime())
            scheduleNotify(*due);
        return;
    }
    // The timer is the one running this; it goes once control is back in the event loop.
    debounce.release()->deleteLater();
    lastIcons = pendingIcons;
    pendingIcons = false;
    if (onChange)
        onChange();
}

} // namespace veyra
