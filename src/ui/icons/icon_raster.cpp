/*
 * Serves application icons and folder composites from two in-memory maps, filled through the
 * render function given at construction. A missing icon is rendered on the calling thread, through
 * a queue drained by pump(), or in a batch that prepare() spreads over workers. Pool results
 * return as queued calls on the main thread, where the maps, queues and counters change, so these
 * need no lock. Pool jobs carry the generation they started under, and a result from an earlier
 * one is not stored. finishQueued() stores a queued icon, draws the folders it completes, reports
 * both and pumps again.
 */
#include "ui/icons/icon_raster.h"

#include "ui/icons/folder_composite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace veyra {

namespace {

constexpr const char* paintQueueName = "veyra.icons";
// No exception leaves a worker (it would end the program): an icon that throws is an icon not had.
QImage renderSafely(const IconRaster::RenderFunction& render, const std::string& path, int edge)
{
    try {
        return render(path, edge);
    } catch (...) {
        return {};
    }
}

// Room for every queued render and the workers of one prepare() call at the same time.
constexpr int paintQueueThreads = IconRaster::maxInFlight + IconRaster::maxPrepareWorkers;
constexpr double scaleTolerance = 1e-9;

// Results go to the application object rather than to the rasterizer: a call queued on a destroyed
// rasterizer would be dropped, and a prepare() completion must run even then.
template <typename F> void postToMain(F&& f)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(f), Qt::QueuedConnection);
}

// Paths after the ninth are cut off, so a change among them alters neither a folder's key nor its
// pending entry.
std::vector<std::string> firstMembers(const std::vector<std::string>& paths)
{
    const size_t count = std::min(paths.size(), size_t(IconRaster::maxFolderMembers));
    return std::vector<std::string>(paths.begin(), paths.begin() + std::ptrdiff_t(count));
}

} // namespace

// Shared by the workers of one prepare() call. They claim paths one at a time through the cursor,
// so a slow icon holds up one worker and not a fixed share of the list.
struct IconRaster::LoadGate {
    int left = 0; // workers that have not reported; main thread only
    std::mutex lock;
    size_t cursor = 0; // next index of the work list; under lock
};

IconRaster::IconRaster(RenderFunction renderFunction, QObject* parent)
    : QObject(parent)
    , paintQueue(std::make_unique<QThreadPool>())
    , render(std::make_shared<const RenderFunction>(std::move(renderFunction)))
{
    paintQueue->setObjectName(QString::fromLatin1(paintQueueName));
    // Sixteen threads cover a full queue plus one prepare(); with overlapping prepare() calls,
    // further jobs wait inside the pool.
    paintQueue->setMaxThreadCount(paintQueueThreads);
}

IconRaster::~IconRaster()
{
    // The workers hold no pointer into the rasterizer except through a QPointer checked on the main
    // thread, so waiting here only keeps pool threads from outliving the process's objects.
    paintQueue->waitForDone();
}

int IconRaster::busyThreads() const
{
    return paintQueue->activeThreadCount();
}

// Scale 1.5 gives 192 pixels. A zero, negative or NaN scale fails the comparison and gives 1.
int IconRaster::appIconPixels(double scale)
{
    const double rounded = std::round(appIconPoints * scale);
    constexpr double largest = std::numeric_limits<int>::max();
    return rounded >= 1 ? int(std::min(rounded, largest)) : 1;
}

// Member order is part of the key because it decides the cells: "f" with a and b is another
// composite than "f" with b and a.
std::string IconRaster::compositeKey(const std::string& id, const std::vector<std::string>& paths)
{
    std::string key = id + '\n';
    const size_t count = std::min(paths.size(), size_t(maxFolderMembers));
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            key += '\n';
        key += paths[i];
    }
    return key;
}

// inFlight is not reset: renders already on the pool still report back, and each report lowers it
// by one.
void IconRaster::emptyAll()
{
    apps.clear();
    folders.clear();
    urgent.clear();
    later.clear();
    queued.clear();
    pendingFolders.clear();
}

void IconRaster::setScale(double newScale)
{
    // Written as "not greater" so that a NaN scale is ignored rather than stored; the tolerance keeps
    // a change written as 0.05 (2.0 to 1.95 is 0.0500000000000000444 in binary) a small one.
    if (!(std::abs(newScale - scale) > scaleThreshold + scaleTolerance))
        return;
    // The comparison is with the stored scale, so small steps add up: from 2.0, a call with 2.04
    // is ignored, but 2.08 after it takes effect.
    scale = newScale;
    // Renders still running use the old pixel size; the new generation keeps them out of the
    // emptied caches.
    ++paintGeneration;
    emptyAll();
}

// Emptying alone would not do: a render begun before the call could put its outdated icon back
// into the cache.
void IconRaster::clear()
{
    ++paintGeneration;
    emptyAll();
}

void IconRaster::retain(const std::unordered_set<std::string>& paths)
{
    std::erase_if(apps, [&](const auto& entry) { return !paths.count(entry.first); });
    const auto gone = [&](const std::string& path) { return !paths.count(path); };
    // The queue and the set of queued paths are filtered by the same test, so they keep naming the
    // same paths.
    std::erase_if(urgent, gone);
    std::erase_if(later, gone);
    std::erase_if(queued, gone);
    // Composites are keyed by a joined string, so all are dropped instead of searching the keys
    // for removed paths. They are redrawn from cached icons on request.
    folders.clear();
    pendingFolders.clear();
}

QImage IconRaster::cachedAppImage(const std::string& path) const
{
    auto it = apps.find(path);
    return it == apps.end() ? QImage() : it->second;
}

QImage IconRaster::cachedFolderImage(const std::string& id, const std::vector<std::string>& paths) const
{
    auto it = folders.find(compositeKey(id, paths));
    return it == folders.end() ? QImage() : it->second;
}

void IconRaster::remember(const std::string& path, const QImage& image)
{
    // begin() of an unordered map is an arbitrary entry, not the oldest. Replacing a path already
    // held evicts nothing, so the size stays within appCap.
    if (apps.size() >= size_t(appCap) && !apps.count(path))
        apps.erase(apps.begin());
    apps.insert_or_assign(path, image);
}

// Icons loaded this way do not go through onUpdate and do not complete pending folders by
// themselves; the completion is the only signal.
void IconRaster::prepare(const std::vector<std::string>& paths, std::function<void()> completion)
{
    auto work = std::make_shared<std::vector<std::string>>();
    std::unordered_set<std::string> seen;
    for (const auto& path : paths) {
        if (seen.insert(path).second && !apps.count(path))
            work->push_back(path);
    }
    if (work->empty()) {
        if (completion)
            completion();
        return;
    }

    const long long generation = paintGeneration;
    const int edge = appIconPixels(scale);
    // Three missing paths start three workers; twenty start eight, which share the list.
    const int workers = std::min(int(work->size()), maxPrepareWorkers);
    auto gate = std::make_shared<LoadGate>();
    gate->left = workers;
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    const QPointer<IconRaster> self(this);
    const std::shared_ptr<const std::vector<std::string>> list = work;

    for (int w = 0; w < workers; ++w) {
        paintQueue->start([gate, list, done, self, generation, edge, render = render] {
            std::vector<std::pair<std::string, QImage>> results;
            for (;;) {
                size_t index;
                {
                    // The lock covers only the claim, so renders run in parallel. Each worker
                    // stops at its first index past the end, and the cursor therefore finishes
                    // beyond the list size.
                    std::lock_guard<std::mutex> hold(gate->lock);
                    index = gate->cursor++;
                }
                if (index >= list->size())
                    break;
                QImage image = renderSafely(*render, (*list)[index], edge);
                // A path without an image stays uncached and is tried again when it is next asked
                // for.
                if (!image.isNull())
                    results.emplace_back((*list)[index], std::move(image));
            }
            postToMain([gate, done, self, generation, results = std::move(results)] {
                if (self && self->paintGeneration == generation) {
                    for (const auto& [path, image] : results) {
                        // The path may have arrived by another route in the meantime; the image
                        // already cached is kept.
                        if (!self->apps.count(path))
                            self->remember(path, image);
                    }
                }
                // Counted outside the generation check, since a stale or orphaned batch must still
                // reach zero for its completion to run. Each worker's results are stored before
                // its count drops, so the completion sees them all.
                if (--gate->left == 0 && *done)
                    (*done)();
            });
        });
    }
}

void IconRaster::dequeue(const std::string& path)
{
    if (!queued.erase(path))
        return;
    std::erase(urgent, path);
    std::erase(later, path);
}

// An urgent request blocks for the length of the render and does not call onUpdate.
QImage IconRaster::requestAppImage(const std::string& path, bool isUrgent)
{
    if (auto it = apps.find(path); it != apps.end())
        return it->second;
    if (!isUrgent) {
        if (queued.count(path))
            return {};
        later.push_back(path);
        queued.insert(path);
        pump();
        return {};
    }
    // Taking the path off the queue saves a second render. One already running is not stopped;
    // finishQueued() ignores its image once the path is cached.
    dequeue(path);
    QImage image = renderSafely(*render, path, appIconPixels(scale));
    if (image.isNull())
        return {};
    remember(path, image);
    return image;
}

// Runs after each enqueue and each finished render, so a free slot is refilled at once. Of ten
// requests made in a row, eight start and two wait. A slot stays taken until the result is handled
// on the main thread.
void IconRaster::pump()
{
    while (inFlight < maxInFlight) {
        std::deque<std::string>& from = !urgent.empty() ? urgent : later;
        if (from.empty())
            return;
        std::string path = std::move(from.front());
        from.pop_front();
        queued.erase(path);
        ++inFlight;
        const long long generation = paintGeneration;
        const int edge = appIconPixels(scale);
        const QPointer<IconRaster> self(this);
        paintQueue->start([path = std::move(path), self, generation, edge, render = render] {
            QImage image = renderSafely(*render, path, edge);
            // Null images are posted too, because finishQueued() is what frees the slot.
            postToMain([path, image = std::move(image), self, generation] {
                if (self)
                    self->finishQueued(path, image, generation);
            });
        });
    }
}

void IconRaster::finishQueued(const std::string& path, const QImage& image, long long generation)
{
    // Lowered before any check: a failed or stale render must give its slot back, or the queue
    // would stall after eight of them.
    --inFlight;
    if (generation == paintGeneration && !image.isNull() && !apps.count(path)) {
        remember(path, image);
        FolderImages completed;
        std::vector<PendingFolder> waiting;
        for (auto& folder : pendingFolders) {
            const bool ready = std::all_of(folder.paths.begin(), folder.paths.end(),
                [&](const std::string& p) { return apps.count(p); });
            if (!ready) {
                waiting.push_back(std::move(folder));
                continue;
            }
            // A folder whose composite cannot be drawn is neither reported nor kept waiting; the
            // next request tries again.
            QImage composite = storeFolder(folder.id, folder.paths);
            if (!composite.isNull())
                completed.emplace_back(folder.id, std::move(composite));
        }
        // Put back before the callback, which may call requestFolderImage() and add entries to
        // this list.
        pendingFolders = std::move(waiting);
        if (onUpdate) {
            // The callback may reach back into its owner, which may let the rasterizer go.
            const QPointer<IconRaster> self(this);
            onUpdate(path, image, completed);
            if (!self)
                return;
        }
    }
    pump();
}

QImage IconRaster::requestFolderImage(const std::string& id, const std::vector<std::string>& allPaths)
{
    const std::vector<std::string> paths = firstMembers(allPaths);
    if (auto it = folders.find(compositeKey(id, paths)); it != folders.end())
        return it->second;
    const PendingFolder entry { id, paths };
    const bool ready
        = std::all_of(paths.begin(), paths.end(), [&](const std::string& p) { return apps.count(p); });
    if (ready) {
        // A drawn folder must stop waiting, or a later arrival would report it again.
        std::erase(pendingFolders, entry);
        return storeFolder(id, paths);
    }
    // Entries compare by id and members, so repeated requests add one entry, while a changed
    // membership waits separately.
    if (std::find(pendingFolders.begin(), pendingFolders.end(), entry) == pendingFolders.end())
        pendingFolders.push_back(entry);
    return {};
}

// Callers check that every member is cached first; a missing one would be drawn as an empty cell
// and stored that way.
QImage IconRaster::storeFolder(const std::string& id, const std::vector<std::string>& allPaths)
{
    const std::vector<std::string> paths = firstMembers(allPaths);
    const std::string key = compositeKey(id, paths);
    if (auto it = folders.find(key); it != folders.end())
        return it->second;

    std::vector<QImage> members;
    members.reserve(paths.size());
    for (const auto& path : paths)
        members.push_back(cachedAppImage(path));
    QImage image
        = FolderComposite::draw(FolderCompositeGeometry::make(pointSize, scale, int(paths.size())), members);
    if (image.isNull())
        return {};
    if (folders.size() >= size_t(folderCap))
        folders.erase(folders.begin());
    folders.emplace(key, image);
    return image;
}

} // namespace veyra
