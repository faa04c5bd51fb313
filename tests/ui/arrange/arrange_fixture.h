#pragma once
// A grid of a fixed size shown offscreen, arranging an Arrangement over a store in memory, with a
// clock the test moves, and dialogs, removals and file checks answered by the test. Tests compare what
// the grid shows with what the store saved.

#include "core/arrange/arrangement.h"
#include "core/arrange/removal_rule.h"
#include "core/state/state_store.h"
#include "support/numbered_apps.h"
#include "ui/grid/grid_binding.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/tile_arranger.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace veyra::testing {

// What the removal sees on its worker thread: what it was asked to do, whether it works, and a gate
// that holds it until the test opens it.
struct RemovalBench {
    std::mutex lock;
    std::vector<Removal> ran;
    bool works = true;
    std::string reason = "permission denied";
    std::promise<void> opener;
    std::shared_future<void> gate;
    bool held = false;

    RemovalBench() { hold(false); }
    // Later removals wait (`held`) or go through at once.
    void hold(bool wait)
    {
        std::lock_guard guard(lock);
        if (held)
            opener.set_value();
        opener = std::promise<void>();
        gate = opener.get_future().share();
        held = wait;
        if (!held)
            opener.set_value();
    }
    void open() { hold(false); }
    std::vector<std::string> trashed()
    {
        std::lock_guard guard(lock);
        std::vector<std::string> paths;
        for (const auto& r : ran)
            paths.insert(paths.end(), r.trashPaths.begin(), r.trashPaths.end());
        return paths;
    }
    std::size_t count()
    {
        std::lock_guard guard(lock);
        return ran.size();
    }
};

class ArrangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserState start;
        start.settings = { false, 0, GridDensity::compact };
        store = std::make_shared<MemoryStateStore>(start);
        model = std::make_unique<Arrangement>(store);
        // The arranging steps the user made (and undid or redid), as the grid reported them.
        model->subscribe([this](const Arrangement::Change& change) {
            if (change.has(Arrangement::Change::layout)
                && change.cause != Arrangement::Change::Cause::replace)
                ++reports;
        });
        view = makeGrid();
        view->clock = [this] { return now; };
        view->onFolderOpenChange = [this](bool open) { folderEvents.push_back(open); };
        view->onHint = [this](const QString& hint) { hints.push_back(hint); };
        view->onLaunch = [this](const std::string& path) { launched.push_back(path); };
        view->onReveal = [this](const std::string& path) { revealed.push_back(path); };
        binding = std::make_unique<GridBinding>(*model, *view);
        auto& a = arranger();
        a.newFolderID = [this] { return "F" + std::to_string(++folderCount); };
        // Bundles get the × by the real rule over the receipts in `files`; `planned` names others.
        a.removal().removalFor = [this](const std::string& p) -> std::optional<Removal> {
            if (const auto it = planned.find(p); it != planned.end())
                return it->second;
            RemovalFacts facts;
            facts.path = p;
            facts.file = FileFacts { p, false, false };
            facts.hasStoreReceipt = files.count(p + "/" + RemovalRule::receiptPath) > 0;
            return RemovalRule::plan(facts, {});
        };
        a.removal().remove = [bench = bench](const Removal& r) {
            std::shared_future<void> gate;
            {
                std::lock_guard guard(bench->lock);
                bench->ran.push_back(r);
                gate = bench->gate;
            }
            gate.wait();
            std::lock_guard guard(bench->lock);
            return RemovalOutcome { bench->works, bench->works ? std::string() : bench->reason };
        };
        view->onAppRemoved = [this](const std::string& path) { removedApps.push_back(path); };
        a.dialogs.askFolderName = [this](const QString& current, ArrangeDialogs::TextAnswer answer) {
            askedNames.push_back(current);
            answer(nameAnswer);
        };
        a.dialogs.confirmTrash = [this](const QString& name, std::function<void(bool)> answer) {
            confirmations.push_back(name);
            answer(confirmAnswer);
        };
        a.dialogs.trashFailed
            = [this](const QString& name, const QString& reason, std::function<void()> closed) {
                  failures.push_back(name + "|" + reason);
                  closed();
              };
        a.dialogs.confirmUninstall = [this](const QString& name, std::function<void(bool)> answer) {
            uninstallQuestions.push_back(name);
            answer(confirmAnswer);
        };
        a.dialogs.uninstallFailed
            = [this](const QString& name, const QString& reason, std::function<void()> closed) {
                  uninstallFailures.push_back(name + "|" + reason);
                  closed();
              };
        a.dialogs.popUpMenu
            = [this](const std::vector<TileMenuItem>& items, QPoint, ArrangeDialogs::MenuAnswer answer) {
                  menus.push_back(items);
                  suspendedDuringMenu = view->suspendDismiss;
                  std::optional<std::size_t> chosen;
                  for (std::size_t i = 0; i < items.size(); ++i)
                      if (items[i].title == menuChoice)
                          chosen = i;
                  answer(chosen);
              };
        view->resize(1200, 800);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        // A removal still waiting must not outlive the test.
        bench->open();
        binding.reset();
        view.reset();
    }

    std::unique_ptr<GridView> makeGrid();
    TileArranger& arranger() { return view->arranger(); }
    // What the tile of `key` shows; throws (failing the test) when it is not drawn.
    ShownTile drawn(const std::string& key, TileGroupId in = mainGroup) const
    {
        return view->drawnTile(key, in).value();
    }
    bool isDrawn(const std::string& key, TileGroupId in = mainGroup) const
    {
        return view->drawnTile(key, in).has_value();
    }

    void setLayout(const Layout& nodes)
    {
        model->replaceLayout(nodes);
        arranger().begin();
    }
    // The layout shown, held and saved.
    void expectLayout(const Layout& expected)
    {
        EXPECT_EQ(view->nodes(), expected);
        EXPECT_EQ(model->layout(), expected);
        EXPECT_EQ(store->saved().layout, expected);
    }
    const UserState& saved() const { return store->saved(); }

    // View points of the tile at `index` of the grid as shown: its icon's centre, or the empty margin
    // at the bottom of its cell, left or right of the centre line.
    QPoint iconPoint(long index) const
    {
        const Rect icon = view->metrics().iconFrame(view->metrics().cellFrame(index));
        return QPointF(icon.midX() - view->scrollX(), icon.midY()).toPoint();
    }
    QPoint marginPoint(long index, bool right) const
    {
        const Rect cell = view->metrics().cellFrame(index);
        return QPointF(cell.midX() + (right ? 12 : -12) - view->scrollX(), cell.maxY() - 4).toPoint();
    }
    QPoint labelPoint(long index) const
    {
        const Rect label = view->metrics().labelFrame(view->metrics().cellFrame(index));
        return QPointF(label.midX() - view->scrollX(), label.midY()).toPoint();
    }

    QWidget* surface() const { return view->viewport(); }
    void press(QPoint at) { QTest::mousePress(surface(), Qt::LeftButton, {}, at); }
    void moveTo(QPoint at) { QTest::mouseMove(surface(), at); }
    void release(QPoint at) { QTest::mouseRelease(surface(), Qt::LeftButton, {}, at); }
    // Presses at `from`, lifts with a few small steps and moves to `to`, without releasing.
    void lift(QPoint from, QPoint to)
    {
        press(from);
        moveTo(from + QPoint(4, 0));
        moveTo(from + QPoint(12, 4));
        moveTo(to);
    }
    void dragAndDrop(QPoint from, QPoint to)
    {
        lift(from, to);
        release(to);
    }
    void rightClick(QPoint at) { QTest::mouseClick(surface(), Qt::RightButton, {}, at); }
    void keyPress(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(view.get(), key, mods);
    }

    double now = 1000;
    std::shared_ptr<MemoryStateStore> store;
    std::unique_ptr<Arrangement> model;
    std::unique_ptr<GridView> view;
    std::unique_ptr<GridBinding> binding; // the grid's link to `model`
    int reports = 0;
    int folderCount = 0;
    std::vector<bool> folderEvents;
    std::vector<QString> hints;
    std::vector<std::string> launched;
    std::vector<std::string> revealed;
    std::set<std::string> files;
    std::map<std::string, Removal> planned;
    std::shared_ptr<RemovalBench> bench = std::make_shared<RemovalBench>();
    std::vector<std::string> removedApps;
    std::vector<QString> uninstallQuestions;
    std::vector<QString> uninstallFailures;
    std::optional<QString> nameAnswer;
    std::vector<QString> askedNames;
    bool confirmAnswer = true;
    std::vector<QString> confirmations;
    std::vector<QString> failures;
    std::string menuChoice;
    std::vector<std::vector<TileMenuItem>> menus;
    bool suspendedDuringMenu = false;
};

} // namespace veyra::testing
