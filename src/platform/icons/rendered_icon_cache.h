#pragma once
// Icons as they were last rendered at the display's size, kept between runs (the freedesktop
// thumbnail idea): a start reads a few kilobytes per icon instead of decoding a 256-pixel source or
// rasterising an SVG.
//
// An entry is named by what it was rendered from: the source file's path and stamp (device, inode,
// size, modification time in nanoseconds), the pixel edge and the renderer's version. A source that is
// replaced or changed, or another display scale, therefore finds no entry and renders anew; entries
// nobody asks for any more age out. Each file holds its key again and the premultiplied ARGB pixels
// as they are, with their CRC-32: reading one back is a copy and a checksum (deflated pixels took five
// times as long to inflate as they saved in reading). Anything that does not decode exactly (damaged,
// truncated, another version, another key, not a regular file) is ignored and replaced by the next
// render.
//
// Threads: image() from any number of threads at once. Files are written and the folder kept under
// its size cap on a writer thread of the cache's own; a write replaces its target atomically (a
// temporary file in the same folder, then a rename), so a reader never sees half an entry.

#include <QtCore/QString>
#include <QtGui/QImage>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>

class QThreadPool;

namespace veyra {

class RenderedIconCache {
public:
    // Bumped whenever decoding or scaling draws different pixels, or the file layout changes.
    static constexpr quint32 rendererVersion = 2;
    // 256 icons of 256 pixels (scale 2), 1,024 of 128: the first pages and the recents many times over.
    static constexpr std::int64_t defaultCapBytes = 64LL << 20;
    // Entries are refused above this edge (a 1024-pixel icon is 128 points at scale 8).
    static constexpr int maxEdge = 1024;
    // Renders waiting to be written beyond this are not written (their icons still show).
    static constexpr int maxPendingWrites = 512;

    struct Counts {
        int hits = 0; // renders answered from a file
        int misses = 0; // renders that had to decode the source
        int writes = 0; // entries written
    };

    // `writes` false: entries are read, never written nor evicted (a preview beside a running Veyra).
    explicit RenderedIconCache(
        std::filesystem::path folder, std::int64_t capBytes = defaultCapBytes, bool writes = true);
    // Waits for the writes still queued.
    ~RenderedIconCache();
    RenderedIconCache(const RenderedIconCache&) = delete;
    RenderedIconCache& operator=(const RenderedIconCache&) = delete;

    // $XDG_CACHE_HOME/Vorela/icons (see cacheFolder()).
    static std::filesystem::path defaultFolder();
    // Removes what writes killed midway left in `folder`: only files named exactly as the writer names
    // its temporaries, regular and this user's. Call at start, before any cache writes there.
    static void removeStaleTemporaries(const std::filesystem::path& folder);

    // The render of `sourceFile` at `edgePixels`: the cached one when the file's entry is valid, else
    // `decode()`, whose result is queued for writing when it is exactly `edgePixels` square. A source
    // that cannot be stat'ed is decoded and not cached.
    QImage image(const QString& sourceFile, int edgePixels, const std::function<QImage()>& decode);

    // Blocks until every queued write (and the eviction after it) is done.
    void waitForWrites();
    Counts counts() const;
    const std::filesystem::path& folder() const { return root; }
    // The file the entry for `sourceFile` as it is now at `edgePixels` lives in; empty when the source
    // cannot be stat'ed.
    std::filesystem::path entryFile(const QString& sourceFile, int edgePixels) const;

    // The bytes of an entry file for the key, and the image in such bytes (null unless they are
    // exactly an entry for that key and edge). Exposed for tests and diagnostics.
    static QByteArray encode(const QByteArray& key, const QImage& image);
    static QImage decode(const QByteArray& bytes, const QByteArray& key, int edgePixels);

private:
    struct Key {
        QByteArray text; // what the entry was rendered from, written into the file
        std::string name; // the file's name: a digest of the text
    };
    static bool keyFor(const QString& sourceFile, int edgePixels, Key& key);
    QImage read(const Key& key, int edgePixels) const;
    void queueWrite(Key key, QImage image);
    void queueTouch(const std::string& name);
    // Writer thread only.
    void writeEntry(const Key& key, const QImage& image);
    void evictPastCap();

    std::filesystem::path root;
    std::int64_t capBytes;
    bool writes;
    std::unique_ptr<QThreadPool> writer;

    std::atomic<int> hits { 0 };
    std::atomic<int> misses { 0 };
    std::atomic<int> written { 0 };
    std::atomic<int> pending { 0 };

    mutable std::mutex lock;
    std::unordered_set<std::string> writing; // under lock: entries queued for writing
    std::unordered_set<std::string> touched; // under lock: entries found in use this run
    std::int64_t folderBytes = -1; // writer thread: the folder's entries in bytes; -1 until counted
};

} // namespace veyra
