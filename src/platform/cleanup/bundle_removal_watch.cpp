#include "platform/cleanup/bundle_removal_watch.h"

#include <QtCore/QSocketNotifier>

#include <array>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veyra {

namespace {
constexpr uint32_t watchedEvents = IN_DELETE_SELF | IN_MOVE_SELF;

bool somethingAt(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}
} // namespace

BundleRemovalWatch::BundleRemovalWatch(
    std::string bundlePath, std::function<void()> onRemoved, QObject* parent)
    : QObject(parent)
    , onRemoved(std::move(onRemoved))
    , launchPath(std::move(bundlePath))
{
}

BundleRemovalWatch::~BundleRemovalWatch()
{
    source.reset();
    if (fd >= 0)
        ::close(fd);
}

void BundleRemovalWatch::start()
{
    if (source || launchPath.empty())
        return;
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    if (!watchPath()) {
        stop();
        return;
    }
    source = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(source.get(), &QSocketNotifier::activated, this, [this] { handleEvents(); });
}

bool BundleRemovalWatch::watchPath()
{
    // Adding the watch again for the inode now at the path replaces nothing when it is the same one.
    return ::inotify_add_watch(fd, launchPath.c_str(), watchedEvents) >= 0;
}

void BundleRemovalWatch::handleEvents()
{
    alignas(inotify_event) std::array<char, 4096> buffer {};
    bool moved = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            if (event->mask & (watchedEvents | IN_IGNORED))
                moved = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (!moved)
        return;
    if (!somethingAt(launchPath)) {
        stop();
        if (onRemoved)
            onRemoved();
        return;
    }
    // The path is occupied again (a swap, a rename back): from now on watch what is there.
    if (!watchPath())
        stop();
}

void BundleRemovalWatch::stop()
{
    // Called from the notifier's own signal too, so the notifier goes once that has returned.
    if (source) {
        source->setEnabled(false);
        source.release()->deleteLater();
    }
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace veyra
