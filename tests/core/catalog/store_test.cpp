#include "core/catalog/store.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veyra {
namespace {

using testing::readText;
using testing::writeText;

class StoreTest : public ::testing::Test {
protected:
    testing::TempUserFolders folders;
    std::filesystem::path file() const { return folders.data() / "layout.json"; }
};

TEST_F(StoreTest, SaveCreatesTheFolderAndRoundTrips)
{
    const Layout layout { Node::app("/Applications/Safari.app"),
        Node::folder("8C1D-…", "工具", { "/b/微信.app", "/a/X.app" }), Node::folder("E", "Empty", {}) };
    Store::save(layout);
    EXPECT_EQ(Store::load(), layout);
    EXPECT_EQ(readText(file()).find('\n'), std::string::npos) << "compact output";
    EXPECT_EQ(readText(file()).find(": "), std::string::npos);
}

TEST_F(StoreTest, MissingFileLoadsEmpty)
{
    EXPECT_TRUE(Store::load().empty());
}

struct ReadCase {
    const char* name;
    const char* text;
    std::size_t expectedCount; // 0: unreadable or empty
};

TEST_F(StoreTest, ReadingRules)
{
    const ReadCase cases[] = {
        { "empty array", "[]", 0 },
        { "extra member beside app", R"([{"app":{"path":"\/A.app","x":1},"note":"hi"}])", 1 },
        { "any member order, folder", R"([{"folder":{"paths":[],"name":"N","id":"F"}}])", 1 },
        { "both app and folder", R"([{"app":{"path":"A"},"folder":{"id":"F","name":"N","paths":[]}}])", 0 },
        { "neither", R"([{"x":{}}])", 0 },
        { "folder without paths", R"([{"folder":{"id":"F","name":"N"}},{"app":{"path":"A"}}])", 0 },
        { "path not a string", R"([{"app":{"path":3}}])", 0 },
        { "member not a string", R"([{"folder":{"id":"F","name":"N","paths":["A",null]}}])", 0 },
        { "element not an object", R"([{"app":{"path":"A"}}, "B"])", 0 },
        { "not an array", R"({"app":{"path":"A"}})", 0 },
        { "truncated", R"([{"app":{"path":"A"}},{"app":{"pa)", 0 },
        { "not UTF-8", "[{\"app\":{\"path\":\"\xff\xfe\"}}]", 0 },
        { "empty file", "", 0 },
    };
    for (const auto& c : cases) {
        writeText(file(), c.text);
        EXPECT_EQ(Store::load().size(), c.expectedCount) << c.name;
    }
    writeText(file(), R"([{"app":{"path":"\/A.app","x":1},"note":"hi"}])");
    EXPECT_EQ(Store::load(), (Layout { Node::app("/A.app") }));
}

TEST_F(StoreTest, DeeplyNestedInputDoesNotCrash)
{
    writeText(file(), std::string(200000, '[') + std::string(200000, ']'));
    EXPECT_TRUE(Store::load().empty());
}

TEST_F(StoreTest, AnUnreadableLayoutIsKeptAsideBeforeItIsReplaced)
{
    writeText(file(), "[{\"app\":{\"path\":\"A\"}}, garbage");
    ASSERT_TRUE(Store::load().empty());
    EXPECT_EQ(readText(file()), "[{\"app\":{\"path\":\"A\"}}, garbage") << "loading never writes";

    Store::save({ Node::app("B") });
    EXPECT_EQ(readText(folders.data() / "layout.json.unreadable"), "[{\"app\":{\"path\":\"A\"}}, garbage");
    EXPECT_EQ(Store::load(), (Layout { Node::app("B") }));

    // A readable file is simply replaced; the kept copy stays the newest unreadable one.
    Store::save({ Node::app("C") });
    EXPECT_EQ(readText(folders.data() / "layout.json.unreadable"), "[{\"app\":{\"path\":\"A\"}}, garbage");
}

TEST_F(StoreTest, DataFolderThatIsAFileFailsSilently)
{
    writeText(folders.data(), "not a folder");
    Store::save({ Node::app("A") });
    EXPECT_TRUE(Store::load().empty());
    EXPECT_EQ(readText(folders.data()), "not a folder");
}

TEST_F(StoreTest, ReadOnlyDataFolderKeepsThePreviousFile)
{
    testing::runUnprivileged(folders.root().path(), [&] {
        Store::save({ Node::app("A") });
        ::chmod(folders.data().c_str(), 0500);
        Store::save({ Node::app("B") });
        ::chmod(folders.data().c_str(), 0700);
        EXPECT_EQ(Store::load(), (Layout { Node::app("A") }));
    });
}

} // namespace
} // namespace veyra
