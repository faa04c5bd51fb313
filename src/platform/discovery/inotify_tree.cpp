#include "platform/discovery/inotify_tree.h"

#include "core/discovery/app_paths.h"

#include <QtCore/QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veyra {

namespace {
// Completed writes rather than every write: a file being written reports once, when it is closed.
constexpr std::uint32_t treeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK | IN_MASK_ADD;
// A folder watched only for a missing child to appear.
constexpr std::uint32_t awaitMask = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_MASK_ADD;
// Room for many events per read; a name is at most NAME_MAX bytes.
constexpr std::size_t readBufferSize = 64 * 1024;

bool isHidden(const char* name)
{
    return name[0] == '.';
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The first component of `path` below `ancestor` ("/a/b/c" below "/a" is "b").
std::string childToward(const std::string& ancestor, const std::string& path)
{
    const std::size_t start = ancestor == "/" ? 1 : ancestor.size() + 1;
    if (path.size() <= start)
        return {};
    const auto end = path.find('/', start);
    return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string join(const std::string& folder, const char* name)
{
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

bool isDirectory(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Listing {
    std::vector<std::string> folders;
    std::vector<std::string> bundles;
};

// The subfolders a tree goes on into: real folders (links are not followed, as in the walk), not
// hidden, and not bundles, which the walk never enters either. Under a bundle root the bundles too:
// whatever the walk takes for one (a folder, a link or a file named ".app").
Listing listFolder(const std::string& folder, WatchRoot::Kind kind)
{
    Listing found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        if (isHidden(entry->d_name))
            continue;
        const std::string path = join(folder, entry->d_name);
        if (kind == WatchRoot::Kind::bundles && AppPaths::hasAppExtension(entry->d_name)) {
            found.bundles.push_back(path);
            continue;
        }
        bool folderEntry = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st { };
            folderEntry = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (folderEntry)
            found.folders.push_back(path);
    }
    ::closedir(dir);
    return found;
}
} // namespace

InotifyTree::InotifyTree(std::vector<WatchRoot> r, AddWatch a, std::vector<std::string> l)
    : roots(std::move(r))
    , addWatch(std::move(a))
    , languages(std::move(l))
{
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        // The per-user count of inotify instances is a limit too.
        if (errno == EMFILE || errno == ENFILE || errno == ENOMEM)
            noteLimit();
        return;
    }
    // Bundles found on the way add roots of their own, watched as they are added.
    const std::size_t given = roots.size();
    for (std::size_t i = 0; i < given; ++i)
        addRoot(i);
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

InotifyTree::~InotifyTree()
{
    delete notifier;
    if (fd >= 0)
        ::close(fd);
}

std::vector<std::string> InotifyTree::watchedFolders() const
{
    std::vector<std::string> folders;
    for (const auto& [wd, watch] : watches)
        if (watch.levels > 0)
            folders.push_back(watch.path);
    std::sort(folders.begin(), folders.end());
    return folders;
}

void InotifyTree::noteLimit()
{
    if (hitLimit)
        return;
    hitLimit = true;
    if (onLimit)
        onLimit();
}

int InotifyTree::add(const std::string& path, std::uint32_t mask)
{
    const int wd = addWatch ? addWatch(fd, path.c_str(), mask) : ::inotify_add_watch(fd, path.c_str(), mask);
    if (wd < 0 && (errno == ENOSPC || errno == ENOMEM))
        noteLimit();
    return wd;
}

void InotifyTree::addRoot(std::size_t index)
{
    // A copy: adding the tree may find bundles, whose folders grow the list.
    const WatchRoot root = roots[index];
    if (isDirectory(root.path)) {
        addTree(root.path, root.levels, root.kind, index, true);
        return;
    }
    // Missing (or not a folder yet): wait in the nearest existing ancestor for the next folder down.
    std::string ancestor = parentOf(root.path);
    while (ancestor != "/" && !isDirectory(ancestor))
        ancestor = parentOf(ancestor);
    const int wd = add(ancestor, awaitMask);
    if (wd < 0)
        return;
    Watch& watch = watches[wd];
    watch.path = ancestor;
    if (std::find(watch.awaited.begin(), watch.awaited.end(), index) == watch.awaited.end())
        watch.awaited.push_back(index);
    // The folder may have appeared between the test and the watch; its creation event is then lost.
    if (isDirectory(join(ancestor, childToward(ancestor, root.path).c_str()))) {
        std::erase(watch.awaited, index);
        addRoot(index);
    }
}

void InotifyTree::addTree(
    const std::string& path, int levels, WatchRoot::Kind kind, std::size_t root, bool top)
{
    if (levels < 1)
        return;
    // The root itself may be a link to a folder, as the walk follows it; folders below are not.
    const int wd = add(path, treeMask | (top ? 0 : IN_DONT_FOLLOW));
    if (wd < 0)
        return;
    Watch& watch = watches[wd];
    const bool deeper = levels > watch.levels;
    watch.path = path;
    watch.kind = kind;
    watch.levels = std::max(watch.levels, levels);
    if (top && std::find(watch.rootsHere.begin(), watch.rootsHere.end(), root) == watch.rootsHere.end())
        watch.rootsHere.push_back(root);
    // A folder already watched this deep has its subfolders watched, unless events were dropped.
    if (!deeper && !resyncing)
        return;
    if (levels < 2 && kind != WatchRoot::Kind::bundles)
        return;
    const Listing listing = listFolder(path, kind);
    if (levels >= 2)
        for (const auto& child : listing.folders)
            addTree(child, levels - 1, kind, root, false);
    for (const auto& bundle : listing.bundles)
        addBundle(bundle);
}

void InotifyTree::addBundle(const std::string& bundlePath)
{
    auto addInside = [this](std::string path) {
        const auto [it, isNew] = insideBundles.try_emplace(path, roots.size());
        if (isNew)
            roots.push_back({ std::move(path), 1, WatchRoot::Kind::bundleContents });
        addRoot(it->second);
    };
    const std::string contents = bundlePath + "/Contents";
    addInside(contents);
    addInside(contents + "/Resources");
    for (const auto& language : languages)
        addInside(contents + "/Resources/" + language + ".lproj");
}

void InotifyTree::forgetInside(const std::string& bundlePath)
{
    // A watch follows its folder when the bundle is moved away; out there it no longer counts. Ending
    // it brings the IN_IGNORED that has its root waited for where the bundle was.
    const std::string prefix = bundlePath + "/";
    for (const auto& [wd, watch] : watches)
        if (watch.kind == WatchRoot::Kind::bundleContents && watch.path.starts_with(prefix))
            ::inotify_rm_watch(fd, wd);
}

void InotifyTree::readEvents()
{
    ++readCount;
    Batch batch;
    bool changed = false;
    auto mark = [&](WatchRoot::Kind kind) {
        changed = true;
        if (kind == WatchRoot::Kind::bundleContents)
            batch.apps = batch.icons = true;
        else
            (kind == WatchRoot::Kind::icons ? batch.icons : batch.apps) = true;
    };
    alignas(inotify_event) char buffer[readBufferSize];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0) {
            if (length < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::uint32_t mask = event->mask;
            if (mask & IN_Q_OVERFLOW) {
                // Events were dropped, folders made meanwhile among them: look at everything again.
                changed = batch.apps = batch.icons = true;
                resyncing = true;
                const std::size_t known = roots.size();
                for (std::size_t i = 0; i < known; ++i)
                    addRoot(i);
                resyncing = false;
                continue;
            }
            const auto found = watches.find(event->wd);
            if (found == watches.end())
                continue;
            if (mask & IN_IGNORED) {
                // The folder is gone (or was moved away): a root is waited for again.
                const Watch gone = found->second;
                watches.erase(found);
                if (gone.levels > 0)
                    mark(gone.kind);
                for (std::size_t root : gone.rootsHere)
                    addRoot(root);
                for (std::size_t root : gone.awaited)
                    addRoot(root);
                continue;
            }
            if (mask & IN_MOVE_SELF) {
                // The watch would follow the folder to its new place; there it no longer counts.
                ::inotify_rm_watch(fd, event->wd);
                continue;
            }
            if (event->len == 0)
                continue;
            Watch& watch = found->second;
            const bool appeared = mask & (IN_CREATE | IN_MOVED_TO);
            // A root may lie below a hidden folder made later ("~/.local" of a new account, "~/.icons"):
            // what is awaited counts whatever its name; nothing else hidden does.
            if (appeared && !watch.awaited.empty()) {
                const std::string folder = watch.path;
                std::vector<std::size_t> ready;
                for (std::size_t root : watch.awaited)
                    if (childToward(folder, roots[root].path) == event->name)
                        ready.push_back(root);
                for (std::size_t root : ready) {
                    std::erase(watches[event->wd].awaited, root);
                    mark(roots[root].kind);
                    addRoot(root);
                }
            }
            const auto again = watches.find(event->wd); // addRoot may have rehashed the map
            if (again == watches.end() || again->second.levels < 1 || isHidden(event->name))
                continue;
            const Watch& tree = again->second;
            mark(tree.kind);
            const bool bundle
                = tree.kind == WatchRoot::Kind::bundles && AppPaths::hasAppExtension(event->name);
            if (bundle && appeared) {
                addBundle(join(tree.path, event->name));
            } else if (bundle && (mask & IN_MOVED_FROM)) {
                forgetInside(join(tree.path, event->name));
            } else if (appeared && (mask & IN_ISDIR) && tree.levels >= 2) {
                const std::string path = join(tree.path, event->name);
                const int levels = tree.levels - 1;
                const auto kind = tree.kind;
                addTree(path, levels, kind, 0, false);
            }
        }
    }
    if (changed && onEvents)
        onEvents(batch);
}

} // namespace veyra
