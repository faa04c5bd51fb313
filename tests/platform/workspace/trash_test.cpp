#include "platform/workspace/trash.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace veyra {
namespace {

// The Trash lives under XDG_DATA_HOME, which the fixture points into a fresh folder.
class TrashTest : public ::testing::Test {
protected:
    testing::TempUserFolders folders;
};

TEST_F(TrashTest, MovesABundleIntoTheTrash)
{
    const auto data = folders.root().path() / "data";
    const auto app = data / "Apps" / "Store.app";
    testing::writeText(app / "Contents" / "Info.plist", "x");
    std::string error;
    ASSERT_TRUE(Trash::moveToTrash(app.string(), error)) << error;
    EXPECT_FALSE(std::filesystem::exists(app));
    EXPECT_TRUE(std::filesystem::exists(data / "Trash" / "files" / "Store.app" / "Contents" / "Info.plist"));
    EXPECT_TRUE(error.empty()) << error;
}

// GIO on a full disk: the file goes into the Trash, and its info file stays as it was created (empty),
// or holds what no Trash can read back.
TEST_F(TrashTest, AnEntryTheTrashCannotRestoreIsPutBackAndFails)
{
    const auto data = folders.root().path() / "data";
    struct Case {
        const char* name;
        std::optional<std::string> info; // absent: no info file at all
        bool kept; // a valid entry, which stays in the Trash
    };
    const std::vector<Case> cases = {
        { "empty, as on a full disk", "", false },
        { "cut short", "[Trash Info]\n", false },
        { "no path", "[Trash Info]\nDeletionDate=2026-12-30T10:00:00\n", false },
        { "not an info file", "\x89PNG\r\n", false },
        { "missing", std::nullopt, false },
        { "as it should be", "[Trash Info]\nPath=/x/Tool.AppImage\nDeletionDate=2026-12-30T10:00:00\n",
            true },
    };
    for (const auto& c : cases) {
        const auto image = data / "bin" / "Tool.AppImage";
        testing::writeText(image, "ELF");
        std::filesystem::remove_all(data / "Trash");
        // Taken as GIO takes it: the second of that name, beside an older entry.
        testing::writeText(data / "Trash" / "files" / "Tool.AppImage", "older");
        testing::writeText(data / "Trash" / "info" / "Tool.AppImage.trashinfo", "[Trash Info]\nPath=/old\n");
        const auto trashed = data / "Trash" / "files" / "Tool.2.AppImage";
        const auto info = data / "Trash" / "info" / "Tool.2.AppImage.trashinfo";
        Trash::Function fullDisk = [&](const std::string& path, std::string&) {
            if (c.info)
                testing::writeText(info, *c.info);
            std::filesystem::rename(path, trashed);
            return true;
        };
        std::string error;
        EXPECT_EQ(Trash::moveToTrashWith(image.string(), error, fullDisk), c.kept) << c.name;
        EXPECT_EQ(std::filesystem::exists(image), !c.kept) << c.name;
        EXPECT_EQ(std::filesystem::exists(trashed), c.kept) << c.name;
        EXPECT_EQ(std::filesystem::exists(info), c.kept) << c.name;
        EXPECT_EQ(error.empty(), c.kept) << c.name << ": " << error;
        if (!c.kept) {
            EXPECT_NE(error.find(image.string()), std::string::npos) << error;
        }
        // The older entry is someone else's business.
        EXPECT_EQ(testing::readText(data / "Trash" / "files" / "Tool.AppImage"), "older") << c.name;
        EXPECT_TRUE(std::filesystem::exists(data / "Trash" / "info" / "Tool.AppImage.trashinfo")) << c.name;
    }
}

// The entry GIO itself made is found where GIO put it (the second of its name here) and judged.
TEST_F(TrashTest, GIOsOwnEntryIsCheckedToo)
{
    const auto data = folders.root().path() / "data";
    const auto image = data / "bin" / "Tool.AppImage";
    for (int round = 0; round < 2; ++round) {
        testing::writeText(image, "ELF");
        std::string error;
        ASSERT_TRUE(Trash::moveToTrash(image.string(), error)) << error;
    }
    testing::writeText(image, "ELF");
    Trash::Function thenEmptied = [&](const std::string& path, std::string& error) {
        if (!Trash::moveToTrash(path, error))
            return false;
        for (const auto& info : std::filesystem::directory_iterator(data / "Trash" / "info"))
            if (info.path().filename().string().find(".3.") != std::string::npos)
                std::filesystem::resize_file(info.path(), 0);
        return true;
    };
    std::string error;
    EXPECT_FALSE(Trash::moveToTrashWith(image.string(), error, thenEmptied));
    EXPECT_EQ(testing::readText(image), "ELF");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data / "Trash" / "files"), {}), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data / "Trash" / "info"), {}), 2);
}

TEST_F(TrashTest, AMissingFileFailsWithAReason)
{
    std::string error;
    EXPECT_FALSE(Trash::moveToTrash((folders.root().path() / "nothing.app").string(), error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(Trash::moveToTrash("", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace veyra
