/*
 * Tables of cases for two path checks on archive contents. One turns an entry name into a tidy
 * relative path or refuses it with nullopt; the other tells whether a link, given its own place in
 * the archive, points to something inside the archive's top folder.
 */
#include "core/update/archive_paths.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(ArchivePathsTest, EntryNames)
{
    // A ".." component is refused rather than resolved, so even "a/..", which would only lead back
    // to the top, is rejected. The name is a std::string because a const char* would end at the
    // embedded zero byte.
    const struct {
        std::string name;
        std::optional<std::string> path;
    } cases[] = {
        { "Veyra.app/Contents/Info.plist", "Veyra.app/Contents/Info.plist" },
        { "Veyra.app/", "Veyra.app" },
        { "./a//b/./c", "a/b/c" },
        { "a/..b/c..", "a/..b/c.." }, // dots inside a name are just a name
        { "../evil", std::nullopt },
        { "a/../../evil", std::nullopt },
        { "a/..", std::nullopt },
        { "/etc/passwd", std::nullopt },
        { "//etc/passwd", std::nullopt },
        { "", std::nullopt },
        { ".", std::nullopt },
        { "./", std::nullopt },
        { std::string("a\0b", 3), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchivePaths::safeEntryPath(c.name), c.path) << c.name;
}

TEST(ArchivePathsTest, LinkTargets)
{
    // Targets are followed from the folder holding the link: "a/b/link" lies two folders deep, so
    // "../../top" still lands inside and a third ".." leaves.
    const struct {
        const char* entry;
        const char* target;
        bool inside;
    } cases[] = {
        { "Veyra.app/Contents/MacOS/veyra", "../Resources/veyra.bin", true },
        { "Veyra.app/Contents/lib/libx.so", "libx.so.1", true },
        { "Veyra.app/Contents/lib/libx.so", "./sub/libx.so.1", true },
        { "Veyra.app/Current", ".", true },
        { "a/b/link", "../../top", true },
        { "a/b/link", "../../../out", false },
        { "link", "..", false },
        { "link", "../x", false },
        { "link", "/etc/passwd", false },
        { "a/link", "b/../../..", false },
        // ".." after a name could climb out of a folder that is itself a link.
        { "a/link", "sub/../x", false },
        { "a/link", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchivePaths::linkStaysInside(c.entry, c.target), c.inside)
            << c.entry << " -> " << c.target;
}

} // namespace
} // namespace veyra
