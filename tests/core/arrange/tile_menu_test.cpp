/*
 * Compares the menu built for a tile with complete, ordered item lists, so an entry that moves,
 * goes missing or carries another value breaks a case. A subject, the id of the open folder and
 * the pinned flag go into TileMenu::build. Each item holds the one string its action works on, so
 * the eject entry packs a path and a folder id together and parseEject takes them apart.
 */
#include "core/arrange/tile_menu.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using Action = TileMenuAction;

const TileMenuItem separator { "", Action::separator, "" };

TileMenuSubject app(const std::string& path)
{
    return { "app:" + path, false, path, std::nullopt };
}

TEST(TileMenuTest, AnAppOnTheGrid)
{
    EXPECT_EQ(TileMenu::build(app("/A.app"), std::nullopt, false),
        (std::vector<TileMenuItem> {
            { "打开", Action::open, "app:/A.app" },
            { "在文件管理器中显示", Action::reveal, "/A.app" },
            separator,
            { "固定到最近使用", Action::pin, "/A.app" },
            { "搜索别名…", Action::aliases, "/A.app" },
            { "不在 Veyra 里显示", Action::hide, "/A.app" },
        }));
}

TEST(TileMenuTest, APinnedAppInsideAnOpenFolder)
{
    // The folder id "F1" adds the eject entry, and the true turns pin into unpin.
    EXPECT_EQ(TileMenu::build(app("/A.app"), "F1", true),
        (std::vector<TileMenuItem> {
            { "打开", Action::open, "app:/A.app" },
            { "在文件管理器中显示", Action::reveal, "/A.app" },
            { "移出文件夹", Action::eject, "/A.app\nF1" },
            separator,
            { "取消固定", Action::unpin, "/A.app" },
            { "搜索别名…", Action::aliases, "/A.app" },
            { "不在 Veyra 里显示", Action::hide, "/A.app" },
        }));
}

TEST(TileMenuTest, AFolderGetsOpenAndRenameOnly)
{
    const TileMenuSubject folder { "folder:F1", true, std::nullopt, "F1" };
    const std::vector<TileMenuItem> expected {
        { "打开文件夹", Action::open, "folder:F1" },
        { "重命名", Action::rename, "F1" },
    };
    EXPECT_EQ(TileMenu::build(folder, std::nullopt, true), expected);
    EXPECT_EQ(TileMenu::build(folder, "F2", false), expected) << "no eject without a path";
}

TEST(TileMenuTest, EjectValueSplitsAtTheFirstLineFeed)
{
    struct Case {
        std::string value;
        std::optional<TileMenu::EjectRequest> expected;
    };
    // Only a missing line feed gives nullopt, so a lone line feed is a request with two empty
    // parts. A second line feed stays in the folder id.
    const Case cases[] = {
        { TileMenu::ejectValue("/A.app", "F1"), TileMenu::EjectRequest { "/A.app", "F1" } },
        { "/A.app", std::nullopt },
        { "", std::nullopt },
        { "\n", TileMenu::EjectRequest { "", "" } },
        { "/A.app\nF\n1", TileMenu::EjectRequest { "/A.app", "F\n1" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TileMenu::parseEject(c.value), c.expected) << c.value;
}

} // namespace
} // namespace veyra
