/*
 * Checks that a screen's identity gives a usable number, and that a placement picks an index into
 * the list of screen numbers. The mouse and primary screens are given as indexes, the last one as
 * a number to look up in the list.
 */
#include "core/launcher/screen_choice.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using Placement = Preferences::ScreenPlacement;

TEST(ScreenChoiceTest, ScreenNumbersAreStableDistinctAndNeverZero)
{
    const ScreenIdentity a { "DP-1", "DEL", "U2720Q", "ABC123" };
    const ScreenIdentity b { "DP-2", "DEL", "U2720Q", "ABC124" };
    EXPECT_EQ(ScreenChoice::screenNumber(a), ScreenChoice::screenNumber(a));
    EXPECT_NE(ScreenChoice::screenNumber(a), ScreenChoice::screenNumber(b));
    EXPECT_NE(ScreenChoice::screenNumber({}), 0u);
    // Both sets of fields join to "abc", so the number must depend on where each field ends.
    EXPECT_NE(
        ScreenChoice::screenNumber({ "ab", "c", "", "" }), ScreenChoice::screenNumber({ "a", "bc", "", "" }));
}

TEST(ScreenChoiceTest, ChoosesByPlacement)
{
    const std::vector<std::uint32_t> screens { 11, 22, 33 };
    struct Case {
        Placement placement;
        std::optional<std::size_t> mouse;
        std::size_t primary;
        std::uint32_t last;
        std::size_t expected;
    };
    // Unusable choices fall back: mouse 7 is past the three screens and gives primary 1, primary 9
    // gives 0, and last 44 is not listed and gives primary 1.
    const Case cases[] = {
        { Placement::mouse, 2, 0, 0, 2 },
        { Placement::mouse, std::nullopt, 1, 0, 1 },
        { Placement::mouse, 7, 1, 0, 1 },
        { Placement::main, 2, 1, 33, 1 },
        { Placement::main, 2, 9, 33, 0 },
        { Placement::last, 0, 0, 33, 2 },
        { Placement::last, 0, 1, 44, 1 },
        { Placement::last, 0, 1, 0, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenChoice::choose(c.placement, screens, c.mouse, c.primary, c.last), c.expected)
            << rawValue(c.placement) << " last " << c.last;
    EXPECT_EQ(ScreenChoice::choose(Placement::mouse, {}, 0, 0, 0), std::nullopt);
}

} // namespace
} // namespace veyra
