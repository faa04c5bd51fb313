/*
 * Drives DragSession with 300 rounds of generated input and checks the layout that results. Each
 * round builds a layout, shows it or one of its folders as a scene, presses an item, moves under a
 * simulated clock and releases. DropApply then turns the outcome into a new layout, which is
 * compared with the first.
 */
#include "core/arrange/drag_session.h"
#include "core/catalog/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace veyra {
namespace {

// Random layouts and random drags through the session, every outcome applied: whatever the user
// does, no application is lost or doubled, folders keep their identifiers unique and never hold
// fewer than two apps unless they already did.
TEST(DragPropertyTest, RandomDragsNeverLoseOrDoubleAnApp)
{
    // The fixed seed makes a failing round repeatable with the same standard library, and the
    // check on drop kinds at the end relies on this sequence too.
    std::mt19937 random(20261230);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    int made = 0;
    std::set<DropOutcome::Kind> kinds;
    for (int round = 0; round < 300; ++round) {
        Layout nodes;
        const int count = 1 + pick(30);
        for (int i = 0; i < count; ++i) {
            const std::string path = "/A/" + std::to_string(round) + "-" + std::to_string(i) + ".app";
            if (pick(5) == 0 && i + 2 < count) {
                // Three members let one leave and still keep the minimum of two. The index makes
                // the identifier unique within the round.
                nodes.push_back(Node::folder("F" + std::to_string(i), "f", { path, path + "2", path + "3" }));
            } else {
                nodes.push_back(Node::app(path));
            }
        }
        // Sorting ignores changes of order but keeps duplicates, so a doubled app still shows up
        // as a difference.
        auto before = Catalog::apps(nodes);
        std::sort(before.begin(), before.end());

        const auto [folderMetrics, panel] = GridMetrics::makeFolder(3, { 800, 600 });
        DragScene scene;
        const FolderEntry* open = nullptr;
        // About one round in three starts inside a folder, the last one in the layout; with no
        // folder present it falls back to the top level.
        if (pick(3) == 0)
            for (const auto& n : nodes)
                if (n.asFolder())
                    open = n.asFolder();
        if (open) {
            for (const auto& p : open->paths)
                scene.items.push_back({ appKey(p), false, p, std::nullopt });
            scene.metrics = folderMetrics;
            scene.panel = panel;
            scene.folderID = open->id;
        } else {
            for (const auto& n : nodes)
                scene.items.push_back({ n.key(), n.isFolder(),
                    n.isApp() ? std::optional(n.asApp()->path) : std::nullopt, n.folderID() });
            GridMetrics m;
            m.columns = 4;
            m.rows = 3;
            m.pageSize = { 800, 600 };
            m.cellSize = { 200, 200 };
            m.iconSize = 120;
            scene.metrics = m;
            // Each pass of the loop above adds exactly one node, so count is also the number of
            // top-level items.
            scene.pageCount = m.pageCount(count);
        }

        double now = 0;
        // The session reads now by reference, so raising it below passes time without sleeping.
        DragSession session([&] { return now; });
        // The scene has at least one item, which pick needs: its upper bound n - 1 must not fall
        // below 0.
        const long index = pick(static_cast<int>(scene.items.size()));
        ASSERT_TRUE(session.press(scene, index, { double(pick(800)), double(pick(600)) }));
        // Some presses are plain clicks: released where they started, at once.
        const int steps = pick(6) == 0 ? 0 : 12;
        for (int step = 0; step < steps; ++step) {
            // Adds 0, 0.3, 0.6 or 0.9, so some ticks see no time pass.
            now += pick(4) * 0.3;
            // Moves range from -10 to 809 across and -10 to 609 down, slightly beyond the 800 by
            // 600 page on every side.
            if (pick(2))
                session.move({ double(pick(820)) - 10, double(pick(620)) - 10 });
            const auto update = session.tick();
            // The test plays the host here: when a tick asks for a folder to open, it supplies
            // that folder's scene so the drag can go on inside.
            if (update.openFolderID) {
                DragScene inside;
                for (const auto& n : nodes)
                    if (n.folderID() == update.openFolderID)
                        for (const auto& p : n.asFolder()->paths)
                            inside.items.push_back({ appKey(p), false, p, std::nullopt });
                inside.metrics = folderMetrics;
                inside.panel = panel;
                inside.folderID = update.openFolderID;
                session.enterFolder(inside);
            }
        }
        const auto outcome = session.release({ double(pick(800)), double(pick(600)) });
        kinds.insert(outcome.kind);
        // The counter runs on across rounds, and the NEW prefix cannot clash with the F
        // identifiers made above.
        const Layout after = DropApply::apply(outcome, nodes, [&] { return "NEW" + std::to_string(++made); });

        auto apps = Catalog::apps(after);
        std::sort(apps.begin(), apps.end());
        ASSERT_EQ(apps, before) << "round " << round;
        std::set<std::string> ids;
        for (const auto& n : after)
            if (const auto* f = n.asFolder()) {
                EXPECT_TRUE(ids.insert(f->id).second) << "round " << round;
                EXPECT_GE(f->paths.size(), 2u) << "round " << round;
            }
    }
    using Kind = DropOutcome::Kind;
    // Equality fails if a kind was never reached, which would leave the checks above untested for
    // it.
    EXPECT_EQ(kinds,
        (std::set<Kind> { Kind::none, Kind::click, Kind::reorder, Kind::merge, Kind::insert, Kind::eject,
            Kind::reorderMember }))
        << "the random drags reach every kind of drop";
}

} // namespace
} // namespace veyra
