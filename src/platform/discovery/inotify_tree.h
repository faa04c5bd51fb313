#pragma once
// The file-change facility under the install watcher: inotify watches on every folder of the watched
// roots down to each root's levels, including folders that appear later. A root that does not exist
// yet is waited for: its nearest existing ancestor is watched for the next missing folder's creation,
// at any depth, so "~/Applications" or "~/.local/share/applications" made after start is picked up. A
// missing or unreadable root never stops the others.
//
// Inside each bundle found under a bundle root the folders whose files the scan reads are watched:
// "Contents" (Info.plist), "Contents/Resources" (the icon) and the ".lproj" folders there of the
// languages given (the strings of the name), each waited for when missing. Folders, not files, and
// nothing else inside a bundle, so a bundle costs two or three watches.
//
// Threads: create, use and destroy on one thread with an event loop; events are read when the kernel
// wakes the descriptor (no polling) and reported on that thread. Hidden names (a leading dot) are
// neither watched nor reported, as the walk skips them.

#include "core/discovery/watch_plan.h"

#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace veyra {

class InotifyTree : public QObject {
    Q_OBJECT
public:
    // inotify_add_watch; replaceable so tests can run into the per-user watch limit.
    using AddWatch = std::function<int(int fd, const char* path, std::uint32_t mask)>;

    // What one read of the descriptor saw.
    struct Batch {
        bool apps = false; // something changed under a bundle root or an applications/ folder
        bool icons = false; // something changed under an icon folder
    };

    // Opens the descriptor and adds the watches. `addWatch` empty uses inotify_add_watch.
    // `bundleLanguages`: the ".lproj" names the scan reads a bundle's name from, best first.
    explicit InotifyTree(
        std::vector<WatchRoot> roots, AddWatch addWatch = {}, std::vector<std::string> bundleLanguages = {});
    ~InotifyTree() override;

    // Whether the descriptor could be opened; without it nothing is watched.
    bool isOpen() const { return fd >= 0; }
    // Whether some folder could not be watched because a limit of inotify was reached (the per-user
    // watch count, kernel memory). What was added stays watched.
    bool limitReached() const { return hitLimit; }
    std::size_t watchCount() const { return watches.size(); }
    // The folders watched for changes (not those watched only for a missing child), sorted.
    std::vector<std::string> watchedFolders() const;
    // How often the descriptor was read, for measurements.
    long long reads() const { return readCount; }

    // Called after each read that saw a change; empty is not called.
    std::function<void(const Batch&)> onEvents;
    // Called once, the first time a watch cannot be added for a limit.
    std::function<void()> onLimit;

private:
    struct Watch {
        std::string path;
        int levels = 0; // levels watched from here down; 0 when the folder is only watched for a child
        WatchRoot::Kind kind = WatchRoot::Kind::bundles;
        std::vector<std::size_t> awaited; // roots whose next missing folder is a child of this one
        std::vector<std::size_t> rootsHere; // roots whose top folder this is
    };

    void addRoot(std::size_t index);
    void addBundle(const std::string& bundlePath);
    void forgetInside(const std::string& bundlePath);
    void addTree(const std::string& path, int levels, WatchRoot::Kind kind, std::size_t root, bool top);
    int add(const std::string& path, std::uint32_t mask);
    void readEvents();
    void noteLimit();

    std::vector<WatchRoot> roots; // those given, then the folders inside bundles as they are found
    std::unordered_map<std::string, std::size_t> insideBundles; // such a folder's path to its root
    AddWatch addWatch;
    std::vector<std::string> languages;
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    std::unordered_map<int, Watch> watches;
    bool hitLimit = false;
    bool resyncing = false; // every folder is looked at again, also those already watched
    long long readCount = 0;
};

} // namespace veyra
