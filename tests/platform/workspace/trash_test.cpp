#include "platform/workspace/trash.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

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
