#pragma once
// Application icons by bundle path and folder composites by folder and membership, rendered on a
// dedicated thread pool and handed back on the main thread.
//
// Threads: every member function is called on the main thread, which must run a Qt event loop
// (results arrive as queued calls on the QCoreApplication object, so one must exist). The render
// function runs on the pool; nothing else of the rasterizer is touched there. Results that arrive
// after the rasterizer is destroyed are dropped; a prepare() completion still runs.
//
// Ownership: the caches hold the only long-lived references to the images (QImage is implicitly
// shared, so a returned image stays valid after it is evicted).

#include <QtCore/QObject>
#include <QtGui/QImage>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QThreadPool;

namespace veyra {

class IconRaster : public QObject {
    Q_OBJECT
public:
    // Renders the icon of the file at `path` as a square bitmap of `edgePixels`, or a null image when
    // there is none. Called concurrently from pool threads and, for urgent requests, from the main
    // thread, so it must be thread-safe.
    using RenderFunction = std::function<QImage(const std::string& path, int edgePixels)>;
    // (folder id, composite) pairs.
    using FolderImages = std::vector<std::pair<std::string, QImage>>;
    // Main thread, after a queued application icon arrived: its path, its image and the folder
    // composites that its arrival completed.
    using UpdateCallback
        = std::function<void(const std::string& path, const QImage& image, const FolderImages& folders)>;

    static constexpr double pointSize = 160; // edge of a folder composite, in points
    static constexpr double appIconPoints = 128; // edge of an application icon, in points
    static constexpr int appCap = 400;
    static constexpr int folderCap = 80;
    static constexpr int maxInFlight = 8; // queued renders running at once
    static constexpr int maxPrepareWorkers = 8; // workers of one prepare() call
    static constexpr int maxFolderMembers = 9; // members drawn in, and keying, a composite
    static constexpr double scaleThreshold = 0.05; // smaller scale changes keep the caches

    explicit IconRaster(RenderFunction render, QObject* parent = nullptr);
    // Waits for the renders still running on the pool; their results are dropped.
    ~IconRaster() override;

    UpdateCallback onUpdate;

    // A change of more than scaleThreshold stores the scale, starts a new generation and empties
    // both caches, both queues and the pending folders; a smaller one does nothing.
    void setScale(double scale);
    // Starts a new generation and empties both caches, both queues and the pending folders.
    void clear();
    // Keeps in the icon cache and the queues only the given paths and forgets every composite and
    // pending folder. Keeps the generation.
    void retain(const std::unordered_set<std::string>& paths);

    // Null when the path is not cached.
    QImage cachedAppImage(const std::string& path) const;
    // Renders every listed path that is not cached yet on up to 8 workers, then calls `completion`
    // once on the main thread: before returning when there is nothing to render.
    void prepare(const std::vector<std::string>& paths, std::function<void()> completion);
    // The cached image, or null. Not urgent: queues the path (once) and the image arrives through
    // onUpdate. Urgent: renders on the calling thread and returns the result (null when none).
    QImage requestAppImage(const std::string& path, bool urgent);
    // The composite of the folder's first nine members, drawn once every one of them is cached. Null
    // while some are missing; the folder then waits and is drawn when the last one arrives through
    // the queue, or at the next request. Does not request the missing icons.
    QImage requestFolderImage(const std::string& id, const std::vector<std::string>& paths);

    // The folder id, a line feed, and the first nine member paths joined by line feeds ("f\n" for an
    // empty folder).
    static std::string compositeKey(const std::string& id, const std::vector<std::string>& paths);
    // Pixel edge of an application icon at `scale`, at least 1.
    static int appIconPixels(double scale);

    // Read-only views of the state, for the owner's diagnostics and for tests.
    double currentScale() const { return scale; }
    long long generation() const { return paintGeneration; }
    int runningCount() const { return inFlight; }
    size_t appCount() const { return apps.size(); }
    size_t folderCount() const { return folders.size(); }
    size_t queuedCount() const { return urgent.size() + later.size(); }
    size_t pendingFolderCount() const { return pendingFolders.size(); }
    // Pool threads running a render or a prepare() worker right now.
    int busyThreads() const;
    // Null when no composite is cached under the folder's current key.
    QImage cachedFolderImage(const std::string& id, const std::vector<std::string>& paths) const;

private:
    struct PendingFolder {
        std::string id;
        std::vector<std::string> paths;
        bool operator==(const PendingFolder&) const = default;
    };
    struct LoadGate;

    void remember(const std::string& path, const QImage& image);
    void pump();
    QImage storeFolder(const std::string& id, const std::vector<std::string>& paths);
    void finishQueued(const std::string& path, const QImage& image, long long generation);
    void emptyAll();
    void dequeue(const std::string& path);

    double scale = 2.0;
    std::unordered_map<std::string, QImage> apps;
    std::unordered_map<std::string, QImage> folders;
    std::deque<std::string> urgent;
    std::deque<std::string> later;
    std::vector<PendingFolder> pendingFolders;
    int inFlight = 0;
    long long paintGeneration = 0;
    std::unique_ptr<QThreadPool> paintQueue;

    // Every path in urgent or later, so that a path waits at most once without a linear search.
    std::unordered_set<std::string> queued;
    std::shared_ptr<const RenderFunction> render;
};

} // namespace veyra
