#include "core/geometry/drop_resolver.h"
#include "core/geometry/grid_metrics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veyra;

namespace {

// A row of 100 x 100 cells at x = 0, 100, 200, ... with 60 x 60 icons centred at the top.
DropSlot slotAt(const std::string& id, double x, double y = 0)
{
    return { id, Rect { x, y, 100, 100 }, Rect { x + 20, y + 10, 60, 60 } };
}

std::vector<DropSlot> row(std::initializer_list<const char*> ids)
{
    std::vector<DropSlot> slots;
    double x = 0;
    for (const char* id : ids) {
        slots.push_back(slotAt(id, x));
        x += 100;
    }
    return slots;
}

const std::unordered_set<std::string> none;

TEST(DropResolver, EmptyListInsertsAtTheFront)
{
    EXPECT_EQ(DropResolver::resolve({}, { 50, 50 }, "app:/a", none), DropIntent::reorder(0));
}

TEST(DropResolver, OnlyTheDraggedItemOutsideItsCell)
{
    EXPECT_EQ(DropResolver::resolve(row({ "a" }), { 500, 50 }, "a", { "a" }), DropIntent::reorder(0));
}

TEST(DropResolver, OwnCellKeepsThePosition)
{
    const auto slots = row({ "a", "b", "c", "d" });
    EXPECT_EQ(DropResolver::resolve(slots, { 250, 90 }, "c", none), DropIntent::reorder(2));
    EXPECT_EQ(DropResolver::resolve(slots, { 250, 40 }, "c", { "c" }), DropIntent::reorder(2));
}

TEST(DropResolver, OwnCellWinsOverAnOverlappingIcon)
{
    auto slots = row({ "a", "b" });
    slots[1].icon = Rect { 50, 10, 60, 60 }; // b's icon reaches into a's cell
    EXPECT_EQ(DropResolver::resolve(slots, { 60, 40 }, "a", { "b" }), DropIntent::reorder(0));
    // Dragging something else, the same point merges with b.
    slots.push_back(slotAt("z", 900));
    EXPECT_EQ(DropResolver::resolve(slots, { 60, 40 }, "z", { "b" }), DropIntent::merge("b"));
}

TEST(DropResolver, MergeOnlyOntoMergeableIcons)
{
    const auto slots = row({ "a", "b", "c" });
    const Point onIconOfB { 150, 40 };
    EXPECT_EQ(DropResolver::resolve(slots, onIconOfB, "a", { "b", "c" }), DropIntent::merge("b"));
    // Not mergeable: reorder next to it. b is at 0 without a; the point is right of b's centre.
    EXPECT_EQ(DropResolver::resolve(slots, onIconOfB, "a", none), DropIntent::reorder(1));
    EXPECT_EQ(DropResolver::resolve(slots, onIconOfB, "a", { "c" }), DropIntent::reorder(1));
}

TEST(DropResolver, UnmergeableIconDoesNotHideALaterOne)
{
    auto slots = row({ "a", "b", "c" });
    slots[2].icon = slots[1].icon; // c's icon drawn over b's
    EXPECT_EQ(DropResolver::resolve(slots, { 150, 40 }, "a", { "c" }), DropIntent::merge("c"));
    EXPECT_EQ(DropResolver::resolve(slots, { 150, 40 }, "a", { "b", "c" }), DropIntent::merge("b"));
}

TEST(DropResolver, MarginAroundAnIconReorders)
{
    const auto slots = row({ "a", "b", "c" });
    EXPECT_EQ(DropResolver::resolve(slots, { 105, 40 }, "a", { "b" }), DropIntent::reorder(0));
    EXPECT_EQ(DropResolver::resolve(slots, { 150, 90 }, "a", { "b" }), DropIntent::reorder(1));
}

TEST(DropResolver, ReorderBeforeOrAfterTheNearestCell)
{
    const auto slots = row({ "a", "b", "c", "d" }); // dragging d: a, b, c remain
    struct Case {
        Point point;
        long insertAt;
    };
    const Case cases[] = {
        { { 10, 95 }, 0 }, // left of a's centre
        { { 50, 95 }, 1 }, // exactly on a's centre x: after it
        { { 120, 95 }, 1 }, { { 180, 95 }, 2 }, { { -400, 50 }, 0 }, { { 290, 50 }, 3 }, // right half of c
        { { 150, 5000 }, 2 }, // far below, nearest is b's column
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropResolver::resolve(slots, c.point, "d", none), DropIntent::reorder(c.insertAt))
            << c.point.x << ", " << c.point.y;
}

TEST(DropResolver, EqualDistancesPreferTheEarlierSlot)
{
    // a and b are stacked; the point is on the horizontal line between their centres.
    std::vector<DropSlot> slots { slotAt("a", 0, 0), slotAt("b", 0, 200), slotAt("x", 500) };
    EXPECT_EQ(DropResolver::resolve(slots, { 30, 150 }, "x", none), DropIntent::reorder(0));
    EXPECT_EQ(DropResolver::resolve(slots, { 70, 150 }, "x", none), DropIntent::reorder(1));
}

TEST(DropResolver, NaNPointStillGivesAnIntent)
{
    const auto slots = row({ "a", "b" });
    EXPECT_EQ(
        DropResolver::resolve(slots, { std::nan(""), std::nan("") }, "a", { "b" }), DropIntent::reorder(0));
}

TEST(DropResolver, WorksOnGridFramesAcrossPages)
{
    const auto m = GridMetrics::make({ 1440, 900 }, GridDensity::automatic);
    std::vector<DropSlot> slots;
    for (long i = 0; i < 50; ++i) {
        const Rect cell = m.cellFrame(i);
        slots.push_back({ "app:/" + std::to_string(i), cell, m.iconFrame(cell) });
    }
    // Onto the icon of the first item of page two.
    const Rect target = m.iconFrame(m.cellFrame(45));
    EXPECT_EQ(
        DropResolver::resolve(slots, target.center(), "app:/0", { "app:/45" }), DropIntent::merge("app:/45"));
    // Just left of its cell centre, dragging item 0: item 45 is at 44 without it.
    const Rect cell = m.cellFrame(45);
    EXPECT_EQ(DropResolver::resolve(slots, { cell.midX() - 1, cell.maxY() - 2 }, "app:/0", { "app:/45" }),
        DropIntent::reorder(44));
}

TEST(DropIntent, EqualityByCaseAndPayload)
{
    EXPECT_EQ(DropIntent::reorder(3), DropIntent::reorder(3));
    EXPECT_NE(DropIntent::reorder(3), DropIntent::reorder(4));
    EXPECT_NE(DropIntent::merge("a"), DropIntent::merge("b"));
    EXPECT_NE(DropIntent::reorder(0), DropIntent::merge(""));
    EXPECT_TRUE(DropIntent::merge("a").isMerge());
    EXPECT_EQ(DropIntent::merge("a").targetID(), "a");
    EXPECT_EQ(DropIntent::reorder(7).insertAt(), 7);
}

} // namespace
