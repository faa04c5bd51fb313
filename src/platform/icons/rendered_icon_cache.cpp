#include "platform/icons/rendered_icon_cache.h"

#include "core/state/data_folder.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace veyra {

namespace fs = std::filesystem;

namespace {

const QByteArray magic("VEYRAICN", 8);
constexpr const char* entrySuffix = ".icon";
constexpr const char* temporaryPrefix = ".tmp-";
// An entry's name is the SHA-1 of its key in hex; mkostemp's part of a temporary's name is six long.
constexpr std::size_t digestHexLength = 40;
constexpr std::size_t temporaryRandomLength = 6;
constexpr qsizetype headerBytes = 8 + 4 * 4; // magic, version, edge, key length, checksum
constexpr qsizetype checksumAt = 20; // CRC-32 of the pixels
constexpr qsizetype maxKeyBytes = 16 * 1024;
// Eviction brings the folder down to this share of the cap, so it does not run at every write.
constexpr std::int64_t evictToPercent = 80;

void appendBigEndian32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 bigEndian32(const QByteArray& in, qsizetype at)
{
    return qFromBigEndian<quint32>(in.constData() + at);
}

qsizetype pixelBytes(int edge)
{
    return qsizetype(edge) * edge * 4;
}

// The whole file at `path` when it is a regular file of at most `limit` bytes; opened without
// following a final link and without blocking, so a FIFO or device in its place is neither read nor
// waited on.
std::optional<QByteArray> readRegularFile(const fs::path& path, qsizetype limit)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    std::optional<QByteArray> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= limit) {
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got == bytes.size())
            result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool isEntryName(const std::string& name)
{
    return name.size() > std::strlen(entrySuffix) && name.ends_with(entrySuffix) && name[0] != '.';
}

bool allOf(std::string_view text, int (*test)(int))
{
    return std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

// Exactly what writeEntry's pattern makes: the prefix, an entry's name (a SHA-1 in lower-case hex and
// the suffix), a dot and mkostemp's six letters or digits. Nothing else in the folder is taken for one.
bool isTemporaryName(std::string_view name)
{
    const std::size_t prefix = std::strlen(temporaryPrefix), suffix = std::strlen(entrySuffix);
    if (name.size() != prefix + digestHexLength + suffix + 1 + temporaryRandomLength
        || !name.starts_with(temporaryPrefix))
        return false;
    const std::string_view digest = name.substr(prefix, digestHexLength);
    const std::string_view rest = name.substr(prefix + digestHexLength);
    return allOf(digest, [](int c) { return int(std::isdigit(c) || (c >= 'a' && c <= 'f')); })
        && rest.substr(0, suffix) == entrySuffix && rest[suffix] == '.'
        && allOf(rest.substr(suffix + 1), [](int c) { return std::isalnum(c); });
}

// Whether `path` is a temporary of this cache's writer: by its name, a regular file, and this user's.
bool isOwnTemporary(const fs::path& path, const struct stat& st)
{
    return isTemporaryName(path.filename().string()) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

RenderedIconCache::RenderedIconCache(fs::path folder, std::int64_t cap, bool writesEntries)
    : root(std::move(folder))
    , capBytes(cap)
    , writes(writesEntries)
    , writer(std::make_unique<QThreadPool>())
{
    writer->setObjectName(QStringLiteral("veyra.icon-cache"));
    // One writer: entries and the folder's byte count are only touched there.
    writer->setMaxThreadCount(1);
}

RenderedIconCache::~RenderedIconCache()
{
    writer->waitForDone();
}

fs::path RenderedIconCache::defaultFolder()
{
    return cacheFolder() / "icons";
}

bool RenderedIconCache::keyFor(const QString& sourceFile, int edgePixels, Key& key)
{
    if (edgePixels < 1 || edgePixels > maxEdge)
        return false;
    const QByteArray encoded = QFile::encodeName(sourceFile);
    struct stat st { };
    if (::stat(encoded.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const long long modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    key.text = "veyra-icon " + QByteArray::number(rendererVersion) + '\n' + encoded + '\n'
        + QByteArray::number(static_cast<qulonglong>(st.st_dev)) + ' '
        + QByteArray::number(static_cast<qulonglong>(st.st_ino)) + ' '
        + QByteArray::number(static_cast<qlonglong>(st.st_size)) + ' ' + QByteArray::number(modified) + '\n'
        + QByteArray::number(edgePixels);
    if (key.text.size() > maxKeyBytes)
        return false;
    key.name
        = QCryptographicHash::hash(key.text, QCryptographicHash::Sha1).toHex().toStdString() + entrySuffix;
    return true;
}

fs::path RenderedIconCache::entryFile(const QString& sourceFile, int edgePixels) const
{
    Key key;
    return keyFor(sourceFile, edgePixels, key) ? root / key.name : fs::path();
}

QByteArray RenderedIconCache::encode(const QByteArray& key, const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int edge = pixels.width();
    if (pixels.isNull() || pixels.height() != edge || edge > maxEdge || key.size() > maxKeyBytes)
        return {};
    QByteArray out = magic;
    out.reserve(headerBytes + key.size() + pixelBytes(edge));
    appendBigEndian32(out, rendererVersion);
    appendBigEndian32(out, quint32(edge));
    appendBigEndian32(out, quint32(key.size()));
    appendBigEndian32(out, 0); // the checksum, below
    out += key;
    const qsizetype data = out.size();
    // Rows packed tightly (an ARGB32 row is never padded, but say so rather than assume it).
    for (int y = 0; y < edge; ++y)
        out.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), qsizetype(edge) * 4);
    const auto sum
        = quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + data), uInt(out.size() - data)));
    qToBigEndian(sum, out.data() + checksumAt);
    return out;
}

QImage RenderedIconCache::decode(const QByteArray& bytes, const QByteArray& key, int edgePixels)
{
    if (edgePixels < 1 || edgePixels > maxEdge || bytes.size() < headerBytes || !bytes.startsWith(magic))
        return {};
    const quint32 version = bigEndian32(bytes, 8);
    const quint32 edge = bigEndian32(bytes, 12);
    const quint32 keyLength = bigEndian32(bytes, 16);
    const quint32 sum = bigEndian32(bytes, checksumAt);
    // Every length is checked against what is there before anything is allocated by it.
    if (version != rendererVersion || edge != quint32(edgePixels) || keyLength != quint32(key.size())
        || quint64(bytes.size()) != quint64(headerBytes) + keyLength + quint64(pixelBytes(edgePixels))
        || std::memcmp(bytes.constData() + headerBytes, key.constData(), size_t(key.size())) != 0)
        return {};
    const auto* pixels = reinterpret_cast<const Bytef*>(bytes.constData() + headerBytes + keyLength);
    if (quint32(crc32(0, pixels, uInt(pixelBytes(edgePixels)))) != sum)
        return {};
    QImage image(edgePixels, edgePixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.bytesPerLine() != qsizetype(edgePixels) * 4)
        return {};
    std::memcpy(image.bits(), pixels, size_t(pixelBytes(edgePixels)));
    return image;
}

QImage RenderedIconCache::read(const Key& key, int edgePixels) const
{
    const auto bytes
        = readRegularFile(root / key.name, headerBytes + key.text.size() + pixelBytes(edgePixels));
    return bytes ? decode(*bytes, key.text, edgePixels) : QImage();
}

QImage RenderedIconCache::image(
    const QString& sourceFile, int edgePixels, const std::function<QImage()>& decodeSource)
{
    // The stamp is taken before the source is decoded: a source changing meanwhile is cached under
    // its old stamp, which the next look finds no longer matching.
    Key key;
    if (!keyFor(sourceFile, edgePixels, key))
        return decodeSource ? decodeSource() : QImage();
    if (QImage cached = read(key, edgePixels); !cached.isNull()) {
        ++hits;
        try {
            queueTouch(key.name);
        } catch (...) {
            // Out of memory for the queue: the entry only ages sooner.
        }
        return cached;
    }
    ++misses;
    QImage rendered = decodeSource ? decodeSource() : QImage();
    if (!rendered.isNull() && rendered.width() == edgePixels && rendered.height() == edgePixels) {
        try {
            queueWrite(std::move(key), rendered);
        } catch (...) {
            // Out of memory for the queue: the icon drawn is still had, only not kept.
        }
    }
    return rendered;
}

void RenderedIconCache::queueWrite(Key key, QImage image)
{
    if (!writes)
        return;
    if (pending.fetch_add(1) >= maxPendingWrites) {
        --pending;
        return;
    }
    {
        std::lock_guard hold(lock);
        // Another worker rendered the same entry and its write is still queued.
        if (!writing.insert(key.name).second) {
            --pending;
            return;
        }
    }
    const std::string name = key.name;
    try {
        writer->start([this, key = std::move(key), image = std::move(image)] {
            try {
                writeEntry(key, image);
                evictPastCap();
            } catch (...) {
                // A cache that cannot be written is a cache missed next time, nothing more.
            }
            {
                std::lock_guard hold(lock);
                writing.erase(key.name);
                touched.insert(key.name);
            }
            --pending;
        });
    } catch (...) {
        // The job could not be queued: nothing waits under its name.
        {
            std::lock_guard hold(lock);
            writing.erase(name);
        }
        --pending;
    }
}

void RenderedIconCache::queueTouch(const std::string& name)
{
    if (!writes)
        return;
    {
        std::lock_guard hold(lock);
        if (!touched.insert(name).second)
            return;
    }
    // The modification time orders entries for eviction: one in use is made the newest.
    writer->start(
        [path = root / name] { ::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW); });
}

void RenderedIconCache::writeEntry(const Key& key, const QImage& image)
{
    const QByteArray bytes = encode(key.text, image);
    if (bytes.isEmpty())
        return;
    std::error_code ec;
    fs::create_directories(root, ec);
    std::string pattern = (root / (std::string(temporaryPrefix) + key.name + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    const bool ok = writeAll(fd, bytes);
    // No fsync: after a crash a torn entry fails its checks and is rendered again.
    if (::close(fd) != 0 || !ok || ::rename(pattern.c_str(), (root / key.name).c_str()) != 0) {
        ::unlink(pattern.c_str());
        return;
    }
    ++written;
    if (folderBytes >= 0)
        folderBytes += bytes.size();
}

void RenderedIconCache::evictPastCap()
{
    if (folderBytes >= 0 && folderBytes <= capBytes)
        return;
    struct Entry {
        fs::path path;
        std::int64_t bytes;
        long long modified;
    };
    std::vector<Entry> entries;
    std::int64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        struct stat st { };
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Temporaries of writes that never finished (this writer is the only one, and idle now).
        if (isOwnTemporary(it->path(), st)) {
            ::unlink(it->path().c_str());
            continue;
        }
        if (!isEntryName(name))
            continue;
        const long long modified
            = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        entries.push_back({ it->path(), std::int64_t(st.st_size), modified });
        total += std::int64_t(st.st_size);
    }
    if (total > capBytes) {
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
        });
        const std::int64_t target = capBytes * evictToPercent / 100;
        for (const Entry& entry : entries) {
            if (total <= target)
                break;
            if (::unlink(entry.path.c_str()) == 0)
                total -= entry.bytes;
        }
    }
    folderBytes = total;
}

void RenderedIconCache::removeStaleTemporaries(const fs::path& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st { };
        if (::lstat(it->path().c_str(), &st) == 0 && isOwnTemporary(it->path(), st))
            ::unlink(it->path().c_str());
    }
}

void RenderedIconCache::waitForWrites()
{
    writer->waitForDone();
}

RenderedIconCache::Counts RenderedIconCache::counts() const
{
    return { hits.load(), misses.load(), written.load() };
}

} // namespace veyra
