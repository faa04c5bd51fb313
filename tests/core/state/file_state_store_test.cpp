/*
 * Exercises the store that loads the user's lists, layout and settings as one state, writes
 * changed parts back and reports what another writer changed. Most checks write through one side
 * and read through the other, this store or the per-file ones, so both have to agree on the file
 * forms. File writes land some time after save, so a test flushes or destroys the store before it
 * looks at the disk, while settings reach the preferences at once. Refresh answers with a bit mask
 * of parts, 0 meaning no news. The later tests drive the layout model on top of the store and make
 * disk writes fail.
 */
#include "core/state/file_state_store.h"

#include "core/arrange/arrangement.h"
#include "core/catalog/store.h"
#include "core/fs/atomic_file.h"
#include "core/state/hidden_apps.h"
#include "core/state/preferences.h"
#include "core/state/recents.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

namespace veyra {
namespace {

using testing::readText;
using testing::writeText;
using Paths = std::vector<std::string>;

class FileStateStoreTest : public ::testing::Test {
protected:
    // A new settings store for each test, so that a density or count set in one does not turn up
    // as the starting value of the next.
    void SetUp() override { Preferences::useStore(std::make_shared<MemoryDefaultsStore>()); }
    // A failed ASSERT leaves the test body early, perhaps with the full-disk hook still set.
    // Clearing it here keeps the writes of later tests from failing too.
    void TearDown() override { AtomicFile::setFaultHook({}); }
    testing::TempUserFolders folders;
    std::filesystem::path file(const char* name) const { return folders.data() / name; }
};

TEST_F(FileStateStoreTest, LoadsEveryFileOnceAsTheStoresWriteThem)
{
    Store::save({ Node::app("/A.app"), Node::folder("F", "Work", { "/B.app", "/C.app" }) });
    HiddenApps::hide("/H.app");
    Recents::pin("/P.app");
    Recents::remember("/R.app");
    Preferences::setShowRecents(false);
    Preferences::setRecentsMaxCount(4);
    Preferences::setGridDensity(GridDensity::spacious);

    FileStateStore store;
    const UserState state = store.load();
    EXPECT_EQ(state.layout, Store::load());
    EXPECT_EQ(state.hidden, Paths { "/H.app" });
    EXPECT_EQ(state.pinned, Paths { "/P.app" });
    EXPECT_EQ(state.recents, Paths { "/R.app" });
    // Remembering an app also counts one launch, which is where the 1 comes from. Pinning /P.app
    // adds no count.
    EXPECT_EQ(state.counts, (JsonLists::Counts { { "/R.app", 1 } }));
    EXPECT_EQ(state.settings, (GridSettings { false, 4, GridDensity::spacious }));
    EXPECT_EQ(FileStateStore::read(), state);
}

TEST_F(FileStateStoreTest, MissingOrBrokenFilesLoadEmpty)
{
    // Three ways to have nothing: a layout entry of the right form but without a path, an object
    // where the recents list should be, and a pin file that does not exist.
    writeText(file("layout.json"), "[{\"app\":{}}]");
    writeText(file("recents.json"), "{}");
    FileStateStore store;
    const UserState state = store.load();
    EXPECT_TRUE(state.layout.empty());
    EXPECT_TRUE(state.recents.empty());
    EXPECT_TRUE(state.pinned.empty());
    EXPECT_EQ(state.settings, GridSettings {}) << "the registered defaults";
}

TEST_F(FileStateStoreTest, WritesReachTheFilesInTheFormsTheStoresRead)
{
    UserState state;
    state.layout = { Node::app("/A.app") };
    state.hidden = { "/H.app" };
    state.recents = { "/R.app" };
    state.pinned = { "/P.app" };
    state.counts = { { "/R.app", 3 } };
    state.settings = { true, 6, GridDensity::compact };
    {
        FileStateStore store;
        store.load();
        store.save(allStateParts, state);
        // The settings store has them at once; the files once the writer got to them.
        EXPECT_EQ(Preferences::recentsMaxCount(), 6);
    }
    EXPECT_EQ(Store::load(), state.layout) << "the destructor waited for the writes";
    EXPECT_EQ(HiddenApps::load(), state.hidden);
    EXPECT_EQ(Recents::load(), state.recents);
    EXPECT_EQ(Recents::loadPinned(), state.pinned);
    EXPECT_EQ(Recents::launchCounts(), state.counts);
    EXPECT_EQ(Preferences::gridDensity(), GridDensity::compact);
    // Compared as bytes, because this also fixes the form: no spaces, and slashes left unescaped.
    EXPECT_EQ(readText(file("hidden.json")), R"(["/H.app"])");
}

TEST_F(FileStateStoreTest, WritesLandInOrderAndTheNewestWins)
{
    FileStateStore store;
    UserState state = store.load();
    // The saves come faster than they need to be written, and one still waiting may be replaced by
    // the next. So just the end state is certain: 200 apps in the layout, and "/App 199.app" as
    // the one recent.
    for (int i = 0; i < 200; ++i) {
        state.layout.push_back(Node::app("/App " + std::to_string(i) + ".app"));
        state.recents = { "/App " + std::to_string(i) + ".app" };
        store.save(StatePart::layout | StatePart::recents, state);
    }
    store.flush();
    EXPECT_EQ(Store::load(), state.layout);
    EXPECT_EQ(Recents::load(), state.recents);
}

TEST_F(FileStateStoreTest, AnUnreadableFileIsKeptAsideBeforeItIsReplaced)
{
    writeText(file("pinned.json"), "not json");
    FileStateStore store;
    UserState state = store.load();
    // Empty stands for "could not be read" here, not for "no pins". Without the copy, the save
    // below would destroy text that someone might still repair.
    EXPECT_TRUE(state.pinned.empty());
    state.pinned = { "/P.app" };
    // save takes a mask. Two parts joined with | already form one, while a single part has to be
    // cast.
    store.save(static_cast<unsigned>(StatePart::pinned), state);
    store.flush();
    EXPECT_EQ(readText(file("pinned.json.unreadable")), "not json");
    EXPECT_EQ(Recents::loadPinned(), Paths { "/P.app" });
}

// A file filled by something else (or by a loop gone wrong) is read up to what it may hold, and the
// next write keeps what was read instead of setting it aside as unreadable.
TEST_F(FileStateStoreTest, AFileOverItsCapIsReadUpToItAndTheNextWriteHoldsWhatWasRead)
{
    // paths(2) gives ["/app/0","/app/1"]. The numbers keep the entries distinct, so the cap alone
    // decides how many are read.
    const auto paths = [](std::size_t n) {
        std::string text = "[";
        for (std::size_t i = 0; i < n; ++i)
            text += (i ? ",\"/app/" : "\"/app/") + std::to_string(i) + "\"";
        return text + "]";
    };
    // The same for files keyed by app: object(2, "1") gives {"/app/0":1,"/app/1":1}. The value is
    // pasted in as JSON text, so it may be a whole array.
    const auto object = [](std::size_t n, const std::string& value) {
        std::string text = "{";
        for (std::size_t i = 0; i < n; ++i)
            text += (i ? ",\"/app/" : "\"/app/") + std::to_string(i) + "\":" + value;
        return text + "}";
    };
    std::string manyWords = "[";
    for (int i = 0; i < 40; ++i)
        manyWords += (i ? ",\"w" : "\"w") + std::to_string(i) + "\"";
    manyWords += "]";
    const std::string longWord = "[\"" + std::string(300, 'x') + "\"]";

    struct Case {
        const char* file;
        StatePart part;
        std::string text;
        // Picks the size that the cap limits, which is not the same for each row: the entries of a
        // list, the words of one app, or the bytes of one word.
        std::function<std::size_t(const UserState&)> count;
        std::size_t expected;
    };
    // The fixed sizes 30, 20, 40 and 300 have to stay above their caps. If a cap were raised past
    // one of them, the reader would return the whole text and the count would miss the expected
    // cap.
    const std::vector<Case> cases = {
        { "recents.json", StatePart::recents, paths(30), [](const UserState& s) { return s.recents.size(); },
            Recents::recentsCap },
        { "pinned.json", StatePart::pinned, paths(20), [](const UserState& s) { return s.pinned.size(); },
            Recents::pinnedCap },
        { "hidden.json", StatePart::hidden, paths(HiddenApps::hiddenCap + 5),
            [](const UserState& s) { return s.hidden.size(); }, HiddenApps::hiddenCap },
        { "launch-counts.json", StatePart::counts, object(Recents::countsCap + 5, "1"),
            [](const UserState& s) { return s.counts.size(); }, Recents::countsCap },
        { "aliases.json", StatePart::aliases, object(Aliases::maxApps + 5, "[\"a\"]"),
            [](const UserState& s) { return s.aliases.size(); }, Aliases::maxApps },
        { "aliases.json", StatePart::aliases, object(1, manyWords),
            [](const UserState& s) { return s.aliases.begin()->second.size(); }, Aliases::maxWords },
        { "aliases.json", StatePart::aliases, object(1, longWord),
            [](const UserState& s) { return s.aliases.begin()->second.front().size(); },
            Aliases::maxWordBytes },
    };
    for (const auto& c : cases) {
        // aliases.json stands in three rows, so the file name alone would not tell which one
        // failed; the text size does.
        SCOPED_TRACE(c.file + std::string(" ") + std::to_string(c.text.size()));
        std::filesystem::remove(file(c.file));
        // A copy left by an earlier row with the same file name would fail the check below that
        // none was made.
        std::filesystem::remove(file((c.file + std::string(".unreadable")).c_str()));
        writeText(file(c.file), c.text);
        FileStateStore store;
        const UserState read = store.load();
        ASSERT_EQ(c.count(read), c.expected);
        store.save(static_cast<unsigned>(c.part), read);
        store.flush();
        EXPECT_FALSE(std::filesystem::exists(file((c.file + std::string(".unreadable")).c_str())))
            << "a file of the right shape is no unreadable one";
        // Both sides start as empty states and receive just the part under test, so the comparison
        // does not depend on files left by earlier rows.
        UserState again;
        copyParts(static_cast<unsigned>(c.part), FileStateStore::read(folders.data()), again);
        UserState expected;
        copyParts(static_cast<unsigned>(c.part), read, expected);
        EXPECT_EQ(again, expected) << "the file holds what was read";
    }
}

TEST_F(FileStateStoreTest, RefreshReportsOnlyWhatSomeoneElseChanged)
{
    FileStateStore store;
    UserState state = store.load();
    EXPECT_EQ(store.refresh(state), 0u) << "nothing changed";

    state.pinned = { "/Ours.app" };
    store.save(static_cast<unsigned>(StatePart::pinned), state);
    // The write has to be on disk first. Refresh then finds a changed file and must recognise the
    // content as the store's own.
    store.flush();
    EXPECT_EQ(store.refresh(state), 0u) << "our own write is no news";

    // Another program: a new layout, a pin list rewritten with the same content, and a setting.
    writeText(file("layout.json"), R"([{"app":{"path":"/Theirs.app"}}])");
    // Touches the file but not its content. Refresh has to judge by what the file says, or this
    // rewrite would be reported along with the layout.
    writeText(file("pinned.json"), R"(["/Ours.app"])");
    Preferences::setGridDensity(GridDensity::compact);
    EXPECT_EQ(store.refresh(state), StatePart::layout | StatePart::settings);
    EXPECT_EQ(state.layout, (Layout { Node::app("/Theirs.app") }));
    EXPECT_EQ(state.pinned, Paths { "/Ours.app" });
    EXPECT_EQ(state.settings.density, GridDensity::compact);
    EXPECT_EQ(store.refresh(state), 0u) << "reported once";

    // A deleted file is a change like another one: it is reported, and the part becomes empty
    // instead of keeping the last layout read.
    std::filesystem::remove(file("layout.json"));
    EXPECT_EQ(store.refresh(state), static_cast<unsigned>(StatePart::layout));
    EXPECT_TRUE(state.layout.empty());
}

TEST_F(FileStateStoreTest, AWriteLeavesAFileChangedByAnotherProgramForTheNextRefresh)
{
    FileStateStore store;
    UserState state = store.load();
    state.layout = { Node::app("/Ours.app") };
    store.save(static_cast<unsigned>(StatePart::layout), state);
    store.flush();
    ASSERT_EQ(Store::load(), state.layout);

    writeText(file("layout.json"), R"([{"app":{"path":"/Theirs.app"}}])"); // a second writer
    state.layout = { Node::app("/Ours.app"), Node::app("/New.app") };
    // This state knows nothing of /Theirs.app, so writing it would lose that entry. The file no
    // longer holds what the store last wrote there, so the write is left out, and /New.app does
    // not reach the disk with it.
    store.save(static_cast<unsigned>(StatePart::layout), state);
    store.flush();
    EXPECT_EQ(readText(file("layout.json")), R"([{"app":{"path":"/Theirs.app"}}])") << "not overwritten";
    // Refresh replaces the caller's layout with the one on disk. The unsaved /New.app is gone from
    // the state as well, which is why it is added again below.
    EXPECT_EQ(store.refresh(state), static_cast<unsigned>(StatePart::layout));
    EXPECT_EQ(state.layout, (Layout { Node::app("/Theirs.app") }));

    // From what it read again, writing goes on.
    state.layout.push_back(Node::app("/New.app"));
    // Passes where the save before was held back, because the refresh has made the other program's
    // content the one this store knows.
    store.save(static_cast<unsigned>(StatePart::layout), state);
    store.flush();
    EXPECT_EQ(Store::load(), state.layout);
}

TEST_F(FileStateStoreTest, TheLaunchersSettingsTravelWithTheGrids)
{
    Preferences::setAppearanceMode(AppearanceMode::light);
    Preferences::setShowInDock(false);
    Preferences::setScreenPlacement(Preferences::ScreenPlacement::main);
    Preferences::setLastScreenNumber(42);
    FileStateStore store;
    UserState state = store.load();
    EXPECT_EQ(state.launcher,
        (LauncherSettings { AppearanceMode::light, false, Preferences::ScreenPlacement::main, 42 }));
    state.launcher.appearance = AppearanceMode::dark;
    state.launcher.lastScreen = 7;
    // The settings part covers both groups, state.settings for the grid and state.launcher, so one
    // bit saves and reports either.
    store.save(static_cast<unsigned>(StatePart::settings), state);
    EXPECT_EQ(Preferences::appearanceMode(), AppearanceMode::dark);
    EXPECT_EQ(Preferences::lastScreenNumber(), 7u);
    EXPECT_EQ(store.refresh(state), 0u) << "our own write";
    // Showing in the dock was turned off before the load, so this is a real change and not a
    // rewrite of the same value.
    Preferences::setShowInDock(true);
    EXPECT_EQ(store.refresh(state), static_cast<unsigned>(StatePart::settings));
    EXPECT_TRUE(state.launcher.showInDock);
}

TEST_F(FileStateStoreTest, SettingsNotChangedHereAreNotWrittenBack)
{
    FileStateStore store;
    UserState state = store.load();
    // The tray (or another process) changes the density; the grid then turns the band off.
    Preferences::setGridDensity(GridDensity::spacious);
    // The state still holds the density from the load, automatic. Saving compares with what was
    // loaded and writes just the differing field; writing the whole group would put automatic back
    // over spacious.
    state.settings.showRecents = false;
    store.save(static_cast<unsigned>(StatePart::settings), state);
    EXPECT_EQ(Preferences::gridDensity(), GridDensity::spacious);
    EXPECT_FALSE(Preferences::showRecents());
}

TEST(MemoryStateStoreTest, CountsWritesAndReportsChangesBehindIt)
{
    MemoryStateStore store;
    UserState state;
    state.pinned = { "/P.app" };
    // One save of two parts counts as a write for each of them, and a part outside the mask stays
    // at 0.
    store.save(StatePart::pinned | StatePart::layout, state);
    EXPECT_EQ(store.writes(StatePart::pinned), 1);
    EXPECT_EQ(store.writes(StatePart::hidden), 0);
    EXPECT_EQ(store.saved().pinned, Paths { "/P.app" });

    UserState theirs;
    theirs.hidden = { "/H.app" };
    // Stands in for another program's write: it is not handed to the caller until the next
    // refresh, which copies the part and reports it once.
    store.changeBehind(static_cast<unsigned>(StatePart::hidden), theirs);
    UserState mine;
    EXPECT_EQ(store.refresh(mine), static_cast<unsigned>(StatePart::hidden));
    EXPECT_EQ(mine.hidden, Paths { "/H.app" });
    EXPECT_EQ(store.refresh(mine), 0u);
}

// A removal that dissolved a folder, then a hide: both arrangements before them stay kept, and the
// older one comes back by its id, keeping the one it replaces as the newest.
TEST_F(FileStateStoreTest, EachSaveThatDropsSomethingKeepsAnArrangementAndAnyOfThemComesBack)
{
    const Layout start { Node::folder("F", "Work", { "/A.app", "/B.app" }), Node::app("/C.app") };
    Store::save(start);
    {
        auto store = std::make_shared<FileStateStore>();
        Arrangement model(store);
        EXPECT_FALSE(model.keepsPreviousLayout());
        // Leaves /A.app alone in the folder, which dissolves it: the layout goes from F(A, B), C
        // to A, C. The arrangement with the folder becomes the first one kept.
        ASSERT_TRUE(model.removeApp("/B.app"));
        model.flush(); // a write still waiting would be replaced by the next one
        ASSERT_TRUE(model.hide("/C.app"));
        const Layout afterRemoval { Node::app("/A.app"), Node::app("/C.app") };
        const auto kept = model.keptLayouts();
        // Newest first: kept[0] is A, C from before the hide, kept[1] is the start with the
        // folder.
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_TRUE(model.keepsPreviousLayout());
        // No scan yet: only the hidden app is left out of what a restore brings back.
        EXPECT_EQ(kept[1].folders, 1) << "the arrangement with the folder";
        // /A.app and /B.app. The start also held /C.app, but that is hidden by now and a restore
        // would not bring it back. For the same reason kept[0] counts one app and equals the
        // present layout.
        EXPECT_EQ(kept[1].apps, 2);
        EXPECT_EQ(kept[0].apps, 1);
        EXPECT_TRUE(kept[0].current) << "without the hidden app it is the layout as it is now";
        EXPECT_GE(kept[0].time, kept[1].time);

        ASSERT_EQ(model.restorePrevious(kept[1].id), Arrangement::Restore::restored);
        EXPECT_EQ(model.layout(), (Layout { Node::folder("F", "Work", { "/A.app", "/B.app" }) }));
        model.flush();
        // The restore moved the others back by one: the replaced layout, A alone, is now the
        // newest, followed by A, C and then the start. The files keep /C.app although the counts
        // above leave it out, so hiding an app does not alter what was kept.
        EXPECT_EQ(Store::readFile(Store::previousURL()), (Layout { Node::app("/A.app") }));
        EXPECT_EQ(Store::readFile(Store::keptPath(Store::fileURL(), 1)), afterRemoval);
        EXPECT_EQ(Store::readFile(Store::keptPath(Store::fileURL(), 2)), start);
    }
}

TEST_F(FileStateStoreTest, ARestoreSwapsTheLayoutWithThePreviousOneAndADamagedOneChangesNothing)
{
    const Layout a { Node::app("/A.app"), Node::folder("F", "Work", { "/B.app", "/C.app" }) };
    // The same three apps as in a, arranged differently. No restore has an app to add or drop, so
    // whole layouts can be compared.
    const Layout b { Node::app("/C.app"), Node::app("/A.app"), Node::app("/B.app") };
    Store::save(a);
    ASSERT_TRUE(Store::writeFile(Store::previousURL(), b));
    {
        auto store = std::make_shared<FileStateStore>();
        Arrangement model(store);
        ASSERT_TRUE(model.keepsPreviousLayout());
        // Layout and previous file trade places each time. From a with b kept, three restores give
        // b, a, b, and the file ends up holding a.
        ASSERT_EQ(model.restorePrevious(), Arrangement::Restore::restored);
        EXPECT_EQ(model.layout(), b);
        // The second restore reads what the first one wrote, however soon it comes.
        ASSERT_EQ(model.restorePrevious(), Arrangement::Restore::restored);
        EXPECT_EQ(model.layout(), a);
        ASSERT_EQ(model.restorePrevious(), Arrangement::Restore::restored);
        model.flush();
    }
    EXPECT_EQ(Store::load(), b);
    EXPECT_EQ(Store::readFile(Store::previousURL()), a);

    writeText(Store::previousURL(), "[{\"app\":");
    // Taken as bytes, so that even a rewrite with equal content but another form would be noticed.
    const std::string layoutBytes = readText(Store::fileURL());
    {
        auto store = std::make_shared<FileStateStore>();
        Arrangement model(store);
        EXPECT_EQ(model.restorePrevious(), Arrangement::Restore::unreadable);
        EXPECT_EQ(model.layout(), b);
        // Lets a write made by mistake reach the disk before the files are compared; without it
        // the check could pass too early.
        model.flush();
    }
    EXPECT_EQ(readText(Store::fileURL()), layoutBytes);
    EXPECT_EQ(readText(Store::previousURL()), "[{\"app\":");
}

// A save on a full disk used to be dropped without a word: nothing was written once space came back.
TEST_F(FileStateStoreTest, AFailedSaveIsHeldToldOfAndWrittenOnceItCan)
{
    const Layout before { Node::app("/A.app") };
    const Layout after { Node::app("/A.app"), Node::app("/B.app") };
    const Layout newer { Node::app("/B.app"), Node::app("/A.app") };
    struct RetryCase {
        const char* name;
        bool restore; // saved keeping the layout it replaces as the previous one
        // Gets the owning pointer itself and not the store, so that one case can end the store by
        // resetting it.
        std::function<void(std::unique_ptr<FileStateStore>&)> retry;
        Layout expected;
    };
    UserState other;
    // The layout in this state is empty. Saving just its recents has to bring out the held layout,
    // not this empty one.
    other.recents = { "/A.app" };
    UserState newest;
    newest.layout = newer;
    const RetryCase cases[] = {
        { "a retry", false, [](auto& store) { store->retrySaves(); }, after },
        { "the next save of another file", false,
            [&](auto& store) { store->save(static_cast<StateParts>(StatePart::recents), other); }, after },
        { "a newer save of the file", false,
            [&](auto& store) { store->save(static_cast<StateParts>(StatePart::layout), newest); }, newer },
        { "the store's end", false, [](auto& store) { store.reset(); }, after },
        { "a retry of a restore", true, [](auto& store) { store->retrySaves(); }, after },
        { "a newer save after a restore", true,
            [&](auto& store) { store->save(static_cast<StateParts>(StatePart::layout), newest); }, newer },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same disk: the layout before, and no previous one that an
        // earlier restore case has left.
        std::filesystem::remove(Store::previousURL());
        ASSERT_TRUE(Store::writeFile(Store::fileURL(), before));
        auto store = std::make_unique<FileStateStore>();
        std::atomic<int> told { 0 };
        store->onSaveProblem([&told] { ++told; });
        store->load();
        // The hook is asked at each step of a file write. A returned error code makes that step
        // fail, 0 lets it go on. It is set after the load, so the store knows the layout on disk.
        AtomicFile::setFaultHook(
            [](AtomicFile::Step step) { return step == AtomicFile::Step::write ? ENOSPC : 0; });
        UserState changed;
        changed.layout = after;
        if (c.restore)
            store->saveKeepingPrevious(changed);
        else
            store->save(static_cast<StateParts>(StatePart::layout), changed);
        store->flush();
        EXPECT_EQ(Store::load(), before);
        EXPECT_EQ(store->saveProblem(), (SaveProblem { Store::fileURL(), ENOSPC }));
        EXPECT_EQ(told, 1);
        // Still full: tried again, still failing, nothing new to tell.
        store->retrySaves();
        store->flush();
        EXPECT_EQ(Store::load(), before);
        EXPECT_EQ(told, 1);

        AtomicFile::setFaultHook({});
        c.retry(store);
        // Null after the case that ends the store. Its destructor has then made the last attempt,
        // and the checks below hold for it too.
        if (store) {
            store->flush();
            EXPECT_EQ(store->saveProblem(), std::nullopt);
        }
        EXPECT_EQ(told, 2) << "told again when it landed";
        EXPECT_EQ(Store::load(), c.expected);
        if (c.restore) {
            // Also when a newer save took the place of the held restore. The layout in between
            // never reached the disk, so the one being replaced is still the one from before.
            EXPECT_EQ(Store::readFile(Store::previousURL()), before) << "the replaced layout is kept";
        }
    }
}

} // namespace
} // namespace veyra
