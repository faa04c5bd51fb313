/*
 * Runs the layout edits on small literal layouts and compares the whole result, order included.
 * The edits take a layout and return another, so one constant input can serve several checks; a
 * refused reorder, merge, insert, eject or rename returns the layout unchanged. Two rules run
 * through the cases: an app that is moved ends up in one place, and taking members away dissolves
 * a folder left with fewer than two. Reconciling applies both rules while matching a saved layout
 * to the apps that were found.
 */
#include "core/catalog/catalog.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

Node A(const std::string& p)
{
    return Node::app(p);
}
// The default name is the one uniqueFolderName tries first, so a folder made here without a name
// occupies it.
Node F(const std::string& id, std::vector<std::string> paths, const std::string& name = "文件夹")
{
    return Node::folder(id, name, std::move(paths));
}

TEST(NodeTest, KeysAndFolderIdentifiers)
{
    EXPECT_EQ(A("/Applications/Safari.app").key(), "app:/Applications/Safari.app");
    EXPECT_EQ(F("X", {}).key(), "folder:X");
    EXPECT_EQ(F("X", {}).folderID(), "X");
    EXPECT_EQ(A("/a").folderID(), std::nullopt);
    EXPECT_NE(F("X", { "A", "B" }), F("X", { "B", "A" })); // member order matters
    EXPECT_NE(A("X"), F("X", {}));
}

struct ReorderCase {
    const char* name;
    std::string key;
    long insertAt;
    Layout expected;
};

TEST(CatalogTest, Reorder)
{
    const Layout abc { A("a"), A("b"), A("c") };
    // The index counts in the list after the moved node was taken out. Moving a to 2 in a, b, c
    // leaves b, c and inserts at the end; counted in the old list, a would land before c. Indexes
    // outside the range are clamped, and an unknown key changes nothing.
    const ReorderCase cases[] = {
        { "first to 2", "app:a", 2, { A("b"), A("c"), A("a") } },
        { "first to 1", "app:a", 1, { A("b"), A("a"), A("c") } },
        { "negative index goes first", "app:c", -5, { A("c"), A("a"), A("b") } },
        { "huge index goes last", "app:a", 999, { A("b"), A("c"), A("a") } },
        { "unknown key", "app:zzz", 0, abc },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Catalog::reorder(abc, c.key, c.insertAt), c.expected) << c.name;

    const Layout withFolder { A("a"), F("F", { "b", "c" }) };
    EXPECT_EQ(Catalog::reorder(withFolder, "app:b", 0), withFolder) << "members are not top-level";
    EXPECT_EQ(Catalog::reorder(withFolder, "folder:F", 0), (Layout { F("F", { "b", "c" }), A("a") }));
    EXPECT_EQ(Catalog::reorder({}, "app:a", 0), Layout {});
}

TEST(CatalogTest, MergeMakesOrJoinsFolders)
{
    const Layout abc { A("A"), A("B"), A("C") };
    // The new folder takes the place of the target, and the target comes first among its members:
    // A dropped on C gives C, A at C's old place, while C dropped on A gives A, C at the front.
    EXPECT_EQ(Catalog::merge(abc, "app:A", "app:C", "X"), (Layout { A("B"), F("X", { "C", "A" }) }));
    EXPECT_EQ(Catalog::merge(abc, "app:C", "app:A", "X"), (Layout { F("X", { "A", "C" }), A("B") }));

    const Layout withFolder { F("F", { "A", "B" }, "Work"), A("C") };
    EXPECT_EQ(
        Catalog::merge(withFolder, "app:C", "folder:F", "X"), (Layout { F("F", { "A", "B", "C" }, "Work") }));

    // Already a member: members stay, the top-level duplicate still goes.
    const Layout duplicate { F("F", { "A", "B" }), A("A") };
    EXPECT_EQ(Catalog::merge(duplicate, "app:A", "folder:F", "X"), (Layout { F("F", { "A", "B" }) }));

    // A second folder gets a numbered name.
    const Layout named { F("F", { "A", "B" }), A("C"), A("D") };
    // C and D both leave the top level, so the new folder lands at index 1, behind F. F already
    // holds the default name, hence the 2.
    auto merged = Catalog::merge(named, "app:C", "app:D", "X");
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[1].asFolder()->name, "文件夹 2");
}

TEST(CatalogTest, MergeRefusals)
{
    // The four refusals in turn: a node merged with itself, a folder as the dragged node, a
    // missing target and a missing source.
    const Layout layout { A("A"), F("F", { "B", "C" }), A("D") };
    EXPECT_EQ(Catalog::merge(layout, "app:A", "app:A", "X"), layout);
    EXPECT_EQ(Catalog::merge(layout, "folder:F", "app:D", "X"), layout);
    EXPECT_EQ(Catalog::merge(layout, "app:A", "app:missing", "X"), layout);
    EXPECT_EQ(Catalog::merge(layout, "app:missing", "app:A", "X"), layout);
}

TEST(CatalogTest, UniqueFolderName)
{
    EXPECT_EQ(Catalog::uniqueFolderName({ A("a") }), "文件夹");
    // The lowest free name wins: with the plain name and 2 taken it is 3, but with only 2 taken
    // the plain name is free again.
    EXPECT_EQ(Catalog::uniqueFolderName({ F("1", {}, "文件夹"), F("2", {}, "文件夹 2") }), "文件夹 3");
    EXPECT_EQ(Catalog::uniqueFolderName({ F("2", {}, "文件夹 2") }), "文件夹");
    EXPECT_EQ(Catalog::uniqueFolderName({ F("1", {}, "Games") }, "Games"), "Games 2");
}

TEST(CatalogTest, Insert)
{
    // The index counts among the folder's members, not at the top level: 1 puts A between B and C.
    // Values outside the range go to the front or the end.
    EXPECT_EQ(Catalog::insert("A", "F", 1, { A("A"), F("F", { "B", "C" }) }),
        (Layout { F("F", { "B", "A", "C" }) }));
    EXPECT_EQ(Catalog::insert("A", "F", -3, { F("F", { "B", "C" }), A("A") }),
        (Layout { F("F", { "A", "B", "C" }) }));
    EXPECT_EQ(
        Catalog::insert("A", "F", 99, { F("F", { "B", "C" }) }), (Layout { F("F", { "B", "C", "A" }) }));
    // Already a member keeps its place; the top-level copy goes.
    EXPECT_EQ(
        Catalog::insert("B", "F", 0, { F("F", { "A", "B" }), A("B") }), (Layout { F("F", { "A", "B" }) }));
    const Layout noFolder { A("A"), A("B") };
    EXPECT_EQ(Catalog::insert("A", "F", 0, noFolder), noFolder);
}

TEST(CatalogTest, RemoveDissolvesSmallFolders)
{
    // The last member takes the folder's own place, so A stands before C. An emptied folder leaves
    // nothing behind.
    EXPECT_EQ(Catalog::remove("B", { F("F", { "A", "B" }), A("C") }), (Layout { A("A"), A("C") }));
    EXPECT_EQ(Catalog::remove("C", { F("F", { "A", "B" }), A("C") }), (Layout { F("F", { "A", "B" }) }));
    EXPECT_EQ(Catalog::remove("A", { F("F", { "A" }), A("C") }), (Layout { A("C") }));
    // A path that is nowhere still dissolves folders with fewer than two members.
    EXPECT_EQ(Catalog::remove("Z", { F("E", {}), F("F", { "A" }), A("C") }), (Layout { A("A"), A("C") }));
}

TEST(CatalogTest, Eject)
{
    // The ejected app goes right after its folder. If that dissolves the folder, the remaining
    // member takes its place first, so A, B without A becomes B, A.
    EXPECT_EQ(Catalog::eject("A", "F", { F("F", { "A", "B", "C" }), A("D") }),
        (Layout { F("F", { "B", "C" }), A("A"), A("D") }));
    EXPECT_EQ(Catalog::eject("A", "F", { F("F", { "A", "B" }) }), (Layout { A("B"), A("A") }));
    EXPECT_EQ(Catalog::eject("A", "F", { A("X"), F("F", { "A" }) }), (Layout { A("X"), A("A") }));
    const Layout layout { F("F", { "A", "B" }), A("C") };
    EXPECT_EQ(Catalog::eject("C", "F", layout), layout);
    EXPECT_EQ(Catalog::eject("A", "G", layout), layout);
    EXPECT_EQ(Catalog::eject("A", "F", {}), Layout {});
}

TEST(CatalogTest, RenameTrimsAndRefusesBlankNames)
{
    const Layout layout { F("F", { "A", "B" }, "Old"), A("C") };
    // Trimming has to know Unicode spaces such as U+3000 and U+2028, not just the ASCII ones. The
    // double space inside a name stays.
    EXPECT_EQ(Catalog::rename("F", "  \n\t\u3000 ", layout), layout);
    EXPECT_EQ(Catalog::rename("F", "\u2028 My  Games \n", layout),
        (Layout { F("F", { "A", "B" }, "My  Games"), A("C") }));
    EXPECT_EQ(Catalog::rename("G", "New", layout), layout);
}

TEST(CatalogTest, Reconcile)
{
    // The last argument lists apps to leave out, so D goes although it was found. B was not found,
    // which leaves C alone in F and dissolves the folder; E is new and goes last.
    EXPECT_EQ(Catalog::reconcile({ A("A"), F("F", { "B", "C" }), A("D") }, { "A", "C", "D", "E" }, { "D" }),
        (Layout { A("A"), A("C"), A("E") }));
    // Duplicates in found and in the saved layout are placed once, first occurrence winning.
    EXPECT_EQ(
        Catalog::reconcile({ A("B"), F("F", { "B", "A" }) }, { "A", "B", "B" }), (Layout { A("B"), A("A") }));
    // Folders keep their identity while two members survive; new apps go last in found order.
    EXPECT_EQ(Catalog::reconcile({ F("F", { "A", "X", "B" }, "Tools") }, { "C", "B", "A" }),
        (Layout { F("F", { "A", "B" }, "Tools"), A("C") }));
    // First start: everything in found order.
    EXPECT_EQ(Catalog::reconcile({}, { "A", "B" }), (Layout { A("A"), A("B") }));
    // Nothing found empties the layout, so a caller must be sure of an empty result before passing
    // it on.
    EXPECT_EQ(Catalog::reconcile({ A("A") }, {}), Layout {});
}

TEST(CatalogTest, AppsListsMembersInOrder)
{
    EXPECT_EQ(Catalog::apps({ A("A"), F("F", { "B", "C" }), A("D") }),
        (std::vector<std::string> { "A", "B", "C", "D" }));
    EXPECT_TRUE(Catalog::apps({ F("F", {}) }).empty());
}

} // namespace
} // namespace veyra
