/*
 * Drives the layout store against real files in a temporary data folder: tests write a layout or
 * raw bytes, then save, replace, import or settle an interrupted replace, and read the files back.
 * Arrangements that a save or replace pushes out are kept beside the layout in ten slots, newest
 * first, from layout.json.previous to layout.json.previous.9. Bytes that cannot be read as a
 * layout go to layout.json.unreadable instead. Hooks make a replace fail or stop partway; they
 * belong to the classes, not to an object, so a test has to clear them before its next store call.
 */
#include "core/catalog/store.h"

#include "core/fs/atomic_file.h"

#include "support/fifo.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace veyra {
namespace {

using testing::readText;
using testing::writeText;

class StoreTest : public ::testing::Test {
protected:
    // Store::save and Store::load take no path, yet file() is where their data ends up, so these
    // folders must exist as long as a test uses the store. GoogleTest builds a new fixture for
    // each test, so no layout carries over to the next one.
    testing::TempUserFolders folders;
    std::filesystem::path file() const { return folders.data() / "layout.json"; }
};

// Whether any kept arrangement (the newest or an older one) is `layout`.
bool keptAnywhere(const std::filesystem::path& file, const Layout& layout)
{
    // Slot 0 has no number, slot 3 reads layout.json.previous.3. The search ends at .9, so a copy
    // beyond the last slot does not count as kept.
    for (int slot = 0; slot < 10; ++slot) {
        const auto name = file.string() + ".previous" + (slot ? "." + std::to_string(slot) : "");
        if (Store::readFile(name) == layout)
            return true;
    }
    return false;
}

TEST_F(StoreTest, SaveCreatesTheFolderAndRoundTrips)
{
    // The folder members are not in alphabetical order and must come back as given. The empty
    // folder must come back too: the store writes what it gets and leaves dissolving small folders
    // to Catalog.
    const Layout layout { Node::app("/Applications/Safari.app"),
        Node::folder("8C1D-…", "工具", { "/b/微信.app", "/a/X.app" }), Node::folder("E", "Empty", {}) };
    Store::save(layout);
    EXPECT_EQ(Store::load(), layout);
    EXPECT_EQ(readText(file()).find('\n'), std::string::npos) << "compact output";
    EXPECT_EQ(readText(file()).find(": "), std::string::npos);
}

TEST_F(StoreTest, MissingFileLoadsEmpty)
{
    EXPECT_TRUE(Store::load().empty());
}

struct ReadCase {
    const char* name;
    const char* text;
    std::size_t expectedCount; // 0: unreadable or empty
};

TEST_F(StoreTest, ReadingRules)
{
    // One bad element voids the whole file: a good app followed by the string "B" counts 0, not 1.
    // Unknown extra members are ignored, but an element must hold exactly one of app and folder,
    // with all its fields of the right type.
    const ReadCase cases[] = {
        { "empty array", "[]", 0 },
        { "extra member beside app", R"([{"app":{"path":"\/A.app","x":1},"note":"hi"}])", 1 },
        { "any member order, folder", R"([{"folder":{"paths":[],"name":"N","id":"F"}}])", 1 },
        { "both app and folder", R"([{"app":{"path":"A"},"folder":{"id":"F","name":"N","paths":[]}}])", 0 },
        { "neither", R"([{"x":{}}])", 0 },
        { "folder without paths", R"([{"folder":{"id":"F","name":"N"}},{"app":{"path":"A"}}])", 0 },
        { "path not a string", R"([{"app":{"path":3}}])", 0 },
        { "member not a string", R"([{"folder":{"id":"F","name":"N","paths":["A",null]}}])", 0 },
        { "element not an object", R"([{"app":{"path":"A"}}, "B"])", 0 },
        { "not an array", R"({"app":{"path":"A"}})", 0 },
        { "truncated", R"([{"app":{"path":"A"}},{"app":{"pa)", 0 },
        { "not UTF-8", "[{\"app\":{\"path\":\"\xff\xfe\"}}]", 0 },
        { "empty file", "", 0 },
    };
    for (const auto& c : cases) {
        writeText(file(), c.text);
        EXPECT_EQ(Store::load().size(), c.expectedCount) << c.name;
    }
    // The count alone does not show what was read. JSON allows a slash to be written with a
    // backslash before it, so the path must come back as plain /A.app.
    writeText(file(), R"([{"app":{"path":"\/A.app","x":1},"note":"hi"}])");
    EXPECT_EQ(Store::load(), (Layout { Node::app("/A.app") }));
}

TEST_F(StoreTest, DeeplyNestedInputDoesNotCrash)
{
    // A parser that calls itself once per bracket could run out of stack at this depth, so the
    // nesting has to be refused before that.
    writeText(file(), std::string(200000, '[') + std::string(200000, ']'));
    EXPECT_TRUE(Store::load().empty());
}

TEST_F(StoreTest, AnUnreadableLayoutIsKeptAsideBeforeItIsReplaced)
{
    writeText(file(), "[{\"app\":{\"path\":\"A\"}}, garbage");
    ASSERT_TRUE(Store::load().empty());
    EXPECT_EQ(readText(file()), "[{\"app\":{\"path\":\"A\"}}, garbage") << "loading never writes";

    // This save, not the load before it, makes the copy: it finds a file it cannot read and must
    // put its bytes aside before writing over them.
    Store::save({ Node::app("B") });
    EXPECT_EQ(readText(folders.data() / "layout.json.unreadable"), "[{\"app\":{\"path\":\"A\"}}, garbage");
    EXPECT_EQ(Store::load(), (Layout { Node::app("B") }));

    // A readable file is simply replaced; the kept copy stays the newest unreadable one.
    Store::save({ Node::app("C") });
    EXPECT_EQ(readText(folders.data() / "layout.json.unreadable"), "[{\"app\":{\"path\":\"A\"}}, garbage");
}

TEST_F(StoreTest, DataFolderThatIsAFileFailsSilently)
{
    // This needs a data folder that no save has created yet. With a file under its name the folder
    // cannot be made, so the save can do nothing, and it must neither throw nor replace that file.
    writeText(folders.data(), "not a folder");
    Store::save({ Node::app("A") });
    EXPECT_TRUE(Store::load().empty());
    EXPECT_EQ(readText(folders.data()), "not a folder");
}

TEST_F(StoreTest, AFifoInPlaceOfTheLayoutLoadsEmptyWithoutBlocking)
{
    ASSERT_TRUE(testing::makeFifo(file()));
    // Starts out non-empty, so an empty value afterwards proves that the load ran to its end.
    // Opening a FIFO for reading normally waits for a writer, which would hang the caller.
    Layout loaded { Node::app("X") };
    EXPECT_TRUE(testing::returnsWithoutBlocking([&] { loaded = Store::load(); }, { file() }));
    EXPECT_TRUE(loaded.empty());
    // The save looks at the old file too, so it could hang in the same way. It must also put a
    // regular file in place of the FIFO, or the load below would find nothing.
    EXPECT_TRUE(testing::returnsWithoutBlocking([] { Store::save({ Node::app("A") }); }, { file() }));
    EXPECT_EQ(Store::load(), (Layout { Node::app("A") }));
}

// Before a save that loses an app or a folder, the layout on disk is kept as layout.json.previous.
TEST_F(StoreTest, ASaveThatDropsSomethingKeepsThePreviousLayout)
{
    const Layout before { Node::app("A"), Node::folder("F", "Work", { "B", "C" }), Node::app("D") };
    struct DropCase {
        const char* name;
        Layout next;
        bool keepsPrevious;
    };
    // What counts is whether an app or a folder is gone from the whole layout, not where it
    // stands. Dissolving F loses no app but loses the folder, so the old layout is kept; moving D
    // into F loses neither. Order and names do not count.
    const DropCase cases[] = {
        { "an app goes", { Node::app("A"), Node::folder("F", "Work", { "B", "C" }) }, true },
        { "a folder member goes", { Node::app("A"), Node::folder("F", "Work", { "B" }), Node::app("D") },
            true },
        { "the folder dissolves", { Node::app("A"), Node::app("B"), Node::app("C"), Node::app("D") }, true },
        { "everything goes", {}, true },
        { "a reorder", { Node::app("D"), Node::app("A"), Node::folder("F", "Work", { "C", "B" }) }, false },
        { "a rename and a new app",
            { Node::app("A"), Node::folder("F", "Tools", { "B", "C" }), Node::app("D"), Node::app("E") },
            false },
        { "an app moves into the folder", { Node::app("A"), Node::folder("F", "Work", { "B", "C", "D" }) },
            false },
    };
    for (const auto& c : cases) {
        // Going back to the starting layout can itself drop something: after the case with the new
        // app E, this write loses E and keeps a copy. The kept files are therefore cleared before
        // the save that is being checked.
        ASSERT_TRUE(Store::saveTo(file(), before)) << c.name;
        for (const auto& kept : Store::keptFiles(file()))
            std::filesystem::remove(kept.path);
        ASSERT_TRUE(Store::saveTo(file(), c.next)) << c.name;
        EXPECT_EQ(Store::load(), c.next) << c.name;
        EXPECT_EQ(std::filesystem::exists(Store::previousURL()), c.keepsPrevious) << c.name;
        if (c.keepsPrevious) {
            EXPECT_EQ(Store::readFile(Store::previousURL()), before) << c.name;
        }
    }
}

// A start that lost a folder, then a hide: the arrangement with the folder is still kept.
TEST_F(StoreTest, TwoSavesThatDropSomethingKeepBothArrangementsBeforeThem)
{
    // The first drop puts withFolder in slot 0. The second puts afterStart there and must move
    // withFolder on to .1; with a single slot the folder would be lost at this point.
    const Layout withFolder { Node::folder("F", "Kept", { "A", "B" }), Node::app("C") },
        afterStart { Node::app("C") }, afterHide {};
    Store::save(withFolder);
    ASSERT_TRUE(Store::saveTo(file(), afterStart));
    ASSERT_TRUE(Store::saveTo(file(), afterHide));
    EXPECT_EQ(Store::readFile(Store::previousURL()), afterStart);
    EXPECT_EQ(Store::readFile(Store::previousURL().string() + ".1"), withFolder);
}

TEST_F(StoreTest, ReplacingKeepsTheCurrentLayoutAsThePreviousSoASecondReplaceSwapsBack)
{
    const Layout a { Node::app("A"), Node::folder("F", "Work", { "B", "C" }) }, b { Node::app("D") };
    Store::save(a);
    // After this a is the previous layout and b the current one. The next replace has to keep b
    // before it writes a, or there would be nothing to swap back to.
    ASSERT_TRUE(Store::replaceKeepingPrevious(file(), b));
    EXPECT_EQ(Store::load(), b);
    EXPECT_EQ(Store::readFile(Store::previousURL()), a);
    // Restoring is a replace by the previous one: doing it again swaps them back.
    ASSERT_TRUE(Store::replaceKeepingPrevious(file(), a));
    EXPECT_EQ(Store::load(), a);
    EXPECT_EQ(Store::readFile(Store::previousURL()), b);
    EXPECT_FALSE(std::filesystem::exists(Store::previousURL().string() + ".next")) << "no staged copy left";
}

TEST_F(StoreTest, AReplaceThatFailsAtAnyWriteLosesNeitherLayout)
{
    const Layout current { Node::app("A") }, kept { Node::app("K") }, next { Node::app("N") };
    // Every write of a replace: the staged copy of the current layout, then the layout itself.
    for (int failing = 1; failing <= 2; ++failing) {
        SCOPED_TRACE(failing);
        Store::save(current);
        ASSERT_TRUE(Store::writeFile(Store::previousURL(), kept));
        int renames = 0;
        // The second operand runs only for rename steps, so renames counts nothing else. With
        // failing at 2, the first rename gets 0 and goes through and the second gets EIO.
        AtomicFile::setFaultHook([&](AtomicFile::Step step) {
            return step == AtomicFile::Step::rename && ++renames == failing ? EIO : 0;
        });
        EXPECT_FALSE(Store::replaceKeepingPrevious(file(), next));
        // The hook holds references to renames and failing, and the next round starts with a save.
        // Left in place, it would make that save fail or reach a counter that no longer exists.
        AtomicFile::setFaultHook({});
        EXPECT_EQ(Store::load(), current);
        // Depending on which write fails, the older arrangement may already have moved to another
        // slot, so every slot is searched. Slot 0 must exist in either case.
        EXPECT_TRUE(keptAnywhere(file(), kept));
        EXPECT_TRUE(std::filesystem::exists(Store::previousURL())) << "the newest keeps its name";
        EXPECT_FALSE(std::filesystem::exists(Store::previousURL().string() + ".next"));
    }
}

// A replace killed between its writes leaves "layout.json.previous.next"; the next start settles it.
TEST_F(StoreTest, AStartEndsAReplaceThatWasKilledBetweenItsWrites)
{
    const Layout before { Node::app("A") }, written { Node::app("N") }, kept { Node::app("K") };
    const auto staged = std::filesystem::path(Store::previousURL().string() + ".next");
    struct Case {
        const char* what;
        Layout layout;
        std::string stagedBytes; // empty: the staged copy holds `before`
        Layout previousAfter;
    };
    // Comparing the staged copy with the layout tells how far the replace got. Layout N beside a
    // copy of A means that N was written, so A becomes the previous one. Layout A beside a copy of
    // A means that it was not, so the copy is superfluous and K stays.
    const Case cases[] = {
        { "killed after the layout was written: the copy becomes the previous one", written, "", before },
        { "killed before the layout was written: the copy goes", before, "", kept },
        { "an unreadable copy goes", before, "[garbage", kept },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This may fill slot 0 by itself: in the second case A replaces N, which drops N and keeps
        // it. So the previous file is written only after the save.
        Store::save(c.layout);
        ASSERT_TRUE(Store::writeFile(Store::previousURL(), kept));
        if (c.stagedBytes.empty())
            ASSERT_TRUE(Store::writeFile(staged, before));
        else
            writeText(staged, c.stagedBytes);
        Store::finishInterruptedReplace(file());
        EXPECT_FALSE(std::filesystem::exists(staged));
        EXPECT_EQ(Store::load(), c.layout);
        EXPECT_EQ(Store::readFile(Store::previousURL()), c.previousAfter);
    }
    Store::finishInterruptedReplace(file()); // nothing staged: nothing happens
    // Holds because the last case left kept in slot 0.
    EXPECT_EQ(Store::readFile(Store::previousURL()), kept);
}

TEST_F(StoreTest, AnImportOfTheCurrentArrangementKeepsWhatWasKept)
{
    const Layout current { Node::app("A"), Node::app("B") }, kept { Node::folder("F", "Kept", { "A", "B" }) };
    Store::save(current);
    ASSERT_TRUE(Store::writeFile(Store::previousURL(), kept));
    const std::string keptBytes = readText(Store::previousURL());
    // The source is the layout file itself, so the import brings in what is already there. Keeping
    // the current layout again would push the kept folder down a slot and, after enough repeats,
    // out of the last one.
    EXPECT_EQ(Store::importFrom(file()), current);
    EXPECT_EQ(Store::load(), current);
    EXPECT_EQ(readText(Store::previousURL()), keptBytes);
    EXPECT_FALSE(std::filesystem::exists(Store::previousURL().string() + ".1")) << "nothing new kept";
}

// Older versions staged the replaced layout as "layout.json.previous.next" and left it there when
// killed. A save (of this run, or of a running Veyra) may change the layout before the next start
// settles it: the settling must still never lose what was kept.
TEST_F(StoreTest, AStagedCopyLeftByAKilledReplaceNeverCostsTheKeptArrangement)
{
    const Layout flat { Node::app("A"), Node::app("B") }, imported { Node::app("B"), Node::app("A") },
        kept { Node::folder("F", "Kept", { "A", "B" }) };
    const auto staged = std::filesystem::path(Store::previousURL().string() + ".next");
    struct Case {
        const char* what;
        Layout layoutAtKill; // the replace was killed with the layout file holding this
        Layout laterSave; // then this was saved, before a start settled the copy
    };
    // In the first case the replace never wrote its layout, yet the added app C makes the layout
    // differ from the staged copy, just as after a finished replace. The settling cannot tell the
    // two apart by that comparison, so it must not put the copy over the arrangement in slot 0.
    const Case cases[] = {
        { "killed before the layout was written, then an app was added", flat,
            { Node::app("A"), Node::app("B"), Node::app("C") } },
        { "killed before the layout was written, then an app was hidden", flat, { Node::app("A") } },
        { "killed after the layout was written, then an app was added", imported,
            { Node::app("B"), Node::app("A"), Node::app("C") } },
        { "killed after the layout was written, then an app was hidden", imported, { Node::app("B") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folders.data());
        ASSERT_TRUE(Store::writeFile(Store::previousURL(), kept));
        // No layout file exists yet, so this save drops nothing and slot 0 still holds the kept
        // folder. The staged copy comes next, as the killed replace would have left it.
        Store::save(c.layoutAtKill);
        ASSERT_TRUE(Store::writeFile(staged, flat));
        Store::save(c.laterSave);
        Store::finishInterruptedReplace(file()); // the restart
        EXPECT_FALSE(std::filesystem::exists(staged));
        EXPECT_EQ(Store::load(), c.laterSave);
        EXPECT_TRUE(keptAnywhere(file(), kept));
        // A second start finds nothing more to settle.
        Store::finishInterruptedReplace(file());
        EXPECT_TRUE(keptAnywhere(file(), kept));
    }
}

// A replace (an import, a restore) killed at any of its steps, then a save and a restart: the kept
// arrangement survives, the layout is the old or the new one, and nothing is left to settle.
TEST_F(StoreTest, AReplaceKilledAtAnyStepNeverCostsTheKeptArrangement)
{
    const Layout flat { Node::app("A"), Node::app("B") }, imported { Node::app("B"), Node::app("A") },
        kept { Node::folder("F", "Kept", { "A", "B" }) };
    bool completed = false;
    // Each round lets the replace get one step further, until it runs to its end and completed
    // stops the loop. No step has to be named here, so a step added to the replace is covered as
    // well.
    for (int stopAt = 1; !completed; ++stopAt) {
        SCOPED_TRACE(stopAt);
        // Bounds the loop in case a replace never reports success.
        ASSERT_LT(stopAt, 40) << "a replace takes a few steps";
        std::filesystem::remove_all(folders.data());
        // Some older ones too, so the rotation has something to move.
        for (const char* name : { "O2", "O1" })
            ASSERT_TRUE(Store::keep(file(), { Node::app(name) }));
        // Kept last and so in slot 0, with O1 in slot 1 and O2 in slot 2. The save of flat finds
        // no layout file and keeps nothing.
        ASSERT_TRUE(Store::keep(file(), kept));
        Store::save(flat);
        int steps = 0;
        // Returning false stops the replace. With stopAt at 3 the first two steps pass and the
        // third is refused; with 1 nothing is done at all.
        Store::setStepHook([&] { return ++steps < stopAt; });
        completed = Store::replaceKeepingPrevious(file(), imported);
        // Must go before the next store calls, which would otherwise be stopped too and count on.
        Store::setStepHook({});
        const Layout atKill = Store::load();
        EXPECT_TRUE(atKill == flat || atKill == imported);
        // The new layout may show only when the replace reported success; stopped at any step, it
        // must still leave the old one.
        EXPECT_EQ(completed, atKill == imported);
        Store::finishInterruptedReplace(file()); // the restart
        // Both flat and imported hold B, so this save drops it whichever of them is current, and
        // atKill has to turn up among the kept ones.
        Store::save({ Node::app("A") }); // drops an app: keeps the layout as it was
        Store::finishInterruptedReplace(file());
        EXPECT_TRUE(keptAnywhere(file(), kept));
        EXPECT_TRUE(keptAnywhere(file(), atKill));
        EXPECT_TRUE(keptAnywhere(file(), { Node::app("O1") }));
        EXPECT_TRUE(keptAnywhere(file(), { Node::app("O2") }));
        EXPECT_EQ(Store::load(), (Layout { Node::app("A") }));
    }
}

TEST_F(StoreTest, TheLastTenArrangementsAreKeptNewestFirst)
{
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(Store::keep(file(), { Node::app(std::to_string(i)) }));
    // Still returns true, as the arrangement is kept already. A second copy would shift the slots,
    // and the loop below would find "11" in slot 1.
    ASSERT_TRUE(Store::keep(file(), { Node::app("11") })) << "the newest again: not kept twice";
    const auto kept = Store::keptFiles(file());
    ASSERT_EQ(kept.size(), 10u);
    // Twelve went into ten slots, so "0" and "1" fell out: slot 0 holds "11" and slot 9 holds "2".
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(kept[slot].slot, slot);
        EXPECT_EQ(kept[slot].path, Store::keptPath(file(), slot));
        EXPECT_EQ(Store::readFile(kept[slot].path), (Layout { Node::app(std::to_string(11 - slot)) }));
    }
    EXPECT_EQ(kept[0].path, Store::previousURL()) << "the newest keeps the name it always had";
    EXPECT_EQ(Store::keptPath(file(), 9), folders.data() / "layout.json.previous.9");
    // The times tell them apart for the menu: never newer further down.
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_GE(kept[i - 1].time, kept[i].time);
}

// Only what Veyra kept goes when the slots are full: something else under a slot's name stays, and so
// does a name beyond the last slot.
TEST_F(StoreTest, TheRotationDropsOnlyArrangementsItKept)
{
    // Nine arrangements fill slots 0 to 8, with "8" in front and "0" in slot 8. Slot 9 stays free
    // for the foreign text.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(Store::keep(file(), { Node::app(std::to_string(i)) }));
    writeText(Store::keptPath(file(), 9), "notes of mine");
    writeText(Store::previousURL().string() + ".10", "more notes");
    std::filesystem::create_directory(Store::previousURL().string() + ".x");
    // Normally "0" would move on to slot 9. The foreign text there may not be overwritten, so "0"
    // is dropped instead, and slot 8 ends up with "1".
    ASSERT_TRUE(Store::keep(file(), { Node::app("9") }));
    EXPECT_EQ(readText(Store::keptPath(file(), 9)), "notes of mine");
    EXPECT_EQ(readText(Store::previousURL().string() + ".10"), "more notes");
    EXPECT_TRUE(std::filesystem::is_directory(Store::previousURL().string() + ".x"));
    // Slots 0 to 8 move on, the oldest of them ("0") goes.
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_EQ(
            Store::readFile(Store::keptPath(file(), slot)), (Layout { Node::app(std::to_string(9 - slot)) }));
    // Every slot holding something that is not Veyra's: nothing can be kept, and the save goes on.
    for (int slot = 0; slot < 10; ++slot)
        writeText(Store::keptPath(file(), slot), "mine " + std::to_string(slot));
    Store::save({ Node::app("A") });
    EXPECT_FALSE(Store::keep(file(), { Node::app("B") }));
    // This drops A and finds no slot to keep it in. Changing the layout matters more than the
    // copy, so the save still goes through.
    Store::save({});
    EXPECT_EQ(Store::load(), Layout {});
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(readText(Store::keptPath(file(), slot)), "mine " + std::to_string(slot));
}

TEST_F(StoreTest, TheKeptLayoutReadsAsMissingUnreadableOrItsNodes)
{
    using Status = Store::Reading::Status;
    EXPECT_EQ(Store::read(Store::previousURL()).status, Status::missing);
    // An empty file and valid JSON of the wrong shape count as unreadable, not as missing or as an
    // empty layout. Store::load gives an empty layout for all of these, so a caller that must know
    // the difference has to use Store::read.
    for (const char* bytes : { "[garbage", "{}", "[{\"app\":{}}]", "" }) {
        writeText(Store::previousURL(), bytes);
        EXPECT_EQ(Store::read(Store::previousURL()).status, Status::unreadable) << bytes;
    }
    ASSERT_TRUE(Store::writeFile(Store::previousURL(), { Node::app("A") }));
    EXPECT_EQ(Store::read(Store::previousURL()), (Store::Reading { Status::ok, { Node::app("A") } }));
}

TEST_F(StoreTest, AnUnreadableLayoutNamesWhereItsCopyIsKept)
{
    EXPECT_TRUE(Store::unreadableCopy().empty()) << "no file";
    Store::save({ Node::app("A") });
    EXPECT_TRUE(Store::unreadableCopy().empty()) << "a good file";
    writeText(file(), "[garbage");
    // The name is asked for while the bad file is still in place; the save that follows has to put
    // the bytes under exactly this name.
    const auto copy = Store::unreadableCopy();
    EXPECT_EQ(copy, folders.data() / "layout.json.unreadable");
    Store::save({ Node::app("B") });
    EXPECT_EQ(readText(copy), "[garbage");
}

TEST_F(StoreTest, ALayoutNestedTooDeeplyIsKeptAsideAndReplaced)
{
    // The brackets balance, so this is no truncated file. The nesting sits inside a folder's
    // paths, and the refused bytes must still be put aside whole before the save replaces them.
    const std::string deep = "[{\"folder\":{\"id\":\"F\",\"name\":\"x\",\"paths\":" + std::string(100, '[')
        + std::string(100, ']') + "}}]";
    writeText(file(), deep);
    EXPECT_TRUE(Store::load().empty());
    Store::save({ Node::app("A") });
    EXPECT_EQ(readText(folders.data() / "layout.json.unreadable"), deep);
    EXPECT_EQ(Store::load(), (Layout { Node::app("A") }));
}

TEST_F(StoreTest, ExportAndImportRoundTripAndKeepThePrevious)
{
    const Layout mine { Node::folder("F", "Work", { "/A.app", "/B.app" }), Node::app("/C.app") };
    Store::save(mine);
    const auto exported = folders.root() / "export" / "layout.json";
    ASSERT_TRUE(Store::exportTo(exported));
    EXPECT_EQ(Store::readFile(exported), mine);

    // Replaces the exported layout, so the import has something to change. The import must then
    // leave /D.app in slot 0, ahead of the copy that this save made.
    Store::save({ Node::app("/D.app") });
    EXPECT_EQ(Store::importFrom(exported), mine);
    EXPECT_EQ(Store::load(), mine);
    EXPECT_EQ(Store::readFile(Store::previousURL()), (Layout { Node::app("/D.app") }));
}

TEST_F(StoreTest, AnImportOfNoLayoutChangesNothing)
{
    Store::save({ Node::app("/A.app") });
    const auto current = readText(file());
    const auto source = folders.root() / "import.json";
    // Valid JSON without a layout is refused like garbage: an object, an app without a path, a
    // number in the list.
    for (const char* text : { "", "{}", "[{\"app\":{}}]", "[1]", "garbage" }) {
        writeText(source, text);
        EXPECT_FALSE(Store::importFrom(source)) << text;
        EXPECT_EQ(readText(file()), current) << text;
    }
    EXPECT_FALSE(Store::importFrom(folders.root() / "missing.json"));
    ASSERT_TRUE(testing::makeFifo(folders.root() / "fifo.json"));
    EXPECT_TRUE(testing::returnsWithoutBlocking(
        [&] { EXPECT_FALSE(Store::importFrom(folders.root() / "fifo.json")); },
        { folders.root() / "fifo.json" }));
    // A copy here would mean that an import kept the current layout before it knew whether its
    // source could be read.
    EXPECT_FALSE(std::filesystem::exists(Store::previousURL()));
}

TEST_F(StoreTest, AnExportOfAnUnreadableLayoutFails)
{
    const auto target = folders.root() / "out.json";
    ASSERT_TRUE(Store::exportTo(target)) << "no layout yet: an empty one";
    EXPECT_EQ(Store::readFile(target), Layout {});
    // A missing layout exports as an empty one, but an unreadable one must not: its load is empty
    // as well, and exporting that would pass off a damaged layout as an arrangement without apps.
    writeText(file(), "[garbage");
    EXPECT_FALSE(Store::exportTo(folders.root() / "out2.json"));
    EXPECT_FALSE(std::filesystem::exists(folders.root() / "out2.json"));
}

TEST_F(StoreTest, ReadOnlyDataFolderKeepsThePreviousFile)
{
    // Root ignores permission bits, and the save of B would then succeed. Mode 0500 takes away the
    // right to create or rename files in the folder, which a save by way of a new file and a
    // rename needs. The folder becomes writable again afterwards so that its contents can be
    // removed.
    testing::runUnprivileged(folders.root().path(), [&] {
        Store::save({ Node::app("A") });
        ::chmod(folders.data().c_str(), 0500);
        Store::save({ Node::app("B") });
        ::chmod(folders.data().c_str(), 0700);
        EXPECT_EQ(Store::load(), (Layout { Node::app("A") }));
    });
}

} // namespace
} // namespace veyra
