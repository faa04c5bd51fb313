/*
 * Runs ArchiveExtractor::extract on archives that writeArchive builds in a temporary folder, then
 * judges it by the returned optional, which is empty on success, and by what lies on disk
 * afterwards. Each test creates the target folder itself before extracting into it. The cases go
 * from a well-formed bundle, through entries that would land or point outside the target, to
 * limits on size and count, permission bits and input that cannot be opened as an archive.
 */
#include "platform/update/archive_extractor.h"

#include "support/temp_dir.h"
#include "update_fixtures.h"

#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

namespace veyra {
namespace {

using namespace veyra::testing;
namespace fs = std::filesystem;

// Everything under `root` but inside its "out" folder, as relative paths.
std::set<std::string> outsideOut(const fs::path& root)
{
    std::set<std::string> out;
    std::error_code ec;
    // The walk does not enter linked folders, and an error ends it early with the names found so
    // far.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // fs::relative resolves links first, so a link under out that leads to /etc comes back as
        // a path climbing out of root and is kept in the set.
        const std::string rel = fs::relative(it->path(), root).string();
        // The folder out itself has no slash after it, so it stays in the set.
        if (rel.rfind("out/", 0) != 0)
            out.insert(rel);
    }
    return out;
}

TEST(ArchiveExtractorTest, UnpacksABundleWithItsModesAndInnerLinks)
{
    TempDir dir;
    writeArchive(dir / "a.zip", bundleEntries("2.0"));
    fs::create_directory(dir / "out");
    ASSERT_EQ(ArchiveExtractor::extract((dir / "a.zip").string(), (dir / "out").string()), std::nullopt);
    EXPECT_EQ(runBundle(dir / "out/Veyra.app"), "2.0");
    EXPECT_EQ(fs::read_symlink(dir / "out/Veyra.app/Contents/Resources/current"), "../Info.plist");
    EXPECT_EQ(readText(dir / "out/Veyra.app/Contents/Resources/current"), infoPlist("2.0"));
}

TEST(ArchiveExtractorTest, HostileArchivesWriteNothingOutside)
{
    // Climbs are counted from where the link sits: a/up lies in out/a, so ../../.. passes out and
    // the temporary folder and ends in the latter's parent. The link x to "." stays inside, yet
    // writing x/f through it must be refused too.
    const struct {
        const char* what;
        std::vector<Entry> entries;
        Format format;
    } cases[] = {
        { "dot-dot name", { file("Veyra.app/../../escaped", "x") }, Format::zip },
        { "dot-dot at the start", { file("../escaped", "x") }, Format::tar },
        { "absolute name", { file("/tmp/veyra-test-escaped-absolute", "x") }, Format::tar },
        { "link to an absolute path", { symlink("Veyra.app", "/etc") }, Format::zip },
        { "link climbing out", { folder("a/"), symlink("a/up", "../../..") }, Format::zip },
        { "a file written through a link", { symlink("x", "."), file("x/f", "x") }, Format::tar },
        { "hard link to a file outside", { { "h", Entry::Type::hardlink, "/etc/passwd", 0644 } },
            Format::tar },
        { "hard link climbing out", { { "h", Entry::Type::hardlink, "../escaped", 0644 } }, Format::tar },
        { "device file", { { "null", Entry::Type::device, {}, 0666 } }, Format::tar },
        { "FIFO", { { "pipe", Entry::Type::fifo, {}, 0644 } }, Format::tar },
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeArchive(dir / "a", c.entries, c.format);
        fs::create_directory(dir / "out");
        EXPECT_NE(ArchiveExtractor::extract((dir / "a").string(), (dir / "out").string()), std::nullopt)
            << c.what;
        // Nothing beside the archive and the folder, nothing in the wide file system either.
        EXPECT_EQ(outsideOut(dir.path()), (std::set<std::string> { "a", "out" })) << c.what;
        EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escaped")) << c.what;
        // This absolute path is not under the temporary folder, so outsideOut cannot see it.
        EXPECT_FALSE(fs::exists("/tmp/veyra-test-escaped-absolute")) << c.what;
    }
}

TEST(ArchiveExtractorTest, BombsStopAtTheLimits)
{
    TempDir dir;
    // 64 MiB of zeros pack into a few kilobytes.
    writeArchive(dir / "big.zip", { file("Veyra.app/zeros", std::string(64 << 20, '\0')) });
    // Shows that the archive itself is small, so its refusal below has to come from the unpacked
    // size.
    EXPECT_LT(fs::file_size(dir / "big.zip"), 1 << 20);
    std::vector<Entry> many;
    // 101 files is one more than the 100 entries that the small limits allow.
    for (int i = 0; i < 101; ++i)
        many.push_back(file("f" + std::to_string(i), "x"));
    writeArchive(dir / "many.zip", many);

    const ArchiveLimits small { 100, 8 << 20 };
    const struct {
        const char* archive;
        const char* out;
        bool unpacks;
    } cases[] = { { "big.zip", "out1", false }, { "many.zip", "out2", false } };
    for (const auto& c : cases) {
        fs::create_directory(dir / c.out);
        EXPECT_EQ(
            !ArchiveExtractor::extract((dir / c.archive).string(), (dir / c.out).string(), small), c.unpacks)
            << c.archive;
    }
    // What was written before the limit stays below it.
    std::error_code ec;
    // The file may be missing altogether; if it exists, it may pass 8 MiB by at most 64 KiB.
    EXPECT_LE(fs::exists(dir / "out1/Veyra.app/zeros") ? fs::file_size(dir / "out1/Veyra.app/zeros", ec) : 0,
        std::uintmax_t(8 << 20) + (64 << 10));
    // Within the limits both unpack.
    const ArchiveLimits roomy { 1000, 128 << 20 };
    fs::create_directory(dir / "out3");
    fs::create_directory(dir / "out4");
    EXPECT_EQ(
        ArchiveExtractor::extract((dir / "big.zip").string(), (dir / "out3").string(), roomy), std::nullopt);
    EXPECT_EQ(
        ArchiveExtractor::extract((dir / "many.zip").string(), (dir / "out4").string(), roomy), std::nullopt);
}

TEST(ArchiveExtractorTest, ModesAreKeptWithoutSetId)
{
    TempDir dir;
    // 06755 is 0755 plus the set-user and set-group bits, which must go; 0640 must come through
    // unchanged.
    writeArchive(dir / "a.zip", { file("tool", "#!/bin/sh\n", 06755), file("plain", "x", 0640) });
    fs::create_directory(dir / "out");
    ASSERT_EQ(ArchiveExtractor::extract((dir / "a.zip").string(), (dir / "out").string()), std::nullopt);
    struct stat st { };
    ASSERT_EQ(::stat((dir / "out/tool").c_str(), &st), 0);
    // Masking with 07777 keeps the set-id bits in the comparison, so a leftover 06755 would not
    // pass as 0755.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat((dir / "out/plain").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ArchiveExtractorTest, NotAnArchive)
{
    TempDir dir;
    writeText(dir / "a.zip", "this is no archive");
    fs::create_directory(dir / "out");
    EXPECT_NE(ArchiveExtractor::extract((dir / "a.zip").string(), (dir / "out").string()), std::nullopt);
    EXPECT_NE(ArchiveExtractor::extract((dir / "none.zip").string(), (dir / "out").string()), std::nullopt);
}

} // namespace
} // namespace veyra
