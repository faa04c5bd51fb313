/*
 * Checks that an app index survives being turned into bytes and read back, and that damaged or
 * foreign bytes count as no cache at all. sample() supplies one snapshot full of awkward values;
 * the round-trip and file tests compare it through expectSame(), and the damage tests alter its
 * encoded form and expect decode() to return nothing. A separate table covers when one cached
 * desktop entry may stand in for reading its file again.
 */
#include "core/discovery/index_cache.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

using namespace veyra;

namespace {

// The values are picked to break a careless encoding: tabs and newlines inside names and paths,
// text outside ASCII, an empty name, and an identifier that is absent in one app and empty in
// another.
IndexSnapshot sample()
{
    IndexSnapshot s;
    s.context = "/usr/share/applications:;LANG=zh_CN.UTF-8";
    s.apps = { IndexedApp("/usr/share/applications/org.example.Editor.desktop", "编辑器",
                   std::string("org.example.Editor.desktop")),
        IndexedApp("/home/u/Applications/Notes.app", "Notes"),
        IndexedApp("/opt/odd name\t\n.app", "", std::string("")) };
    s.apps[0].otherNames = { { SearchRank::NameKind::otherName, "Editor" },
        { SearchRank::NameKind::keyword, "文本" }, { SearchRank::NameKind::command, "editor" } };
    s.apps[1].otherNames = { { SearchRank::NameKind::otherName, "Notizen\t\n" } };
    CachedDesktopEntry shown;
    shown.identifier = "org.example.Editor.desktop";
    shown.path = "/usr/share/applications/org.example.Editor.desktop";
    // These times are above 2^53, so they come back exact from a 64-bit integer but not from a
    // double.
    shown.stamp = { 2049, 1234567, 410, 1767000000123456789, 1767000000987654321 };
    shown.shown = true;
    shown.name = "编辑器";
    shown.icon = "accessories-text-editor";
    shown.program = "editor";
    shown.programFound = true;
    shown.otherNames = s.apps[0].otherNames;
    CachedDesktopEntry hidden;
    hidden.identifier = "hidden.desktop";
    hidden.path = "/usr/share/applications/hidden.desktop";
    // A negative time and zeros have to survive too. The fields not set on this entry keep their
    // defaults, which covers the sparse form of a record.
    hidden.stamp = { 1, 2, 0, -5, 0 };
    hidden.program = "/opt/tool/bin/tool";
    s.desktopEntries = { shown, hidden };
    return s;
}

void expectSame(const IndexSnapshot& a, const IndexSnapshot& b)
{
    EXPECT_EQ(a.context, b.context);
    // The sizes must match before the loop, which indexes both lists by the length of the first. A
    // failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(a.apps.size(), b.apps.size());
    for (std::size_t i = 0; i < a.apps.size(); ++i) {
        EXPECT_EQ(a.apps[i].path, b.apps[i].path);
        EXPECT_EQ(a.apps[i].name, b.apps[i].name);
        EXPECT_EQ(a.apps[i].bundleID, b.apps[i].bundleID);
        EXPECT_EQ(a.apps[i].otherNames, b.apps[i].otherNames);
    }
    EXPECT_EQ(a.desktopEntries, b.desktopEntries);
}

TEST(IndexCache, RoundTripsEveryField)
{
    const IndexSnapshot s = sample();
    const auto decoded = IndexCache::decode(IndexCache::encode(s));
    ASSERT_TRUE(decoded);
    expectSame(*decoded, s);
    // An absent identifier and an empty one stay apart.
    EXPECT_FALSE(decoded->apps[1].bundleID);
    EXPECT_EQ(decoded->apps[2].bundleID, std::string());
}

TEST(IndexCache, AnEmptySnapshotRoundTrips)
{
    const auto decoded = IndexCache::decode(IndexCache::encode({}));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->apps.empty());
    EXPECT_TRUE(decoded->desktopEntries.empty());
}

TEST(IndexCache, EveryTruncationIsRejected)
{
    const std::string bytes = IndexCache::encode(sample());
    // Cuts at every length from 0 up to one byte short of the whole, so a cut exactly between two
    // fields or records has to be noticed as well.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        ASSERT_FALSE(IndexCache::decode(std::string_view(bytes).substr(0, n))) << "cut at " << n;
}

TEST(IndexCache, EveryFlippedByteIsRejected)
{
    const std::string bytes = IndexCache::encode(sample());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string damaged = bytes;
        // XOR with 0x20 changes one bit, so the byte is sure to differ. In a letter it swaps the
        // case, "Editor" becoming "editor": still well-formed text, which decode() can't reject by
        // the shape of the data alone.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x20);
        ASSERT_FALSE(IndexCache::decode(damaged)) << "byte " << i;
    }
}

// The bytes are a std::string because they hold NULs, at which a C string would end.
struct DamageCase {
    const char* what;
    std::string bytes;
};

class IndexCacheDamage : public ::testing::TestWithParam<DamageCase> { };

TEST_P(IndexCacheDamage, IsNoSnapshot)
{
    EXPECT_FALSE(IndexCache::decode(GetParam().bytes)) << GetParam().what;
}

// Swaps the version number and keeps all bytes after it, so that the version is the one thing
// wrong. This relies on encode() starting with the 12 bytes of "veyra-index" and its NUL, followed
// by the version in decimal.
std::string withVersion(int version)
{
    std::string bytes = IndexCache::encode(sample());
    const std::string current = std::string("veyra-index\0", 12) + std::to_string(IndexCache::formatVersion);
    return std::string("veyra-index\0", 12) + std::to_string(version) + bytes.substr(current.size());
}

// The handmade cases pass an explicit length, since the constructor would otherwise stop at the
// first NUL. Their literals are split after "\0" where a digit follows: written together, "\01"
// would be read as a single octal escape.
INSTANTIATE_TEST_SUITE_P(Cases, IndexCacheDamage,
    ::testing::Values(DamageCase { "empty", "" }, DamageCase { "text", "hello world\n" },
        DamageCase { "another version", withVersion(IndexCache::formatVersion + 1) },
        DamageCase { "an older version", withVersion(0) },
        DamageCase { "bytes after the end", IndexCache::encode(sample()) + "x" },
        DamageCase { "a count past the bytes",
            std::string("veyra-index\0"
                        "1\0ctx\0"
                        "9999999\0"
                        "0\0",
                27) },
        DamageCase { "a negative count",
            std::string("veyra-index\0"
                        "1\0ctx\0"
                        "-1\0"
                        "0\0",
                22) },
        DamageCase { "NULs only", std::string(64, '\0') }),
    [](const ::testing::TestParamInfo<DamageCase>& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "another
        // version" becomes "another_version". Two cases must not end up with the same name. The
        // cast is needed because isalnum() is undefined for negative char values.
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
            '_');
        return name;
    });

TEST(IndexCache, ReusesOnlyAnUnchangedFileWhoseProgramIsAsItWas)
{
    CachedDesktopEntry cached;
    cached.identifier = "a.desktop";
    cached.path = "/s/a.desktop";
    cached.stamp = { 1, 2, 3, 4, 5 };
    const FileStamp same { 1, 2, 3, 4, 5 };
    struct Case {
        const char* what;
        std::string id;
        std::string path;
        FileStamp stamp;
        bool reused;
    };
    // Each row after the first changes one thing: a single stamp field, the path or the ID. The
    // second stamp field is the inode, the third the size; the last row but one shows that an
    // equal stamp doesn't help when the same ID comes from another folder.
    const Case cases[] = {
        { "unchanged", "a.desktop", "/s/a.desktop", same, true },
        { "rewritten", "a.desktop", "/s/a.desktop", { 1, 2, 3, 9, 5 }, false },
        { "renamed over (new inode)", "a.desktop", "/s/a.desktop", { 1, 7, 3, 4, 5 }, false },
        { "grown", "a.desktop", "/s/a.desktop", { 1, 2, 4, 4, 5 }, false },
        { "status changed", "a.desktop", "/s/a.desktop", { 1, 2, 3, 4, 6 }, false },
        { "another folder now owns the ID", "a.desktop", "/home/a.desktop", same, false },
        { "another ID", "b.desktop", "/s/a.desktop", same, false },
    };
    bool installed = false;
    // Captures `installed` by reference, so setting it further down changes the answer for the
    // same cached entry.
    auto exists = [&installed](const std::string& program) { return program == "tool" && installed; };
    for (const auto& c : cases)
        EXPECT_EQ(IndexCache::reusable(&cached, c.id, c.path, c.stamp, exists) != nullptr, c.reused)
            << c.what;
    EXPECT_EQ(IndexCache::reusable(nullptr, "a.desktop", "/s/a.desktop", same, exists), nullptr);

    // The program it needed was missing: reusable while it stays missing, not once it is installed.
    cached.program = "tool";
    // The recorded programFound has to agree with what exists() says now: false and false is
    // reusable, false and true is not, true and true is again.
    cached.programFound = false;
    EXPECT_NE(IndexCache::reusable(&cached, "a.desktop", "/s/a.desktop", same, exists), nullptr);
    installed = true;
    EXPECT_EQ(IndexCache::reusable(&cached, "a.desktop", "/s/a.desktop", same, exists), nullptr);
    cached.programFound = true;
    EXPECT_NE(IndexCache::reusable(&cached, "a.desktop", "/s/a.desktop", same, exists), nullptr);
}

TEST(IndexCache, LivesInTheCacheFolderAndIsIgnoredInAnotherContextOrWhenDamaged)
{
    // Pointing XDG_CACHE_HOME at a temporary folder has to come before the first filePath(),
    // load() or save(), or the test would work on the user's own cache.
    veyra::testing::TempDir dir;
    ::setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(IndexCache::filePath(), dir.path() / "Vorela" / "index.cache");
    EXPECT_FALSE(IndexCache::load(sample().context));
    ASSERT_TRUE(IndexCache::save(sample()));
    const auto loaded = IndexCache::load(sample().context);
    ASSERT_TRUE(loaded);
    expectSame(*loaded, sample());
    EXPECT_FALSE(IndexCache::load("another language"));

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before load() reads it.
    std::ofstream(IndexCache::filePath(), std::ios::binary | std::ios::trunc) << "damaged";
    EXPECT_FALSE(IndexCache::load(sample().context));
    // The next save replaces the damaged file.
    ASSERT_TRUE(IndexCache::save(sample()));
    EXPECT_TRUE(IndexCache::load(sample().context));
}

} // namespace
