/*
 * Checks the on-disk cache of rendered icons: when an entry is read, when it is refused and
 * written again, and when it is removed. Most tests render a desktop entry through a
 * FileIconSource over the shared cache, wait for its writes, then look at the colour, the hit,
 * miss and write counts and the files in the cache folder. Entries are damaged, aged or replaced
 * between renders to see what the next one does. The last test drives the entry format directly,
 * without a folder.
 */
#include "icon_fixtures.h"
#include "platform/icons/file_icon_source.h"
#include "platform/icons/icon_theme.h"
#include "platform/icons/rendered_icon_cache.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace veyra {
namespace {

namespace fs = std::filesystem;
using test::centre;
using test::pngBytes;
using test::writeFile;

// The size rendered unless a test asks for another; it is also the edge stored in those entries.
constexpr int edge = 64;

// Returns an empty string for a file that cannot be opened, so a comparison with good bytes then
// fails.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// Overwrites the file in place and drops what was there, so a shorter damaged entry has no old
// tail.
void writeAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> entryNames(const fs::path& folder)
{
    std::vector<std::string> names;
    // With an error code a missing folder gives an empty list instead of an exception. The names
    // come in directory order, unsorted.
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec))
        names.push_back(item.path().filename().string());
    return names;
}

// The entry's bytes with the byte at `at` changed (an entry file is 24 header bytes, its key, then the
// pixels).
std::string xorByte(std::string bytes, std::size_t at, int mask)
{
    // An offset past the end leaves the bytes as they were.
    if (at < bytes.size())
        bytes[at] = char(bytes[at] ^ mask);
    return bytes;
}

// Sets a file's modification time to `secondsAgo` before now (an entry last used then).
void age(const fs::path& path, int secondsAgo)
{
    // utimensat takes the access time first and the modification time second.
    timespec times[2] {};
    clock_gettime(CLOCK_REALTIME, &times[1]);
    times[1].tv_sec -= secondsAgo;
    times[0] = times[1];
    // ASSERT returns from this helper alone; the calling test goes on after a failure.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Desktop entries naming PNG icons by absolute path, rendered through a FileIconSource over a cache in
// its own folder. Each render uses a fresh source, as a new start does.
class RenderedIconCacheTest : public ::testing::Test {
protected:
    // These three are initialised in order of declaration: the folder path needs dir, and the
    // cache needs the folder path.
    QTemporaryDir dir;
    // The folder is not created here, so tests that plant something in it create it first.
    fs::path cacheFolder = fs::path(dir.path().toStdString()) / "cache/icons";
    // Tests can put a second cache over the same folder here, as a new run would, with its counts
    // starting from zero.
    std::shared_ptr<RenderedIconCache> cache = std::make_shared<RenderedIconCache>(cacheFolder);

    QString iconFile(const QString& app) const { return dir.filePath("icons/" + app + ".png"); }
    QString entryFile(const QString& app) const { return dir.filePath("apps/" + app + ".desktop"); }

    // An app whose entry names its own PNG icon of one colour.
    void addApp(const QString& app, QColor colour)
    {
        // A flat colour stays exact when 16 pixels are scaled up to 64, so the tests can compare
        // for equality.
        ASSERT_TRUE(writeFile(iconFile(app), pngBytes(colour, 16, 16)));
        ASSERT_TRUE(writeFile(entryFile(app),
            "[Desktop Entry]\nType=Application\nName=A\nIcon=" + iconFile(app).toUtf8() + "\n"));
    }
    QImage render(const QString& app, int pixels = edge)
    {
        FileIconSource source(IconTheme(QStringLiteral("hicolor"), {}), {}, cache);
        const QImage image = source.render(entryFile(app), pixels);
        // Without this wait the write count and the entry file could still be missing when the
        // test looks at them.
        cache->waitForWrites();
        return image;
    }
    // The name depends on the icon file's present state as well as its path and size, so after a
    // change to the icon this gives another path. Keep the old result if it is still needed.
    fs::path entryOf(const QString& app, int pixels = edge) const
    {
        return cache->entryFile(iconFile(app), pixels);
    }
};

TEST_F(RenderedIconCacheTest, ASecondRenderReadsTheEntryInsteadOfTheSource)
{
    addApp("app", Qt::red);
    EXPECT_EQ(centre(render("app")), QColor(Qt::red));
    EXPECT_EQ(cache->counts().misses, 1);
    EXPECT_EQ(cache->counts().writes, 1);
    ASSERT_TRUE(fs::is_regular_file(entryOf("app")));

    // The source's bytes change behind a stamp that stays the same (same inode, size and time): what
    // shows now can only have come from the entry.
    struct stat before { };
    ASSERT_EQ(::stat(QFile::encodeName(iconFile("app")).constData(), &before), 0);
    const QByteArray blue = pngBytes(Qt::blue, 16, 16);
    // The size is part of the stamp, so the two PNGs must be equally long for the change to go
    // unnoticed.
    ASSERT_EQ(blue.size(), before.st_size);
    {
        // The inner block closes the file before its times are put back; a flush after that would
        // move the modification time again.
        QFile file(iconFile("app"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(blue), blue.size());
    }
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(iconFile("app")).constData(), times, 0), 0);

    // The icon file now holds blue, so red proves that it was not decoded again.
    EXPECT_EQ(centre(render("app")), QColor(Qt::red));
    EXPECT_EQ(cache->counts().hits, 1);
    EXPECT_EQ(cache->counts().writes, 1);
}

TEST_F(RenderedIconCacheTest, AChangedOrReplacedIconFileIsRenderedAnew)
{
    // The second change keeps the inode and the size and moves the time; the third keeps the inode
    // and the time and changes the size. Each alone has to be enough to make the entry stale.
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> changes = {
        { "replaced by a rename (new inode)",
            [](const QString& file) {
                ASSERT_TRUE(writeFile(file + ".new", pngBytes(Qt::blue, 16, 16)));
                ASSERT_EQ(::rename(QFile::encodeName(file + ".new").constData(),
                              QFile::encodeName(file).constData()),
                    0);
            } },
        { "rewritten in place, an hour newer",
            [](const QString& file) {
                ASSERT_TRUE(writeFile(file, pngBytes(Qt::blue, 16, 16)));
                timespec times[2] {};
                clock_gettime(CLOCK_REALTIME, &times[1]);
                // A whole hour makes the difference certain, even if both writes fall within one
                // tick of the file system's clock.
                times[1].tv_sec += 3600;
                times[0] = times[1];
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
            } },
        { "rewritten larger, same time",
            [](const QString& file) {
                struct stat st { };
                ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
                ASSERT_TRUE(writeFile(file, pngBytes(Qt::blue, 24, 24)));
                const timespec times[2] = { st.st_atim, st.st_mtim };
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
            } },
    };
    int n = 0;
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const QString app = QString("app%1").arg(n++);
        addApp(app, Qt::red);
        ASSERT_EQ(centre(render(app)), QColor(Qt::red));
        // Taken before the change, because the same call gives another name afterwards.
        const fs::path old = entryOf(app);
        change(iconFile(app));
        EXPECT_NE(entryOf(app), old);
        // The cache is shared by the three cases, so counts are compared with their value just
        // before the render.
        const int misses = cache->counts().misses;
        EXPECT_EQ(centre(render(app)), QColor(Qt::blue));
        EXPECT_EQ(cache->counts().misses, misses + 1);
        EXPECT_EQ(centre(render(app)), QColor(Qt::blue)); // and kept again
        EXPECT_TRUE(fs::is_regular_file(entryOf(app)));
    }
}

TEST_F(RenderedIconCacheTest, ADisplayScaleHasEntriesOfItsOwn)
{
    addApp("app", Qt::red);
    EXPECT_EQ(render("app", 64).width(), 64);
    EXPECT_EQ(render("app", 128).width(), 128);
    EXPECT_NE(entryOf("app", 64), entryOf("app", 128));
    // One miss for each size: the 64 pixel entry is not scaled up to serve 128.
    EXPECT_EQ(cache->counts().misses, 2);
    EXPECT_EQ(render("app", 64).width(), 64);
    EXPECT_EQ(render("app", 128).width(), 128);
    EXPECT_EQ(cache->counts().hits, 2);
}

TEST_F(RenderedIconCacheTest, ABadEntryFileIsIgnoredAndReplaced)
{
    // The header takes 24 bytes: offset 11 falls in the renderer version, 15 in the edge, 16 in
    // the key length and 23 in the checksum. Offset 30 is 30 - 24 = 6 bytes into the key, and size
    // - 3 lies in the pixels at the end.
    const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages = {
        { "empty", [](std::string) { return std::string(); } },
        { "truncated to its header", [](std::string b) { return b.substr(0, 24); } },
        { "missing its last byte", [](std::string b) { return b.substr(0, b.size() - 1); } },
        { "a byte too many", [](std::string b) { return b + '\0'; } },
        { "a pixel byte flipped", [](std::string b) { return xorByte(b, b.size() - 3, 0x40); } },
        { "the checksum flipped", [](std::string b) { return xorByte(b, 23, 0x01); } },
        { "a key byte flipped", [](std::string b) { return xorByte(b, 30, 0x01); } },
        { "another renderer version", [](std::string b) { return xorByte(b, 11, 0x03); } },
        { "another edge", [](std::string b) { return xorByte(b, 15, 0x01); } },
        { "a key length past the file", [](std::string b) { return xorByte(b, 16, 0x7f); } },
    };
    int n = 0;
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // A new app for each case gives it an entry of its own, untouched by earlier damage.
        const QString app = QString("app%1").arg(n++);
        addApp(app, Qt::green);
        ASSERT_EQ(centre(render(app)), QColor(Qt::green));
        const std::string good = readAll(entryOf(app));
        writeAll(entryOf(app), damage(good));
        const auto before = cache->counts();
        EXPECT_EQ(centre(render(app)), QColor(Qt::green));
        EXPECT_EQ(cache->counts().hits, before.hits);
        // A refused entry counts as a miss, just like an absent one, and the caller still gets the
        // right picture.
        EXPECT_EQ(cache->counts().misses, before.misses + 1);
        // That render wrote the entry again, whole, and the next one reads it.
        EXPECT_EQ(readAll(entryOf(app)), good);
        EXPECT_EQ(centre(render(app)), QColor(Qt::green));
        EXPECT_EQ(cache->counts().hits, before.hits + 1);
    }
}

TEST_F(RenderedIconCacheTest, AFifoInPlaceOfAnEntryNeitherBlocksNorIsUsed)
{
    addApp("app", Qt::red);
    // Nothing has been rendered yet, so the folder has to be made before the FIFO can be put in
    // it.
    fs::create_directories(cacheFolder);
    // The FIFO takes the exact name the cache will look for. No one writes to it, so a blocking
    // open would never return.
    ASSERT_EQ(::mkfifo(entryOf("app").c_str(), 0600), 0);
    EXPECT_EQ(centre(render("app")), QColor(Qt::red));
    EXPECT_EQ(cache->counts().misses, 1);
    // The write took the FIFO's place with a real entry.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entryOf("app"))));
    EXPECT_EQ(centre(render("app")), QColor(Qt::red));
    EXPECT_EQ(cache->counts().hits, 1);
}

TEST_F(RenderedIconCacheTest, ALinkInPlaceOfAnEntryIsNotFollowed)
{
    addApp("app", Qt::red);
    addApp("other", Qt::blue);
    // Gives the link below a real, valid entry to point at.
    render("other");
    fs::create_directories(cacheFolder);
    // An entry of another key linked in: even followed it would be refused by its key, but it is not
    // opened at all.
    fs::create_symlink(entryOf("other"), entryOf("app"));
    EXPECT_EQ(centre(render("app")), QColor(Qt::red));
    EXPECT_EQ(cache->counts().hits, 0);
    // symlink_status looks at the link itself. Had the cache written through the link, this would
    // still see a link and the other app's entry would be overwritten.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entryOf("app"))));
}

TEST_F(RenderedIconCacheTest, OnlyWholeSuccessfulDecodesAreWritten)
{
    // A PNG whose text chunk claims far more than the file holds is refused by the decoder.
    QByteArray lying = pngBytes(Qt::red, 16, 16);
    // Offset 33 is just after the 8 signature bytes and the 25 byte header chunk. The inserted
    // chunk claims 0x7ffffff0 bytes, about 2 GB, in a file of a few hundred at most.
    lying.insert(33, QByteArray("\x7f\xff\xff\xf0tEXt", 8));
    ASSERT_TRUE(writeFile(iconFile("bomb"), lying));
    ASSERT_TRUE(writeFile(
        entryFile("bomb"), "[Desktop Entry]\nType=Application\nIcon=" + iconFile("bomb").toUtf8() + "\n"));
    EXPECT_TRUE(render("bomb").isNull());
    EXPECT_EQ(cache->counts().writes, 0);

    // A decoder that hands back another size than asked is not kept either.
    addApp("app", Qt::red);
    // The cache is called directly with a decoder that returns 8 pixels where 64 were asked for.
    // The caller still receives that image, but nothing is stored.
    EXPECT_EQ(
        cache->image(iconFile("app"), edge, [] { return QImage(8, 8, QImage::Format_ARGB32_Premultiplied); })
            .width(),
        8);
    cache->waitForWrites();
    EXPECT_EQ(cache->counts().writes, 0);
    // Holds both for an empty folder and for one that was never created.
    EXPECT_TRUE(entryNames(cacheFolder).empty());
}

TEST_F(RenderedIconCacheTest, AReadOnlyCacheReadsButNeverWrites)
{
    addApp("app", Qt::red);
    // The writing cache stores "app" first, so that the read-only one below has something to find.
    render("app");
    addApp("new", Qt::blue);
    const auto before = entryNames(cacheFolder);
    // The last argument turns writing off.
    cache = std::make_shared<RenderedIconCache>(cacheFolder, RenderedIconCache::defaultCapBytes, false);
    EXPECT_EQ(centre(render("app")), QColor(Qt::red));
    EXPECT_EQ(cache->counts().hits, 1);
    // A miss still renders the icon; it is just not kept.
    EXPECT_EQ(centre(render("new")), QColor(Qt::blue));
    EXPECT_EQ(cache->counts().writes, 0);
    EXPECT_EQ(entryNames(cacheFolder), before);
}

TEST_F(RenderedIconCacheTest, TheFolderStaysUnderItsCapLeastRecentlyUsedFirst)
{
    // Five entries, app0 the oldest and app4 the newest; the cap holds five and a half of them.
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow };
    std::int64_t five = 0;
    for (int i = 0; i < 5; ++i) {
        const QString app = QString("app%1").arg(i);
        addApp(app, colours[i]);
        render(app);
        // Ages run from 1000 seconds for app0 down to 600 for app4. This has to follow the render,
        // whose write would set the time to now.
        age(entryOf(app), 1000 - i * 100);
        five += std::int64_t(fs::file_size(entryOf(app)));
    }
    // The entries are about equally large, so the cap is worth 5.5 of them.
    const std::int64_t cap = five + five / 10;
    // A new run uses app0 again, so it becomes the newest; app2's app was removed and is never asked
    // for again.
    cache = std::make_shared<RenderedIconCache>(cacheFolder, cap);
    // The hit must also renew the entry's time, otherwise app0 would be the first to go below.
    EXPECT_EQ(centre(render("app0")), QColor(Qt::red));
    EXPECT_EQ(cache->counts().hits, 1);
    // Only the desktop entry is removed. The icon file stays, so entryOf("app2") can still work
    // out the name.
    fs::remove(entryFile("app2").toStdString());

    addApp("app5", colours[5]);
    // A sixth entry passes the cap of 5.5. Trimming aims at four fifths of it, 4.4 entries, so two
    // must go: app1 at 900 seconds and app2 at 800.
    render("app5");
    std::int64_t total = 0;
    for (const auto& name : entryNames(cacheFolder))
        total += std::int64_t(fs::file_size(cacheFolder / name));
    EXPECT_LE(total, cap);
    // Past the cap the least recently used go first, until a fifth of the cap is free.
    EXPECT_FALSE(fs::exists(entryOf("app1")));
    EXPECT_FALSE(fs::exists(entryOf("app2")));
    // app0 was the oldest at the start and survives because it was used again.
    for (const char* kept : { "app0", "app3", "app4", "app5" })
        EXPECT_TRUE(fs::exists(entryOf(kept))) << kept;
}

TEST_F(RenderedIconCacheTest, StaleTemporariesGoAtTheFirstWriteAndLookAlikesStay)
{
    fs::create_directories(cacheFolder);
    // A temporary is recognised by its full name, including a digest of 40 characters; the second
    // file's "abc" is too short. Both files are new, so the name decides here and not the age.
    const std::string digest(40, 'a');
    writeAll(cacheFolder / (".tmp-" + digest + ".icon.Xy12Zw"), "half");
    writeAll(cacheFolder / ".tmp-abc.icon.XXXXXX", "someone's");
    addApp("app", Qt::red);
    render("app");
    EXPECT_TRUE(fs::exists(entryOf("app")));
    EXPECT_FALSE(fs::exists(cacheFolder / (".tmp-" + digest + ".icon.Xy12Zw")));
    EXPECT_TRUE(fs::exists(cacheFolder / ".tmp-abc.icon.XXXXXX"));
}

TEST(RenderedIconCacheFormat, KeepsPremultipliedPixelsExactly)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied colours may not exceed alpha, and these never do: at (10, 20) they are 40, 80
    // and 60 under an alpha of 160. The many partial alphas would show rounding if the pixels
    // passed through an unpremultiplied format.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 4, (x + y) * 2, std::max(x, y) * 8));
    const QByteArray bytes = RenderedIconCache::encode("key", image);
    EXPECT_EQ(RenderedIconCache::decode(bytes, "key", 32), image);
    // Both the edge and the key must match what was encoded; one differing letter in the key is
    // enough for a null image.
    EXPECT_TRUE(RenderedIconCache::decode(bytes, "key", 16).isNull());
    EXPECT_TRUE(RenderedIconCache::decode(bytes, "kex", 32).isNull());
    EXPECT_TRUE(RenderedIconCache::encode("key", QImage(32, 16, QImage::Format_ARGB32)).isEmpty());
}

} // namespace
} // namespace veyra
