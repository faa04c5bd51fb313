#pragma once
// A grid of a fixed size shown offscreen, arranging an Arrangement over a store in memory, with a
// clock the test moves, and dialogs, Trash and file checks answered by the test. Tests compare what
// the grid shows with what the store saved.

#include "core/arrange/arrangement.h"
#include "core/state/state_store.h"
#include "support/numbered_apps.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/tile_arranger.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace veyra::testing {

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
        auto& a = arranger();
        a.attach(model.get());
        a.newFolderID = [this] { return "F" + std::to_string(++folderCount); };
        a.fileExists = [this](const std::string& p) { return files.count(p) > 0; };
        a.trash = [this](const std::string& p, std::string& error) {
            trashed.push_back(p);
            if (!trashWorks)
                error = "permission denied";
            return trashWorks;
        };
        a.dialogs.askFolderName = [this](const QString& current) {
            askedNames.push_back(current);
            return nameAnswer;
        };
        a.dialogs.confirmTrash = [this](const QString& name) {
            confirmations.push_back(name);
            return confirmAnswer;
        };
        a.dialogs.trashFailed
            = [this](const QString& name, const QString& reason) { failures.push_back(name + "|" + reason); };
        a.dialogs.popUpMenu
            = [this](const std::vector<TileMenuItem>& items, QPoint) -> std::optional<std::size_t> {
            menus.push_back(items);
            suspendedDuringMenu = view->suspendDismiss;
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].title == menuChoice)
                    return i;
            return std::nullopt;
        };
        view->resize(1200, 800);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
    }
    void TearDown() override { view.reset(); }

    std::unique_ptr<GridView> makeGrid();
    TileArranger& arranger() { return view->arranger(); }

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
    int reports = 0;
    int folderCount = 0;
    std::vector<bool> folderEvents;
    std::vector<QString> hints;
    std::vector<std::string> launched;
    std::vector<std::string> revealed;
    std::set<std::string> files;
    bool trashWorks = true;
    std::vector<std::string> trashed;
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
