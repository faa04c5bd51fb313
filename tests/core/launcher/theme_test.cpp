/*
 * Pins down how an appearance mode and the desktop's own setting resolve to a dark or light theme,
 * and the exact colours and vignette strengths that each of the two gives.
 */
#include "core/launcher/theme.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(ThemeTest, ResolvesTheModeAgainstTheDesktop)
{
    // The fixed modes are each paired with the opposite desktop setting, so a resolve that merely
    // passed the desktop's flag through would fail here.
    EXPECT_TRUE(Theme::resolve(AppearanceMode::dark, false).isDark);
    EXPECT_FALSE(Theme::resolve(AppearanceMode::light, true).isDark);
    EXPECT_TRUE(Theme::resolve(AppearanceMode::system, true).isDark);
    EXPECT_FALSE(Theme::resolve(AppearanceMode::system, false).isDark);
    EXPECT_TRUE(Theme {}.isDark) << "views start dark";
}

TEST(ThemeTest, TableOfBothSets)
{
    const Theme dark { true }, light { false };
    struct Row {
        const char* name;
        Rgba darkValue, lightValue;
        // A pointer to a const getter lets one loop call the same getter on both themes. A getter
        // with another return type does not fit the table.
        Rgba (Theme::*member)() const;
    };
    // Light values are not simply dark ones inverted: folderFill is white in both sets (0.14 and
    // 0.72) and dimFill is black in both.
    const Row rows[] = {
        { "primaryLabel", Rgba::white(0.92), Rgba::black(0.86), &Theme::primaryLabel },
        { "secondaryLabel", Rgba::white(0.55), Rgba::black(0.48), &Theme::secondaryLabel },
        { "tertiaryLabel", Rgba::white(0.35), Rgba::black(0.32), &Theme::tertiaryLabel },
        { "dimFill", Rgba::black(0.3), Rgba::black(0.16), &Theme::dimFill },
        { "searchPillFill", Rgba::white(0.14), Rgba::black(0.06), &Theme::searchPillFill },
        { "searchPillBorder", Rgba::white(0.18), Rgba::black(0.1), &Theme::searchPillBorder },
        { "searchText", Rgba::white(1), Rgba::black(0.88), &Theme::searchText },
        { "folderFill", Rgba::white(0.14), Rgba::white(0.72), &Theme::folderFill },
        { "folderBorder", Rgba::white(0.22), Rgba::black(0.08), &Theme::folderBorder },
        { "folderFillDragging", Rgba::white(0.09), Rgba::white(0.55), &Theme::folderFillDragging },
        { "folderBorderDragging", Rgba::white(0.42), Rgba::black(0.18), &Theme::folderBorderDragging },
        { "ejectFill", Rgba::white(0.16), Rgba::black(0.08), &Theme::ejectFill },
        { "ejectFillHot", Rgba::white(0.32), Rgba::black(0.14), &Theme::ejectFillHot },
        { "selectionFill", Rgba::white(0.1), Rgba::black(0.06), &Theme::selectionFill },
        { "selectionBorder", Rgba::white(0.92), Rgba::black(0.55), &Theme::selectionBorder },
        { "selectionIdle", Rgba::white(0.16), Rgba::black(0.1), &Theme::selectionIdle },
        { "pageDotActive", Rgba::white(0.9), Rgba::black(0.7), &Theme::pageDotActive },
        { "pageDotIdle", Rgba::white(0.28), Rgba::black(0.22), &Theme::pageDotIdle },
    };
    for (const auto& row : rows) {
        EXPECT_EQ((dark.*row.member)(), row.darkValue) << row.name;
        EXPECT_EQ((light.*row.member)(), row.lightValue) << row.name;
    }
    // These are plain numbers rather than Rgba, so they are checked outside the table, and for
    // exact equality.
    EXPECT_EQ(dark.vignetteEdge(), 0.5);
    EXPECT_EQ(light.vignetteEdge(), 0.28);
    EXPECT_EQ(dark.vignetteMid(), 0.18);
    EXPECT_EQ(light.vignetteMid(), 0.1);
}

} // namespace
} // namespace veyra
