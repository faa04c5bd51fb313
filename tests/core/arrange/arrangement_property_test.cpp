/*
 * Plays 200 rounds of 60 random steps against an Arrangement over a store in memory. A step draws
 * apps, a key and a folder from the present state, runs one of fourteen operations and then checks
 * the rules on the model and on the store. The list `installed` is the test's own record of what
 * is on the machine, so an operation that installs or removes an app has to change it together
 * with the model.
 */
#include "core/arrange/arrangement.h"

#include "core/catalog/catalog.h"
#include "core/state/state_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace veyra {
namespace {

// Random sequences of everything a user, a scan and the tray can ask of the arrangement. Whatever
// happens, every installed app is in the layout or hidden (never both, never twice), folders keep
// unique identifiers, and what is saved is what is held.
TEST(ArrangementPropertyTest, RandomCommandsNeverLoseHideTwiceOrDoubleAnApp)
{
    // The fixed seed makes a failure repeatable; the traces name the round, the step and the
    // arguments drawn.
    std::mt19937 random(20261230);
    // Draws from 0 to n - 1, so n must be at least 1. That is why the callers below guard against
    // empty lists.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        auto store = std::make_shared<MemoryStateStore>();
        Arrangement model(store);
        std::vector<std::string> installed;
        for (int i = 0; i < 12; ++i)
            installed.push_back("/A/" + std::to_string(i) + ".app");
        model.reconcile(installed);
        int folders = 0;
        for (int step = 0; step < 60; ++step) {
            // `a` and `b` may be the same app, and either may be hidden or inside a folder, so the
            // commands also meet arguments they have to refuse.
            const std::string a = installed.empty() ? "/none" : installed[pick(int(installed.size()))];
            const std::string b = installed.empty() ? "/none" : installed[pick(int(installed.size()))];
            const Layout& layout = model.layout();
            // The key is that of a top-level node and can therefore name a folder as well as an
            // app.
            const std::string someKey = layout.empty() ? "app:/none" : layout[pick(int(layout.size()))].key();
            std::string someFolder;
            // Ends with the last folder of the layout, or with an empty identifier when there is
            // none.
            for (const auto& node : layout)
                if (node.isFolder())
                    someFolder = *node.folderID();
            const int op = pick(14);
            SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) + " a " + a + " b " + b
                + " key " + someKey + " folder " + someFolder);
            switch (op) {
            case 0:
                // The index runs from -2 to 12, which covers negative positions and ones past the
                // end.
                model.reorder(someKey, pick(15) - 2);
                break;
            case 1:
                model.merge(appKey(a), appKey(b), "F" + std::to_string(++folders));
                break;
            case 2:
                model.merge(appKey(a), someKey, "F" + std::to_string(++folders));
                break;
            case 3:
                model.insert(a, someFolder, pick(4));
                break;
            case 4:
                model.eject(a, someFolder);
                break;
            case 5:
                model.hide(a);
                break;
            case 6:
                model.unhide(a);
                break;
            case 7:
                // Carried out one time in four, so that hidden apps can pile up between two
                // clearings.
                if (pick(4) == 0)
                    model.unhideAll();
                break;
            case 8:
                model.undo();
                break;
            case 9:
                model.redo();
                break;
            case 10:
                model.pin(a);
                model.recordLaunch(b);
                break;
            case 11: {
                // A scan: an app goes or a new one comes.
                if (pick(2) == 0 && !installed.empty())
                    installed.erase(installed.begin() + pick(int(installed.size())));
                else
                    installed.push_back("/B/" + std::to_string(round) + "-" + std::to_string(step) + ".app");
                // The list may have become empty here, which the model treats as a scan that found
                // nothing.
                model.reconcile(installed);
                break;
            }
            case 12:
                // Moved to the Trash (or uninstalled): it has left the machine.
                model.removeApp(a);
                // The record follows the removal; otherwise the check below would report the app
                // as lost.
                std::erase(installed, a);
                break;
            case 13:
                model.rename(someFolder, "n" + std::to_string(step));
                break;
            }

            // A multiset keeps repeated paths, so a count above one reveals an app that is shown
            // twice.
            std::multiset<std::string> shown;
            for (const auto& path : Catalog::apps(model.layout()))
                shown.insert(path);
            std::set<std::string> ids;
            for (const auto& node : model.layout()) {
                if (node.isFolder()) {
                    ASSERT_TRUE(ids.insert(*node.folderID()).second) << "folder ids stay unique";
                }
            }
            for (const auto& path : shown)
                ASSERT_EQ(shown.count(path), 1u) << path << " shown twice";
            for (const auto& path : model.hidden())
                ASSERT_EQ(shown.count(path), 0u) << path << " hidden and shown";
            // Checked from the installed apps to the layout only: a shown app missing from
            // `installed` is not an error here.
            for (const auto& path : installed)
                ASSERT_TRUE(shown.count(path) || model.isHidden(path)) << path << " lost";
            // Compared after each step without a flush, so a command has to have saved by the time
            // it returns.
            ASSERT_EQ(store->saved().layout, model.layout());
            ASSERT_EQ(store->saved().hidden, model.hidden());
            ASSERT_EQ(store->saved().pinned, model.pinned());
        }
    }
}

} // namespace
} // namespace veyra
