#pragma once
// Notices that Veyra's own bundle is gone (moved to the Trash, deleted) so the program can quit at once.
// The watch follows whatever sits at the bundle's path: a rename that leaves the path occupied (an
// update swapping in a new copy, say) fires nothing and watches the new occupant from then on.
//
// Threads: main thread; `onRemoved` runs there, at most once.

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace veyra {

class BundleRemovalWatch : public QObject {
    Q_OBJECT
public:
    BundleRemovalWatch(std::string bundlePath, std::function<void()> onRemoved, QObject* parent = nullptr);
    ~BundleRemovalWatch() override;

    // Starts watching; when the bundle cannot be watched (it does not exist, no inotify) there is no
    // watch and nothing ever fires.
    void start();
    bool isWatching() const { return source != nullptr; }

    // Called once when nothing exists at the bundle's path any more.
    std::function<void()> onRemoved;

private:
    void handleEvents();
    bool watchPath();
    void stop();

    std::unique_ptr<QSocketNotifier> source;
    // The inotify descriptor; -1 when none.
    int fd = -1;
    std::string launchPath;
};

} // namespace veyra
