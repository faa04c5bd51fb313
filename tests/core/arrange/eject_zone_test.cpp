#include "core/arrange/eject_zone.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(EjectZoneTest, TheZoneIsEverythingOutsideThePanel)
{
    const Rect panel { 100, 100, 400, 200 };
    EXPECT_FALSE(EjectZone::contains(panel, { 100, 100 }));
    EXPECT_FALSE(EjectZone::contains(panel, { 300, 299 }));
    EXPECT_TRUE(EjectZone::contains(panel, { 300, 300 })) << "the bottom edge is outside";
    EXPECT_TRUE(EjectZone::contains(panel, { 99, 150 }));
    EXPECT_TRUE(EjectZone::contains(panel, { 600, 50 }));
}

TEST(EjectZoneTest, TheBarSitsCentredUnderThePanelInsideTheView)
{
    EXPECT_EQ(EjectZone::barFrame({ 100, 100, 400, 200 }, { 600, 800 }), (Rect { 180, 316, 240, 36 }));
    // No room under the panel: the bar keeps its margin from the bottom edge.
    EXPECT_EQ(EjectZone::barFrame({ 100, 100, 400, 380 }, { 600, 500 }), (Rect { 180, 448, 240, 36 }));
    // A narrow view: the bar shrinks to the view less its margins and stays inside.
    EXPECT_EQ(EjectZone::barFrame({ 0, 10, 100, 50 }, { 200, 400 }), (Rect { 0, 76, 168, 36 }));
}

TEST(EjectZoneTest, TextArmsInTheZone)
{
    EXPECT_STREQ(EjectZone::text(false), "拖到文件夹外移出");
    EXPECT_STREQ(EjectZone::text(true), "松开即可移出");
}

} // namespace
} // namespace veyra
