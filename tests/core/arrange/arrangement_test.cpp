/*
 * Checks the Arrangement against a store in memory: what a command answers, the layout and lists
 * it leaves, what it saves and which change it reports. The usual path is a starting UserState, a
 * Fixture over it, one or more commands, then a comparison of the model, the store's saved state
 * and the recorded changes. Scans enter through `reconcile`, or through `fitScan` and `applyScan`
 * as two halves. Edits by another program are put into the store with `changeBehind` and taken in
 * by `refresh`. Many cases depend on a scan made first, because it tells the model which apps are
 * installed.
 */
#include "core/arrange/arrangement.h"

#include "core/state/state_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace veyra {
namespace {

using Paths = std::vector<std::string>;
using Change = Arrangement::Change;
using Cause = Change::Cause;

const std::string A = "/A.app", B = "/B.app", C = "/C.app", D = "/D.app", E = "/E.app";

// An arrangement over a store in memory, recording every change it reports.
struct Fixture {
    // Subscribes after the model is built, so `changes` holds what later calls report and nothing
    // from loading. The listener captures `this`, so a fixture has to stay where it was made.
    explicit Fixture(UserState initial = {})
        : store(std::make_shared<MemoryStateStore>(std::move(initial)))
        , model(store)
    {
        model.subscribe([this](const Change& change) { changes.push_back(change); });
    }
    // Declared before `model`: members are initialised in declaration order, and the model's
    // constructor takes the store.
    std::shared_ptr<MemoryStateStore> store;
    Arrangement model;
    std::vector<Change> changes;
};

UserState withLayout(Layout layout)
{
    UserState s;
    s.layout = std::move(layout);
    return s;
}

// One arranging command, the layout it leaves (shown and saved) and the one change it reports.
struct LayoutCase {
    const char* name;
    Layout before;
    // Answers whether the command changed anything.
    std::function<bool(Arrangement&)> command;
    Layout after;
};

// A fresh fixture for each case makes the expected single write and single change those of the one
// command. The table also fixes the placing rules. A merge puts the target first and the folder in
// the target's place, so A onto C in A B C gives B, {C, A}. An ejected app lands directly after
// its folder.
TEST(ArrangementTest, EachLayoutCommandSavesAndReportsOnce)
{
    const Layout abc { Node::app(A), Node::app(B), Node::app(C) };
    const Layout folder { Node::folder("F", "Work", { A, B, C }), Node::app(D) };
    // The merge drop names the dragged key and the target's key. The member drop names no target
    // but an index, the member's path and the folder. Only the merge needs a new folder
    // identifier, so the member drop is given an empty function for it.
    const DropOutcome mergeDrop { DropOutcome::Kind::merge, appKey(A), appKey(C), 0, "", "" };
    const DropOutcome memberDrop { DropOutcome::Kind::reorderMember, appKey(A), "", 2, A, "F" };
    const LayoutCase cases[] = {
        { "reorder", abc, [](Arrangement& m) { return m.reorder(appKey(A), 2); },
            { Node::app(B), Node::app(C), Node::app(A) } },
        { "merge", abc, [](Arrangement& m) { return m.merge(appKey(A), appKey(C), "N"); },
            { Node::app(B), Node::folder("N", "文件夹", { C, A }) } },
        { "insert", { Node::app(D), Node::folder("F", "Work", { A, B }) },
            [](Arrangement& m) { return m.insert(D, "F", 1); }, { Node::folder("F", "Work", { A, D, B }) } },
        { "eject", folder, [](Arrangement& m) { return m.eject(B, "F"); },
            { Node::folder("F", "Work", { A, C }), Node::app(B), Node::app(D) } },
        { "rename trims", folder, [](Arrangement& m) { return m.rename("F", "  Games "); },
            { Node::folder("F", "Games", { A, B, C }), Node::app(D) } },
        { "drop onto an app", abc, [&](Arrangement& m) { return m.drop(mergeDrop, [] { return "N"; }); },
            { Node::app(B), Node::folder("N", "文件夹", { C, A }) } },
        { "drop inside a folder", folder, [&](Arrangement& m) { return m.drop(memberDrop, {}); },
            { Node::folder("F", "Work", { B, C, A }), Node::app(D) } },
        { "remove a trashed app", folder, [](Arrangement& m) { return m.removeApp(C); },
            { Node::folder("F", "Work", { A, B }), Node::app(D) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(withLayout(c.before));
        EXPECT_TRUE(c.command(f.model));
        EXPECT_EQ(f.model.layout(), c.after);
        EXPECT_EQ(f.store->saved().layout, c.after);
        // One write per command: neither a second save of the same layout nor a save left for a
        // later flush.
        EXPECT_EQ(f.store->writes(StatePart::layout), 1);
        ASSERT_EQ(f.changes.size(), 1u);
        EXPECT_EQ(f.changes[0].parts, unsigned(Change::layout));
        EXPECT_EQ(f.changes[0].cause, Cause::edit);
    }
}

// A command without effect has to answer false and leave store and listeners alone, or the grid
// would be laid out again for nothing.
TEST(ArrangementTest, CommandsThatChangeNothingWriteAndReportNothing)
{
    const Layout abc { Node::app(A), Node::app(B), Node::app(C) };
    // The cases are moves to the place already held, unknown keys, a merge of an app with itself,
    // lists that lack the app, an empty history, a setting that already has the value, and a drop
    // that was only a click.
    const std::function<bool(Arrangement&)> cases[] = {
        [](Arrangement& m) { return m.reorder(appKey(A), 0); },
        [](Arrangement& m) { return m.reorder("app:/nowhere", 1); },
        [](Arrangement& m) { return m.merge(appKey(A), appKey(A), "N"); },
        [](Arrangement& m) { return m.rename("nope", "X"); },
        [](Arrangement& m) { return m.unhide(A); },
        [](Arrangement& m) { return m.unpin(A); },
        [](Arrangement& m) { return m.reorderPinned(A, 3); },
        [](Arrangement& m) { return m.undo(); },
        [](Arrangement& m) { return m.redo(); },
        [](Arrangement& m) { return m.setShowRecents(true); },
        [](Arrangement& m) { return m.clearRecents(); },
        [](Arrangement& m) {
            return m.drop({ DropOutcome::Kind::click, appKey(A), "", 0, "", "" }, {});
        },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Fixture f(withLayout(abc));
        EXPECT_FALSE(cases[i](f.model));
        EXPECT_TRUE(f.changes.empty());
        // The counts are added up, so a single write to one of these four parts fails the case.
        EXPECT_EQ(f.store->writes(StatePart::layout) + f.store->writes(StatePart::pinned)
                + f.store->writes(StatePart::hidden) + f.store->writes(StatePart::settings),
            0);
    }
}

// One hide touches three things: the layout, the hidden list and the pins. They are reported
// together as one change. Undo takes back the first two only.
TEST(ArrangementTest, HidingTakesTheAppOutUnpinsItAndUndoShowsItAgain)
{
    UserState start = withLayout({ Node::folder("F", "Work", { A, B }), Node::app(C) });
    start.pinned = { B, C };
    Fixture f(start);
    ASSERT_TRUE(f.model.hide(B));
    // Without B the folder holds A alone; a folder of one dissolves and its app takes the folder's
    // place.
    EXPECT_EQ(f.model.layout(), (Layout { Node::app(A), Node::app(C) })) << "the folder dissolves";
    EXPECT_EQ(f.store->saved().hidden, Paths { B });
    EXPECT_EQ(f.store->saved().pinned, Paths { C });
    ASSERT_EQ(f.changes.size(), 1u);
    // The band is among the parts because B was pinned. The undo further down leaves the pins
    // alone and so reports only the layout and the hidden list.
    EXPECT_EQ(f.changes[0].parts, unsigned(Change::layout | Change::hidden | Change::band));

    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(f.store->saved().layout, start.layout);
    EXPECT_TRUE(f.store->saved().hidden.empty());
    EXPECT_EQ(f.store->saved().pinned, Paths { C }) << "undo does not pin again";
    EXPECT_EQ(f.changes.back().parts, unsigned(Change::layout | Change::hidden));
    EXPECT_EQ(f.changes.back().cause, Cause::undo);

    ASSERT_TRUE(f.model.redo());
    EXPECT_EQ(f.store->saved().layout, (Layout { Node::app(A), Node::app(C) }));
    EXPECT_EQ(f.store->saved().hidden, Paths { B });
    EXPECT_EQ(f.changes.back().cause, Cause::redo);
}

// Refused commands must leave no undo step behind and keep an app from having two places, whether
// these are two folders or a folder and the hidden list.
TEST(ArrangementTest, AHiddenAppOrOneInAnotherFolderIsNotPutInTwice)
{
    UserState start
        = withLayout({ Node::folder("F", "Work", { A, B }), Node::folder("G", "Play", { C, D }) });
    start.hidden = { E, "/other.app" };
    Fixture f(start);
    // This scan matches the layout and the hidden list already, so it reports nothing; the check
    // for no changes at the end counts on that.
    f.model.reconcile({ A, B, C, D, E, "/other.app" });
    EXPECT_FALSE(f.model.hide(E)) << "hidden already: an undo step would show it nowhere";
    EXPECT_FALSE(f.model.history().canUndo());
    EXPECT_FALSE(f.model.insert(E, "F", 0)) << "a hidden app stays out";
    EXPECT_FALSE(f.model.insert(C, "F", 0)) << "C is in G: it would be in two folders";
    EXPECT_EQ(f.store->saved().layout, start.layout);
    EXPECT_EQ(f.store->saved().hidden, start.hidden);
    EXPECT_TRUE(f.changes.empty());
}

// The layout goes A B C, then A B C D after the scan, A C D and A D after the two hides, and A D B
// once B is shown again. B does not return to its old second place.
TEST(ArrangementTest, UnhidingPutsAnInstalledAppBackAtTheEnd)
{
    Fixture f(withLayout({ Node::app(A), Node::app(B), Node::app(C) }));
    // The scan adds D and tells the model what is installed; `unhide` puts back only an app it
    // knows to be installed.
    f.model.reconcile({ A, B, C, D });
    ASSERT_TRUE(f.model.hide(B));
    ASSERT_TRUE(f.model.hide(C));
    ASSERT_TRUE(f.model.unhide(B));
    EXPECT_EQ(f.store->saved().layout, (Layout { Node::app(A), Node::app(D), Node::app(B) }));
    EXPECT_EQ(f.store->saved().hidden, Paths { C });
    EXPECT_EQ(f.changes.back().parts, unsigned(Change::hidden | Change::layout));
    EXPECT_FALSE(f.model.history().canUndo()) << "the shown app is not undone by the steps before";

    // Hiding A leaves D B, with C and A hidden. A was hidden after C but comes back before it,
    // because the scan's order decides.
    f.model.hide(A);
    f.model.unhideAll();
    EXPECT_EQ(f.store->saved().layout, (Layout { Node::app(D), Node::app(B), Node::app(A), Node::app(C) }))
        << "in scan order";
    EXPECT_TRUE(f.store->saved().hidden.empty());
}

// No scan has named E as installed, so it leaves the hidden list without entering the layout, and
// the change names the hidden list alone.
TEST(ArrangementTest, UnhidingAnAppThatIsNotInstalledOnlyForgetsIt)
{
    UserState start = withLayout({ Node::app(A) });
    start.hidden = { E };
    Fixture f(start);
    ASSERT_TRUE(f.model.unhide(E));
    EXPECT_EQ(f.store->saved().layout, (Layout { Node::app(A) }));
    EXPECT_EQ(f.changes.back().parts, unsigned(Change::hidden));
}

// Follows the band's two lists through their rules: a new pin goes to the front, a repeated launch
// moves up instead of being listed twice, and both lists have a maximum length.
TEST(ArrangementTest, PinsAndLaunchesChangeTheBand)
{
    UserState start;
    start.settings.showRecents = false;
    Fixture f(start);
    // The band starts switched off, so the first pin reports the settings as well. The next pins
    // find it on and report the band only.
    ASSERT_TRUE(f.model.pin(A));
    EXPECT_TRUE(f.store->saved().settings.showRecents) << "pinning turns the band on";
    EXPECT_EQ(f.changes.back().parts, unsigned(Change::band | Change::settings));
    f.model.pin(B);
    f.model.pin(C);
    EXPECT_EQ(f.store->saved().pinned, (Paths { C, B, A }));
    EXPECT_EQ(f.changes.back().parts, unsigned(Change::band));
    // An index past the end means the last place: C moves from the front of C B A to give B A C.
    ASSERT_TRUE(f.model.reorderPinned(C, 99));
    EXPECT_EQ(f.store->saved().pinned, (Paths { B, A, C }));
    ASSERT_TRUE(f.model.unpin(A));
    EXPECT_EQ(f.store->saved().pinned, (Paths { B, C }));

    // Two pins are left, and 17 more would make 19. The list stops at 16, with the newest still in
    // front.
    for (int i = 0; i < 17; ++i)
        f.model.pin("/P" + std::to_string(i) + ".app");
    EXPECT_EQ(f.store->saved().pinned.size(), 16u);
    EXPECT_EQ(f.store->saved().pinned.front(), "/P16.app");

    f.model.recordLaunch(A);
    f.model.recordLaunch(B);
    f.model.recordLaunch(A);
    // A was launched first and third, B second. The list names A once, at the front, while the
    // count remembers both of its launches.
    EXPECT_EQ(f.store->saved().recents, (Paths { A, B }));
    EXPECT_EQ(f.store->saved().counts, (JsonLists::Counts { { A, 2 }, { B, 1 } }));
    EXPECT_EQ(f.changes.back().parts, unsigned(Change::band));
    // 25 further launches go past the limit of 24 for recent apps.
    for (int i = 0; i < 25; ++i)
        f.model.recordLaunch("/R" + std::to_string(i) + ".app");
    EXPECT_EQ(f.store->saved().recents.size(), 24u);

    // Clearing takes the launch counts along with the list but does not touch the pins.
    ASSERT_TRUE(f.model.clearRecents());
    EXPECT_TRUE(f.store->saved().recents.empty());
    EXPECT_TRUE(f.store->saved().counts.empty());
    EXPECT_EQ(f.store->saved().pinned.size(), 16u) << "pins stay";
}

// One more than the largest 64-bit value would be a signed overflow, which is undefined, so the
// count has to stop there.
TEST(ArrangementTest, ALaunchCountAtTheTopStaysThere)
{
    UserState start;
    start.counts[A] = std::numeric_limits<std::int64_t>::max();
    Fixture f(start);
    f.model.recordLaunch(A);
    EXPECT_EQ(f.store->saved().counts.at(A), std::numeric_limits<std::int64_t>::max());
}

TEST(ArrangementTest, TheBandListsKnownPinsThenRecents)
{
    UserState start;
    start.pinned = { "/gone.app", B };
    start.recents = { B, C, A };
    Fixture f(start);
    const std::unordered_set<std::string> known { A, B, C };
    // The pin that is not in `known` is skipped, B comes from the pins and not again from the
    // recents, C follows, and the limit of 2 cuts off A.
    EXPECT_EQ(f.model.bandPaths(known, 2), (Paths { B, C }));
    // The paths given as the third argument come first. C is the only recent app not among them,
    // so the result has three entries although five are allowed.
    EXPECT_EQ(f.model.bandPaths(known, 5, Paths { A, B }), (Paths { A, B, C }));
    EXPECT_TRUE(f.model.bandPaths(known, 0).empty());
}

// Steps recorded before a scan have to stay usable after it, so the layout an undo returns to is
// fitted to what is installed now.
TEST(ArrangementTest, AScanFitsTheLayoutForgetsUninstalledHiddenAppsAndUndoGoesOnAcrossIt)
{
    UserState start = withLayout({ Node::app(A), Node::folder("F", "Work", { B, C }), Node::app(D) });
    start.hidden = { E, "/gone.app" };
    Fixture f(start);
    // Gives D, A, F{B, C}, and one step to undo.
    f.model.reorder(appKey(D), 0);
    ASSERT_TRUE(f.model.history().canUndo());
    // B is gone, so F is left with C and dissolves into it; the new app goes to the end. E stays
    // hidden because the scan found it, while the other hidden app is forgotten.
    ASSERT_TRUE(f.model.reconcile({ A, C, D, E, "/new.app" }));
    EXPECT_EQ(f.store->saved().layout,
        (Layout { Node::app(D), Node::app(A), Node::app(C), Node::app("/new.app") }));
    EXPECT_EQ(f.store->saved().hidden, Paths { E });
    EXPECT_EQ(f.changes.back().parts, unsigned(Change::layout | Change::hidden));
    EXPECT_EQ(f.changes.back().cause, Cause::scan);
    // Undoing the reorder after the scan neither brings back the removed B nor drops the new app.
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(f.model.layout(), (Layout { Node::app(A), Node::app(C), Node::app(D), Node::app("/new.app") }));
    // The reorder was the only step: the scan itself adds none.
    EXPECT_FALSE(f.model.history().canUndo());

    // Taken as a base because the reorder, the scan and the undo have already written the layout.
    const int writes = f.store->writes(StatePart::layout);
    EXPECT_FALSE(f.model.reconcile({ A, C, D, E, "/new.app" })) << "the same scan again";
    EXPECT_EQ(f.store->writes(StatePart::layout), writes);
}

// The reproduction: one start whose scan found nothing (another XDG_DATA_DIRS, an unmounted volume)
// used to reconcile the layout to nothing, and the next normal start showed loose apps.
TEST(ArrangementTest, AScanThatFindsNothingKeepsTheLayoutAndTheHiddenApps)
{
    UserState start = withLayout({ Node::app(A), Node::folder("F", "Work", { B, C }), Node::app(D) });
    start.hidden = { E };
    Fixture f(start);
    // Taken literally, an empty scan would remove every app. It is treated as a scan that could
    // not see them, and nothing is written.
    f.model.reconcile({});
    EXPECT_EQ(f.model.layout(), start.layout);
    EXPECT_EQ(f.model.hidden(), Paths { E });
    EXPECT_EQ(f.store->writes(StatePart::layout), 0);
    // The next real scan still takes out what is gone.
    ASSERT_TRUE(f.model.reconcile({ A, B, D }));
    // C is missing from this scan, so F holds B alone and dissolves. E is not installed any more
    // either.
    EXPECT_EQ(f.model.layout(), (Layout { Node::app(A), Node::app(B), Node::app(D) }));
}

// "vorela.includeDesktopEntries" turned off: a scan without desktop entries is the user's wish, not an
// empty scan. Their apps leave the layout (the save keeps the one before as the previous layout), while
// what the user said of them (hidden, the words they are found by) stays for when they are let in again.
TEST(ArrangementTest, DesktopEntriesLeftOutBySettingLeaveTheLayoutEvenWhenNothingIsFound)
{
    const std::string x = "/share/applications/x.desktop", y = "/share/applications/y.desktop";
    const std::string h = "/share/applications/h.desktop";
    // The start mixes bundles and desktop entries, inside and outside a folder, and the hidden
    // list has one of each kind, so the two can be seen to be treated differently.
    UserState start = withLayout({ Node::app(x), Node::folder("F", "Work", { A, y, B }), Node::app(C) });
    start.hidden = { h, "/gone.app" };
    start.aliases = { { x, { "browser" } }, { "/gone.app", { "old" } } };
    struct Case {
        const char* name;
        Paths found;
        Layout layout;
    } cases[] = {
        { "nothing found", {}, { Node::folder("F", "Work", { A, B }), Node::app(C) } },
        { "bundles found", { A, C }, { Node::app(A), Node::app(C) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(start);
        // The second argument says that desktop entries were left out on purpose. With nothing
        // found, x and y go while A, B and C stay, as an empty scan proves nothing about bundles.
        // With A and C found, B goes too, and F dissolves into A.
        ASSERT_TRUE(f.model.reconcile(c.found, true));
        EXPECT_EQ(f.model.layout(), c.layout);
        EXPECT_EQ(f.store->saved().layout, f.model.layout());
        // The hidden desktop entry stays in both cases. The hidden bundle is forgotten only when
        // the scan found something, and so can show that it is gone.
        EXPECT_EQ(f.model.hidden(), c.found.empty() ? (Paths { h, "/gone.app" }) : (Paths { h }));
        EXPECT_TRUE(f.model.aliases().count(x));
    }
    // Without the setting the same empty scan still keeps everything.
    Fixture kept(start);
    EXPECT_FALSE(kept.model.reconcile({}));
    EXPECT_EQ(kept.model.layout(), start.layout);
}

// The scan's choice goes with its fit to the worker, and with a fit made again after an edit.
TEST(ArrangementTest, AFitMadeAgainAfterAnEditKeepsWhatTheScanLeftOut)
{
    const std::string x = "/share/applications/x.desktop";
    Fixture f(withLayout({ Node::app(x), Node::app(A), Node::app(B) }));
    // An empty scan with desktop entries left out: x should go, while A and B stay.
    Arrangement::ScanFit fit = Arrangement::fitScan(f.model.scanBasis(), {}, true);
    ASSERT_TRUE(f.model.reorder(appKey(B), 0));
    ASSERT_FALSE(f.model.isCurrent(fit));
    // The reorder made the layout B, x, A and the fit stale, so it is made again here. If the flag
    // were lost on the way, the empty scan would keep x.
    ASSERT_TRUE(f.model.applyScan(std::move(fit)));
    EXPECT_EQ(f.model.layout(), (Layout { Node::app(B), Node::app(A) }));
}

// A restore swaps two layouts: the kept one is fitted and becomes current, and the replaced one is
// kept in its stead. A second restore therefore leads back.
TEST(ArrangementTest, RestoringThePreviousLayoutFitsItToTheScanAndRestoringAgainUndoesIt)
{
    UserState start = withLayout({ Node::app(A), Node::app(B) });
    start.hidden = { D };
    Fixture f(start);
    const Layout kept { Node::folder("F", "Work", { B, C, D }), Node::app(A), Node::app("/gone.app") };
    f.store->setPrevious({ Store::Reading::Status::ok, kept });
    // Adds C and E at the end, while the hidden D stays out: A B C E. The move to index 5 then
    // ends at the last place, giving B C E A.
    f.model.reconcile({ A, B, C, D, E });
    f.model.reorder(appKey(A), 5);
    const Layout before = f.model.layout();
    // Drops the changes of the scan and the move, so that the one expected below belongs to the
    // restore.
    f.changes.clear();

    ASSERT_EQ(f.model.restorePrevious(), Arrangement::Restore::restored);
    // The app gone since stays out, the hidden one stays hidden, the new one comes at the end.
    const Layout restored { Node::folder("F", "Work", { B, C }), Node::app(A), Node::app(E) };
    EXPECT_EQ(f.model.layout(), restored);
    EXPECT_EQ(f.store->saved().layout, restored);
    EXPECT_EQ(f.store->previousLayout(), (Store::Reading { Store::Reading::Status::ok, before }));
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_EQ(f.changes[0].parts, unsigned(Change::layout));
    EXPECT_EQ(f.changes[0].cause, Cause::replace);
    // The restore is taken back by restoring again, not by an undo.
    EXPECT_FALSE(f.model.history().canUndo()) << "the history starts over";

    ASSERT_EQ(f.model.restorePrevious(), Arrangement::Restore::restored);
    EXPECT_EQ(f.model.layout(), before);
    EXPECT_EQ(f.store->previousLayout().layout, restored);
}

// A kept layout is named by its slot and its time together. The slot alone could mean another
// layout once newer ones have pushed the rest along.
TEST(ArrangementTest, AnyKeptArrangementCanBeChosenByWhenItWasKeptAndWhatItBringsBack)
{
    using Status = Store::Reading::Status;
    Fixture f(withLayout({ Node::app(A), Node::app(B), Node::app(C) }));
    f.model.reconcile({ A, B, C });
    const Layout now = f.model.layout();
    const Layout older { Node::folder("F", "Work", { A, B }), Node::folder("G", "Play", { C, "/gone.app" }) };
    // A slot, a time and what was read there. Slot 1 is absent, so slots need not be consecutive.
    f.store->setKept({
        { 0, 300, { Status::ok, now } },
        { 2, 200, { Status::unreadable, {} } },
        { 3, 100, { Status::ok, older } },
    });
    // The counts are those of the arrangement a restore would make: the gone app is left out, and
    // the folder it leaves with one app dissolves.
    const std::vector<Arrangement::KeptLayout> expected {
        { "0@300", 0, 300, true, 0, 3, true },
        { "2@200", 2, 200, false, 0, 0, false },
        { "3@100", 3, 100, true, 1, 3, false },
    };
    // A row holds the identifier, slot, time, whether it can be read, the number of folders and of
    // apps, and whether it equals the present layout. For the oldest, G loses its missing app and
    // dissolves, which leaves one folder and the three apps A, B and C.
    EXPECT_EQ(f.model.keptLayouts(), expected);

    struct Case {
        std::string id;
        Arrangement::Restore result;
    };
    for (const Case& c : std::initializer_list<Case> {
             { "3@999", Arrangement::Restore::gone }, // listed before the kept ones moved on
             { "2@200", Arrangement::Restore::unreadable },
             { "0@300", Arrangement::Restore::unchanged },
             { "garbage", Arrangement::Restore::gone },
         }) {
        // Slot 3 does hold a layout, but one kept at 100, not at 999, so it must not be restored
        // in place of the one asked for.
        EXPECT_EQ(f.model.restorePrevious(c.id), c.result) << c.id;
        EXPECT_EQ(f.model.layout(), now) << c.id;
    }
    EXPECT_EQ(f.store->writes(StatePart::layout), 0);

    // A slot that holds another one by now: the time finds it where it moved.
    f.store->setKept({ { 0, 400, { Status::ok, { Node::app(C) } } }, { 4, 100, { Status::ok, older } } });
    // Slot 3 is empty by now, and the layout kept at 100 is found in slot 4.
    ASSERT_EQ(f.model.restorePrevious("3@100"), Arrangement::Restore::restored);
    const Layout restored { Node::folder("F", "Work", { A, B }), Node::app(C) };
    EXPECT_EQ(f.model.layout(), restored);
    EXPECT_EQ(f.store->saved().layout, restored);
    // The replaced one is kept as the newest; the others stay, one slot older.
    const auto kept = f.store->keptLayouts();
    // Two were kept before and three are now: the restored layout stays in the list as well.
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].reading, (Store::Reading { Status::ok, now }));
    EXPECT_EQ(kept[1].reading.layout, (Layout { Node::app(C) }));
    EXPECT_EQ(kept[2].reading.layout, older);
}

TEST(ArrangementTest, WithoutAReadablePreviousLayoutARestoreChangesNothing)
{
    using Status = Store::Reading::Status;
    const Layout current { Node::app(A), Node::app(B) };
    const struct {
        Store::Reading kept;
        Arrangement::Restore result;
    } cases[] = {
        { {}, Arrangement::Restore::missing },
        { { Status::unreadable, {} }, Arrangement::Restore::unreadable },
        { { Status::ok, current }, Arrangement::Restore::unchanged },
    };
    // The three cases are no kept layout, one that cannot be read and one equal to the current
    // layout. They differ only in the answer; the layout, the kept one and the listeners are left
    // alone.
    for (const auto& c : cases) {
        Fixture f(withLayout(current));
        f.store->setPrevious(c.kept);
        // An unreadable layout counts as kept, so its restore can answer `unreadable` instead of
        // `missing`.
        EXPECT_EQ(f.model.keepsPreviousLayout(), c.kept.status != Status::missing);
        EXPECT_EQ(f.model.restorePrevious(), c.result);
        EXPECT_EQ(f.model.layout(), current);
        EXPECT_EQ(f.store->writes(StatePart::layout), 0);
        EXPECT_EQ(f.store->previousLayout(), c.kept);
        EXPECT_TRUE(f.changes.empty());
    }
}

// The reconcile of a scan in the halves a worker runs: for each case, fitting on a copy (here on
// another thread) and applying leaves what the one-step reconcile leaves, with the same one Change.
TEST(ArrangementTest, AScanFittedOnAWorkerEndsAsTheReconcileDoes)
{
    const struct {
        const char* name;
        UserState start;
        Paths scan;
    } cases[] = {
        { "nothing changes", withLayout({ Node::app(A), Node::app(B) }), { A, B } },
        { "an app leaves a folder that dissolves",
            withLayout({ Node::folder("F", "Work", { A, B }), Node::app(C) }), { A, C } },
        { "new apps come at the end", withLayout({ Node::app(B) }), { A, B, C } },
        { "the scan found nothing", withLayout({ Node::app(A), Node::folder("F", "Work", { B, C }) }), {} },
        { "a hidden app is uninstalled",
            [] {
                UserState s = withLayout({ Node::app(A) });
                s.hidden = { B, C };
                s.aliases = { { C, { "word" } }, { A, { "other" } } };
                return s;
            }(),
            { A, B } },
        { "an empty layout", {}, { C, A } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Twins from the same start: `sync` runs the whole reconcile, `split` the two halves, and
        // they are compared part by part afterwards.
        Fixture sync(c.start), split(c.start);
        const bool changed = sync.model.reconcile(c.scan);
        Arrangement::ScanFit fit;
        // The basis is captured on this thread before the worker starts, so the worker works on
        // its copy and never touches the model.
        std::thread worker(
            [&, basis = split.model.scanBasis()] { fit = Arrangement::fitScan(basis, c.scan); });
        // The join comes before `fit` is read; until then the worker may still be writing it.
        worker.join();
        ASSERT_TRUE(split.model.isCurrent(fit));
        EXPECT_EQ(split.model.applyScan(std::move(fit)), changed);
        EXPECT_EQ(split.model.layout(), sync.model.layout());
        EXPECT_EQ(split.model.hidden(), sync.model.hidden());
        EXPECT_EQ(split.model.aliases(), sync.model.aliases());
        EXPECT_EQ(split.model.installed(), sync.model.installed());
        EXPECT_EQ(split.store->saved(), sync.store->saved());
        // An assertion rather than an expectation, because the loop below indexes both lists by
        // the same number.
        ASSERT_EQ(split.changes.size(), sync.changes.size());
        for (std::size_t i = 0; i < sync.changes.size(); ++i) {
            EXPECT_EQ(split.changes[i].parts, sync.changes[i].parts);
            EXPECT_EQ(split.changes[i].cause, sync.changes[i].cause);
        }
    }
}

// A fit made before an edit describes a layout that is no more. `applyScan` has to notice this and
// fit the edited layout, or the user's change would be lost.
TEST(ArrangementTest, AnEditMadeWhileAScanIsFittedSurvivesIt)
{
    const struct {
        const char* name;
        std::function<void(Arrangement&)> edit;
        Layout after; // of the scan { A, C, D, E }
    } cases[] = {
        { "a reorder", [](Arrangement& m) { m.reorder(appKey(D), 0); },
            { Node::app(D), Node::app(A), Node::app(C), Node::app(E) } },
        { "a folder made", [](Arrangement& m) { m.merge(appKey(A), appKey(C), "N"); },
            { Node::folder("N", "文件夹", { C, A }), Node::app(D), Node::app(E) } },
        { "a hide", [](Arrangement& m) { m.hide(C); }, { Node::app(A), Node::app(D), Node::app(E) } },
        { "a replace",
            [](Arrangement& m) {
                m.replaceLayout({ Node::app(D), Node::app(B) });
            },
            { Node::app(D), Node::app(A), Node::app(C), Node::app(E) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(withLayout({ Node::app(A), Node::app(B), Node::app(C), Node::app(D) }));
        // Fitted before the edit runs, in the order in which a worker and a user can overlap.
        Arrangement::ScanFit fit = Arrangement::fitScan(f.model.scanBasis(), { A, C, D, E });
        c.edit(f.model);
        EXPECT_FALSE(f.model.isCurrent(fit));
        ASSERT_TRUE(f.model.applyScan(std::move(fit)));
        // In the replace case D B loses the missing B and gains A, C and E in scan order. In the
        // hide case C was found by the scan but stays out, as it is hidden.
        EXPECT_EQ(f.model.layout(), c.after);
        EXPECT_EQ(f.store->saved().layout, c.after);
    }
    // A change of the band alone does not make the fit stale.
    Fixture f(withLayout({ Node::app(A) }));
    // The launch and the setting touch neither the layout nor the hidden list, so the fit can be
    // applied as it is.
    const Arrangement::ScanFit fit = Arrangement::fitScan(f.model.scanBasis(), { A, B });
    f.model.recordLaunch(A);
    f.model.setShowRecents(false);
    EXPECT_TRUE(f.model.isCurrent(fit));
}

// Two steps back, a third that finds nothing, and two forward again.
TEST(ArrangementTest, UndoAndRedoWalkTheSteps)
{
    Fixture f(withLayout({ Node::app(A), Node::app(B), Node::app(C) }));
    f.model.reorder(appKey(A), 2); // B C A
    f.model.merge(appKey(B), appKey(C), "N"); // N{C,B} A
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(f.store->saved().layout, (Layout { Node::app(B), Node::app(C), Node::app(A) }));
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(f.store->saved().layout, (Layout { Node::app(A), Node::app(B), Node::app(C) }));
    EXPECT_FALSE(f.model.undo());
    ASSERT_TRUE(f.model.redo());
    ASSERT_TRUE(f.model.redo());
    // The redone folder has the identifier it was first made with, so redo brings back the layout
    // instead of merging anew.
    EXPECT_EQ(f.store->saved().layout, (Layout { Node::folder("N", "文件夹", { C, B }), Node::app(A) }));
    // Drops the recorded steps, so even the merge just redone can no longer be undone.
    f.model.restartHistory();
    EXPECT_FALSE(f.model.undo());
}

// The removal is no step of its own: a single undo takes back the reorder, from C A to A C. B is
// missing from that older layout too, since the app has left the machine.
TEST(ArrangementTest, TrashingAnAppTakesItOutOfEveryStep)
{
    Fixture f(withLayout({ Node::app(A), Node::app(B), Node::app(C) }));
    f.model.reorder(appKey(A), 2); // B C A
    ASSERT_TRUE(f.model.removeApp(B));
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(f.store->saved().layout, (Layout { Node::app(A), Node::app(C) }));
}

// A removal the tool reported done while the app stayed installed: the scan after it finds the app
// again, which goes back to where it was instead of the end of the grid.
TEST(ArrangementTest, ARemovedAppThatIsStillInstalledKeepsItsPlace)
{
    // One removal: the layout before it, the app taken out, what the user does before the next
    // scan, what that scan finds and the layout expected then.
    struct Case {
        const char* name;
        Layout before;
        std::string removed;
        std::function<void(Arrangement&)> meanwhile;
        Paths scan;
        Layout after;
    };
    const Layout folder3 { Node::folder("F", "Work", { A, B, C }), Node::app(D) };
    const Layout folder2 { Node::app(D), Node::folder("F", "Work", { A, B }), Node::app(C) };
    const auto nothing = [](Arrangement&) {};
    // A top-level app returns to its old index: C was at 2, the move leaves B D A, and the result
    // is B D C A. An app from a folder returns to that folder wherever it now stands, and a
    // dissolved folder is made again with its identifier and name.
    const std::vector<Case> cases = {
        { "on the top level", { Node::app(A), Node::app(B), Node::app(C), Node::app(D) }, B, nothing,
            { A, B, C, D }, { Node::app(A), Node::app(B), Node::app(C), Node::app(D) } },
        { "in a folder", folder3, B, nothing, { A, B, C, D }, folder3 },
        { "in the folder it dissolved", folder2, B, nothing, { A, B, C, D }, folder2 },
        { "in a folder, after a move meanwhile", folder3, B, [](Arrangement& m) { m.reorder(appKey(D), 0); },
            { A, B, C, D }, { Node::app(D), Node::folder("F", "Work", { A, B, C }) } },
        { "on the top level, after a move meanwhile",
            { Node::app(A), Node::app(B), Node::app(C), Node::app(D) }, C,
            [](Arrangement& m) { m.reorder(appKey(A), 2); }, { A, B, C, D },
            { Node::app(B), Node::app(D), Node::app(C), Node::app(A) } },
        { "gone indeed", folder3, B, nothing, { A, C, D },
            { Node::folder("F", "Work", { A, C }), Node::app(D) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the two halves the launcher uses, and the whole.
        for (const bool halves : { true, false }) {
            Fixture f(withLayout(c.before));
            ASSERT_TRUE(f.model.removeApp(c.removed));
            c.meanwhile(f.model);
            if (halves)
                f.model.applyScan(Arrangement::fitScan(f.model.scanBasis(), c.scan));
            else
                f.model.reconcile(c.scan);
            // B comes back where it was only if the scan lists it; in the last case it does not,
            // and the removal stands.
            EXPECT_EQ(f.model.layout(), c.after);
            EXPECT_EQ(f.store->saved().layout, c.after);
        }
    }

    // The scan has spoken: an app that comes back later is a new one, at the end.
    Fixture f(withLayout({ Node::app(A), Node::app(B), Node::app(C) }));
    // The first scan finds B gone and ends the memory of its place, so the second appends it like
    // a new app.
    ASSERT_TRUE(f.model.removeApp(B));
    f.model.reconcile({ A, C });
    f.model.reconcile({ A, B, C });
    EXPECT_EQ(f.model.layout(), (Layout { Node::app(A), Node::app(C), Node::app(B) }));
}

TEST(ArrangementTest, SettingsAreSavedAndReported)
{
    Fixture f;
    ASSERT_TRUE(f.model.setGridDensity(GridDensity::spacious));
    ASSERT_TRUE(f.model.setRecentsMaxCount(6));
    // A negative number is stored as 0. It still answers true, since 6 became 0.
    ASSERT_TRUE(f.model.setRecentsMaxCount(-3));
    EXPECT_EQ(f.model.settings().recentsMaxCount, 0);
    EXPECT_FALSE(f.model.setRecentsMaxCount(0)) << "-3 was stored as 0";
    // Set again because the steps above left 0, and the comparison below expects 6.
    ASSERT_TRUE(f.model.setRecentsMaxCount(6));
    ASSERT_TRUE(f.model.setShowRecents(false));
    EXPECT_EQ(f.store->saved().settings, (GridSettings { false, 6, GridDensity::spacious }));
    // The settings commands report the settings part alone, also for the band's switch and length.
    for (const auto& change : f.changes)
        EXPECT_EQ(change.parts, unsigned(Change::settings));
}

// Launcher settings are saved in the same store part as those of the grid but reported under a
// part of their own, so a listener can tell a change of appearance from one that needs the grid
// laid out again.
TEST(ArrangementTest, LauncherSettingsAreSavedAndReportedApartFromTheGrids)
{
    Fixture f;
    ASSERT_TRUE(f.model.setAppearanceMode(AppearanceMode::dark));
    ASSERT_TRUE(f.model.setShowInDock(false));
    ASSERT_TRUE(f.model.setScreenPlacement(Preferences::ScreenPlacement::last));
    ASSERT_TRUE(f.model.rememberScreen(77));
    EXPECT_FALSE(f.model.rememberScreen(77)) << "the same screen again writes nothing";
    EXPECT_EQ(f.store->saved().launcher,
        (LauncherSettings { AppearanceMode::dark, false, Preferences::ScreenPlacement::last, 77 }));
    // Five calls but four writes: the repeated screen is not saved a second time.
    EXPECT_EQ(f.store->writes(StatePart::settings), 4);
    ASSERT_EQ(f.changes.size(), 4u);
    for (const auto& change : f.changes)
        EXPECT_EQ(change.parts, unsigned(Change::launcher)) << "the grid has nothing to redo";

    UserState elsewhere;
    // Starts from what is saved and alters the appearance only, so the refresh has one difference
    // to find.
    elsewhere.launcher = f.store->saved().launcher;
    elsewhere.launcher.appearance = AppearanceMode::light;
    f.store->changeBehind(static_cast<unsigned>(StatePart::settings), elsewhere);
    ASSERT_TRUE(f.model.refresh());
    EXPECT_EQ(f.changes.back().parts, unsigned(Change::launcher));
    EXPECT_EQ(f.model.launcherSettings().appearance, AppearanceMode::light);
}

TEST(ArrangementTest, TheWelcomeMarkGoesToTheStoreAndRedrawsNothing)
{
    Fixture f;
    EXPECT_FALSE(f.model.didShowWelcome());
    f.model.setDidShowWelcome(true);
    EXPECT_TRUE(f.store->didShowWelcome());
    EXPECT_TRUE(f.model.didShowWelcome());
    EXPECT_TRUE(f.changes.empty());
    EXPECT_EQ(f.store->writes(StatePart::settings), 0) << "not one of the settings the grid or window use";
    f.store->setDidShowWelcome(false);
    EXPECT_FALSE(f.model.didShowWelcome()) << "read from the store each time";
}

// A refresh takes in what another program wrote and has to tell it from the model's own writes.
TEST(ArrangementTest, ChangesMadeOnDiskBySomeoneElseAreAdopted)
{
    Fixture f(withLayout({ Node::app(A), Node::app(B), Node::app(C) }));
    f.model.reconcile({ A, B, C });
    f.model.reorder(appKey(A), 2);
    // The reorder has just been saved by the model itself and must not come back as a change from
    // outside.
    EXPECT_FALSE(f.model.refresh()) << "nothing happened";

    UserState elsewhere;
    elsewhere.pinned = { C };
    elsewhere.hidden = { B };
    elsewhere.settings.density = GridDensity::compact;
    // Only the parts named here change in the store. The empty layout in `elsewhere` is not
    // adopted.
    f.store->changeBehind(StatePart::pinned | StatePart::hidden | StatePart::settings, elsewhere);
    ASSERT_TRUE(f.model.refresh());
    EXPECT_EQ(f.model.pinned(), Paths { C });
    EXPECT_EQ(f.model.settings().density, GridDensity::compact);
    // The reorder had left B C A. Taking out B, now hidden, gives C A, which is written back to
    // the store.
    EXPECT_EQ(f.model.layout(), (Layout { Node::app(C), Node::app(A) })) << "hidden elsewhere, gone here";
    EXPECT_EQ(f.store->saved().layout, f.model.layout());
    EXPECT_EQ(
        f.changes.back().parts, unsigned(Change::band | Change::hidden | Change::layout | Change::settings));
    EXPECT_EQ(f.changes.back().cause, Cause::disk);
    EXPECT_FALSE(f.model.history().canUndo()) << "the steps were of a layout that is no more";
}

// The source is made once and used throughout, so it has to read the model's present lists and not
// a snapshot of them.
TEST(ArrangementTest, TheRecentsSourceAnswersFromMemoryUntilTheFilesAreTakenIn)
{
    UserState start;
    start.recents = { A };
    start.pinned = { B };
    start.counts = { { A, 1 } };
    Fixture f(start);
    const auto source = f.model.recentsSource();
    EXPECT_EQ(source.load(), Paths { A });
    EXPECT_EQ(source.loadPinned(), Paths { B });
    EXPECT_EQ(source.launchCounts().at(A), 1);
    // Pins come before recents here too: B is pinned and A was launched.
    EXPECT_EQ(source.display({ A, B }, 5), (Paths { B, A }));

    f.model.recordLaunch(C);
    EXPECT_EQ(source.load(), (Paths { C, A })) << "our own changes at once";
    UserState elsewhere;
    elsewhere.recents = { D };
    f.store->changeBehind(static_cast<unsigned>(StatePart::recents), elsewhere);
    // The store already holds D, but the model has not looked, so the answer is still the old one.
    EXPECT_EQ(source.load(), (Paths { C, A })) << "another program's only once taken in";
    f.model.refresh();
    EXPECT_EQ(source.load(), Paths { D });
}

// A null store is allowed: commands work on the lists in memory, `flush` has nothing to write and
// `refresh` finds no news.
TEST(ArrangementTest, WithoutAStoreEverythingStaysInMemory)
{
    Arrangement model(nullptr);
    EXPECT_TRUE(model.layout().empty());
    EXPECT_TRUE(model.reconcile({ A, B }));
    EXPECT_EQ(model.layout(), (Layout { Node::app(A), Node::app(B) }));
    model.flush();
    EXPECT_FALSE(model.refresh());
}

// Unsubscribing from within the call changes the list of listeners while it is being told, and
// this must not disturb the others.
TEST(ArrangementTest, AListenerMayUnsubscribeWhileItIsTold)
{
    Fixture f;
    int told = 0;
    int handle = 0;
    // The lambda captures `handle` by reference, because its value is known only after `subscribe`
    // has returned.
    handle = f.model.subscribe([&](const Change&) {
        ++told;
        f.model.unsubscribe(handle);
    });
    f.model.pin(A);
    f.model.pin(B);
    EXPECT_EQ(told, 1);
    // The fixture's own listener still hears both pins.
    EXPECT_EQ(f.changes.size(), 2u);
}

TEST(ArrangementTest, ADropMadeOverTheLayoutBeforeAScanLandsWhereTheUserSawIt)
{
    Fixture f(withLayout({ Node::app(A), Node::app(B), Node::app(C) }));
    f.model.reconcile({ A, B, C });
    // A copy, because the scan below changes the layout the model holds.
    const Layout seen = f.model.layout();
    // During the drag a scan removed B and brought E.
    ASSERT_TRUE(f.model.reconcile({ A, C, E }));
    DropOutcome toTheEnd;
    toTheEnd.kind = DropOutcome::Kind::reorder;
    toTheEnd.key = appKey(A);
    toTheEnd.index = 2; // after C, as the user saw it
    // Passing `seen` lets the model read the index in the layout the user had on screen. There, 2
    // meant after C, so A C E becomes C A E. Applied directly to the scanned layout, index 2 would
    // put A behind E.
    ASSERT_TRUE(f.model.drop(
        toTheEnd, [] { return "N"; }, &seen));
    EXPECT_EQ(f.model.layout(), (Layout { Node::app(C), Node::app(A), Node::app(E) }));
    // Undo returns to the layout just before the drop, not to the older one the user was looking
    // at.
    ASSERT_TRUE(f.model.undo());
    EXPECT_EQ(f.model.layout(), (Layout { Node::app(A), Node::app(C), Node::app(E) }))
        << "the scanned layout";
}

// Follows the words an app can be found by: cleaned when set, saved only when they differ, and
// dropped when the app is gone.
TEST(ArrangementTest, AliasesAreSetSavedAndForgottenWithTheApp)
{
    Fixture f(withLayout({ Node::app(A), Node::app(B) }));
    // Blanks around a word are trimmed and the repeated word is dropped, so two words remain.
    EXPECT_TRUE(f.model.setAliases(A, { "工作", " 办公 ", "工作" }));
    EXPECT_EQ(f.model.aliases(), (Aliases::Map { { A, { "工作", "办公" } } }));
    EXPECT_EQ(f.store->saved().aliases, f.model.aliases());
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_EQ(f.changes[0].parts, static_cast<unsigned>(Change::aliases));
    EXPECT_FALSE(f.model.setAliases(A, { "工作", "办公" })) << "the same words change nothing";
    EXPECT_FALSE(f.model.setAliases(C, {})) << "no words for an app without any";
    EXPECT_FALSE(f.model.setAliases("", { "x" }));
    EXPECT_TRUE(f.model.setAliases(B, { "post" }));
    // Of the five calls so far only those for A and B changed anything, hence two writes.
    EXPECT_EQ(f.store->writes(StatePart::aliases), 2);
    EXPECT_FALSE(f.model.history().canUndo()) << "not an arranging step";

    // A scan that no longer finds A forgets its words.
    f.changes.clear();
    // No scan had been made before, so this one shows that A is gone; B and its word stay.
    EXPECT_TRUE(f.model.reconcile({ B }));
    EXPECT_EQ(f.model.aliases(), (Aliases::Map { { B, { "post" } } }));
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_TRUE(f.changes[0].has(Change::aliases));
    // Moved to the Trash: gone too.
    EXPECT_TRUE(f.model.removeApp(B));
    EXPECT_TRUE(f.model.aliases().empty());
    EXPECT_TRUE(f.store->saved().aliases.empty());
    // Clearing the words of an app forgets it.
    EXPECT_TRUE(f.model.setAliases(B, { "x" }));
    // An empty list removes the entry itself instead of storing an app with no words.
    EXPECT_TRUE(f.model.setAliases(B, {}));
    EXPECT_TRUE(f.model.aliases().empty());
}

// Words written by another program arrive through `refresh` and are reported with the disk as the
// cause.
TEST(ArrangementTest, AliasesChangedOnDiskAreAdopted)
{
    Fixture f;
    UserState other;
    other.aliases = { { A, { "x" } } };
    f.store->changeBehind(static_cast<unsigned>(StatePart::aliases), other);
    EXPECT_TRUE(f.model.refresh());
    EXPECT_EQ(f.model.aliases(), other.aliases);
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_TRUE(f.changes[0].has(Change::aliases));
    EXPECT_EQ(f.changes[0].cause, Cause::disk);
}

} // namespace
} // namespace veyra
