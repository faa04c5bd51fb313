/*
 * Checks the rule that decides whether an app can be removed and how: by moving files to the
 * trash, by running flatpak or snap, or not at all. Small builders describe files and desktop
 * entries as plain facts, and rows() collects them in one table with the expected removal. The
 * tests run that table against the usual places, then with the tools missing and with no places
 * known. Near misses sit beside each accepted case, differing in a detail such as the owner, the
 * folder or the real location.
 */
#include "core/arrange/removal_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veyra {
namespace {

// Kept as plain C strings, so joining one to a literal needs a std::string on one side first.
constexpr const char* home = "/home/ada";
constexpr const char* flatpakTool = "/usr/bin/flatpak";
constexpr const char* snapTool = "/usr/bin/snap";

RemovalPlaces places()
{
    // The folders and tools that the rule measures the facts against. The tests below clear some
    // of them to stand for a machine that lacks them.
    RemovalPlaces p;
    p.homeApplications = std::string(home) + "/Applications";
    p.userEntries = std::string(home) + "/.local/share/applications";
    p.userFlatpakExports = std::string(home) + "/.local/share/flatpak/exports/share/applications";
    p.systemFlatpakExports = "/var/lib/flatpak/exports/share/applications";
    p.snapEntries = "/var/lib/snapd/desktop/applications";
    p.flatpak = flatpakTool;
    p.snap = snapTool;
    return p;
}

// The real path is where the file is after links are followed, the second field says whether the
// user owns it, and the last whether it is a regular file. The default of false suits bundles,
// which are folders.
FileFacts mine(std::string real, bool regular = false)
{
    return { std::move(real), true, regular };
}
FileFacts roots(std::string real, bool regular = false)
{
    return { std::move(real), false, regular };
}

// No entry folder is set, which is what tells a bundle from a desktop entry. A null file means
// that nothing exists at the path, and a real path other than the path means a link.
RemovalFacts bundle(std::string path, std::optional<FileFacts> file, bool receipt = false)
{
    RemovalFacts f;
    f.path = std::move(path);
    f.file = std::move(file);
    f.hasStoreReceipt = receipt;
    return f;
}

// A desktop entry found in `folder` under the file name `name`, its file as given.
RemovalFacts entry(const std::string& folder, const std::string& name, std::optional<FileFacts> file)
{
    // The path is always directly in the folder, and the file's real path is given separately so
    // that a row can make the entry a link to somewhere else.
    RemovalFacts f;
    f.path = folder + "/" + name;
    f.file = std::move(file);
    f.entryFolder = folder;
    return f;
}

// The entry in the exports folder is a link to the file inside the installation's app folder, so
// its path and real path differ. The file belongs to someone else even in the user's installation,
// and an uninstall is still expected there.
RemovalFacts flatpakEntry(const std::string& exports, const std::string& id, const std::string& installation)
{
    RemovalFacts f = entry(exports, id + ".desktop",
        roots(installation + "/app/" + id + "/current/active/export/share/applications/" + id + ".desktop",
            true));
    f.flatpakID = id;
    return f;
}

// The entry itself is always the user's own regular file among the user's entries, so the rows
// vary just the program it starts and what that program really is.
RemovalFacts appImageEntry(std::string program, std::optional<FileFacts> image)
{
    const RemovalPlaces p = places();
    RemovalFacts f = entry(
        p.userEntries, "appimagekit-tool.desktop", mine(p.userEntries + "/appimagekit-tool.desktop", true));
    f.execProgram = std::move(program);
    f.execFile = std::move(image);
    return f;
}

// The method and program keep their defaults, so a trash removal is described by its paths alone.
Removal trashOf(std::vector<std::string> paths)
{
    Removal r;
    r.trashPaths = std::move(paths);
    return r;
}

Removal command(RemovalMethod method, std::string program, std::vector<std::string> arguments)
{
    Removal r;
    r.method = method;
    r.program = std::move(program);
    r.arguments = std::move(arguments);
    return r;
}

struct Row {
    // Added to the message when the row fails, as the table runs in a loop and the line number
    // would not tell which row it was.
    const char* what;
    RemovalFacts facts;
    // Empty when no removal may be offered.
    std::optional<Removal> expected;
};

std::vector<Row> rows()
{
    const RemovalPlaces p = places();
    const std::string apps = p.homeApplications;
    // The first row must expect a trash removal, because a later test reads the first row's
    // expectation without checking that there is one.
    std::vector<Row> rows;

    // Bundles with a store receipt, as before.
    rows.push_back(
        { "store bundle", bundle("/Applications/Store.app", roots("/Applications/Store.app"), true),
            trashOf({ "/Applications/Store.app" }) });
    rows.push_back({ "store bundle in the system folder",
        bundle("/System/Applications/Mail.app", roots("/System/Applications/Mail.app"), true),
        std::nullopt });
    // The path looks removable, but the real location is in the system folder, and that is what
    // decides.
    rows.push_back({ "store bundle that is a link into the system folder",
        bundle("/Applications/Mail.app", roots("/System/Applications/Mail.app"), true), std::nullopt });
    rows.push_back({ "store bundle reached through a link goes by its real location",
        bundle("/Applications/Link.app", roots("/opt/store/Real.app"), true),
        trashOf({ "/opt/store/Real.app" }) });
    // Being the user's own is not enough in /Applications: a bundle there needs the receipt.
    rows.push_back({ "bundle without a receipt in /Applications, even the user's",
        bundle("/Applications/Plain.app", mine("/Applications/Plain.app")), std::nullopt });
    rows.push_back(
        { "bundle that does not exist", bundle("/Applications/Gone.app", std::nullopt, true), std::nullopt });

    // Bundles the user put in ~/Applications.
    rows.push_back({ "user's bundle in ~/Applications", bundle(apps + "/Mine.app", mine(apps + "/Mine.app")),
        trashOf({ apps + "/Mine.app" }) });
    rows.push_back({ "user's bundle in a folder of ~/Applications",
        bundle(apps + "/Games/Chess.app", mine(apps + "/Games/Chess.app")),
        trashOf({ apps + "/Games/Chess.app" }) });
    rows.push_back({ "bundle in ~/Applications owned by someone else",
        bundle(apps + "/Theirs.app", roots(apps + "/Theirs.app")), std::nullopt });
    // The user owns the target, but it is outside ~/Applications, so the real location has to be
    // inside as well as the path.
    rows.push_back({ "bundle in ~/Applications that links outside",
        bundle(apps + "/Linked.app", mine("/opt/Linked.app")), std::nullopt });
    rows.push_back({ "bundle in ~/Applications that links to the system's",
        bundle(apps + "/Files.app", roots("/usr/lib/Files.app")), std::nullopt });
    rows.push_back({ "user's bundle outside ~/Applications",
        bundle(std::string(home) + "/Downloads/Tool.app", mine(std::string(home) + "/Downloads/Tool.app")),
        std::nullopt });
    rows.push_back({ "~/Applications itself", bundle(apps, mine(apps)), std::nullopt });
    // The path ~/ApplicationsOld/Mine.app begins with the same characters as ~/Applications, so a
    // plain prefix comparison would accept it.
    rows.push_back({ "a look-alike folder next to ~/Applications",
        bundle(apps + "Old/Mine.app", mine(apps + "Old/Mine.app")), std::nullopt });

    // Flatpak exports.
    rows.push_back({ "user Flatpak",
        flatpakEntry(p.userFlatpakExports, "org.gnome.Maps", std::string(home) + "/.local/share/flatpak"),
        command(RemovalMethod::flatpakUninstall, flatpakTool,
            { "uninstall", "--user", "--app", "--noninteractive", "org.gnome.Maps" }) });
    // The exports folder chooses the installation: entries in the user's folder are removed with
    // --user, those in the system's with --system.
    rows.push_back(
        { "system Flatpak", flatpakEntry(p.systemFlatpakExports, "org.mozilla.firefox", "/var/lib/flatpak"),
            command(RemovalMethod::flatpakUninstall, flatpakTool,
                { "uninstall", "--system", "--app", "--noninteractive", "org.mozilla.firefox" }) });
    {
        // The folder alone does not do; without the ID there is nothing to name to flatpak.
        RemovalFacts f = flatpakEntry(p.systemFlatpakExports, "org.example.Tool", "/var/lib/flatpak");
        f.flatpakID.reset();
        rows.push_back({ "system Flatpak export without X-Flatpak", f, std::nullopt });
    }
    {
        // The ID alone does not do either: here and in the next block it is valid, but the entry
        // is outside both exports folders.
        RemovalFacts f = entry("/usr/share/applications", "org.gnome.Maps.desktop",
            roots("/usr/share/applications/org.gnome.Maps.desktop", true));
        f.flatpakID = "org.gnome.Maps";
        rows.push_back({ "X-Flatpak in a distribution package's entry", f, std::nullopt });
    }
    {
        RemovalFacts f = entry(p.userEntries, "maps.desktop", mine(p.userEntries + "/maps.desktop", true));
        f.flatpakID = "org.gnome.Maps";
        rows.push_back({ "X-Flatpak in an entry the user wrote", f, std::nullopt });
    }
    // The ID becomes an argument of the command, so it must have the full form: "-rf" would read
    // as an option, "org.gnome" has two parts where three are needed, "org..Maps" has an empty
    // part, and "2Maps" starts with a digit. The last two hold a space and a slash.
    for (const char* id :
        { "-rf", "org.gnome", "org..Maps", "org.gnome.2Maps", "org.gnome.Ma ps", "org.gnome.Maps/x86_64" }) {
        RemovalFacts f = flatpakEntry(p.systemFlatpakExports, "org.example.Tool", "/var/lib/flatpak");
        f.flatpakID = id;
        rows.push_back({ "X-Flatpak that is no application ID", f, std::nullopt });
    }

    // Snaps.
    {
        RemovalFacts f = entry(p.snapEntries, "firefox_firefox.desktop",
            roots(p.snapEntries + "/firefox_firefox.desktop", true));
        f.snapInstance = "firefox";
        rows.push_back({ "snap", f, command(RemovalMethod::snapRemove, snapTool, { "remove", "firefox" }) });
        // Each push copies f, so changing it afterwards leaves the earlier rows alone. The entry's
        // file name stays the same here, and the command must still name firefox_beta, taken from
        // the instance name.
        f.snapInstance = "firefox_beta";
        rows.push_back({ "parallel snap instance", f,
            command(RemovalMethod::snapRemove, snapTool, { "remove", "firefox_beta" }) });
        // In turn: an option, a capital letter, a double dash, no letter at all, an empty key
        // after the underscore, a key of 11 characters where 10 is the limit, and a space.
        for (const char* name :
            { "--purge", "Firefox", "fire--fox", "123", "firefox_", "firefox_abcdefghijk", "a b" }) {
            f.snapInstance = name;
            rows.push_back({ "X-SnapInstanceName that is no instance name", f, std::nullopt });
        }
        f.snapInstance.reset();
        rows.push_back({ "snapd's folder without X-SnapInstanceName", f, std::nullopt });
    }
    {
        // The program is what a snap's launcher looks like, a name under /snap/bin that leads to
        // the snap tool, but the entry is in the user's folder and that must not lead to a
        // removal.
        RemovalFacts f
            = entry(p.userEntries, "firefox.desktop", mine(p.userEntries + "/firefox.desktop", true));
        f.snapInstance = "firefox";
        f.execProgram = "/snap/bin/firefox";
        f.execFile = roots("/usr/bin/snap", true);
        rows.push_back({ "X-SnapInstanceName outside snapd's folder", f, std::nullopt });
    }

    // AppImages the user registered.
    const std::string image = std::string(home) + "/Apps/Tool-1.2-x86_64.AppImage";
    rows.push_back({ "user's AppImage", appImageEntry(image, mine(image, true)),
        trashOf({ image, p.userEntries + "/appimagekit-tool.desktop" }) });
    // The extension is compared without regard to case.
    rows.push_back({ "user's AppImage, lower-case extension",
        appImageEntry(
            std::string(home) + "/Apps/tool.appimage", mine(std::string(home) + "/Apps/tool.appimage", true)),
        trashOf(
            { std::string(home) + "/Apps/tool.appimage", p.userEntries + "/appimagekit-tool.desktop" }) });
    // The image's real path goes to the trash and not the link in ~/bin; the desktop entry goes
    // with it, as the second path.
    rows.push_back({ "AppImage reached through a link goes by its real location",
        appImageEntry(std::string(home) + "/bin/tool.AppImage", mine(image, true)),
        trashOf({ image, p.userEntries + "/appimagekit-tool.desktop" }) });
    rows.push_back({ "user entry pointing at a system binary",
        appImageEntry("/usr/bin/gimp", roots("/usr/bin/gimp", true)), std::nullopt });
    rows.push_back({ "user entry pointing at the user's own script",
        appImageEntry(std::string(home) + "/bin/tool", mine(std::string(home) + "/bin/tool", true)),
        std::nullopt });
    rows.push_back({ "AppImage named by a link to a system binary",
        appImageEntry(std::string(home) + "/bin/tool.AppImage", roots("/usr/bin/tool", true)),
        std::nullopt });
    // The link has the right extension and the user owns the target, so this row shows that the
    // real file's name must end in .AppImage too.
    rows.push_back({ "AppImage named by a link to the user's non-AppImage",
        appImageEntry(std::string(home) + "/bin/tool.AppImage", mine(std::string(home) + "/bin/tool", true)),
        std::nullopt });
    rows.push_back({ "AppImage owned by someone else",
        appImageEntry("/opt/Tool.AppImage", roots("/opt/Tool.AppImage", true)), std::nullopt });
    rows.push_back({ "AppImage that does not exist", appImageEntry(image, std::nullopt), std::nullopt });
    rows.push_back({ "AppImage that is a folder", appImageEntry(image, mine(image, false)), std::nullopt });
    // The facts hold a suitable file, but a relative program gives no certain place and is refused
    // before the file counts.
    rows.push_back({ "AppImage named by a relative path", appImageEntry("Tool.AppImage", mine(image, true)),
        std::nullopt });
    {
        RemovalFacts f = appImageEntry(image, mine(image, true));
        f.file = roots("/usr/share/applications/tool.desktop", true);
        rows.push_back({ "user entry that is a link to a system entry", f, std::nullopt });
        // Built afresh so that the change made for the row before does not carry over and each row
        // differs from the accepted AppImage in one respect.
        f = appImageEntry(image, mine(image, true));
        f.path = "/usr/share/applications/tool.desktop";
        f.entryFolder = "/usr/share/applications";
        f.file = roots(f.path, true);
        rows.push_back({ "system entry of a user's AppImage", f, std::nullopt });
        f = appImageEntry(image, mine(image, true));
        f.file.reset();
        rows.push_back({ "user entry that is gone", f, std::nullopt });
    }

    // Everything else.
    {
        RemovalFacts f = entry("/usr/share/applications", "firefox-esr.desktop",
            roots("/usr/share/applications/firefox-esr.desktop", true));
        f.execProgram = "/usr/lib/firefox-esr/firefox-esr";
        f.execFile = roots("/usr/lib/firefox-esr/firefox-esr", true);
        rows.push_back({ "distribution package", f, std::nullopt });
        // Started through env the program is a bare name with no file known for it, so the rule
        // must cope with an empty execFile.
        f.execProgram = "env";
        f.execFile.reset();
        rows.push_back({ "distribution package started through env", f, std::nullopt });
    }
    rows.push_back({ "no path", bundle("", mine("/")), std::nullopt });
    // Receipt, owner and real location would all do here; the relative path alone rules it out.
    rows.push_back(
        { "relative path", bundle("Applications/Mine.app", mine(apps + "/Mine.app"), true), std::nullopt });
    return rows;
}

// Declared ahead because PrintTo needs it. PrintTo itself has to be outside the unnamed namespace,
// in the namespace of Removal, for googletest to find it by argument-dependent lookup.
std::string describe(const std::optional<Removal>& r);

} // namespace

// Failures name the command or the files, not the bytes.
void PrintTo(const Removal& removal, std::ostream* out)
{
    *out << describe(removal);
}

namespace {

// Gives a command as it would be typed, such as "/usr/bin/snap remove firefox", and a trash
// removal as " trash:" before each path, in order. The method is not part of the text; the test of
// uninstalls below looks at it.
std::string describe(const std::optional<Removal>& r)
{
    if (!r)
        return "no ×";
    std::string s = r->program;
    for (const auto& a : r->arguments)
        s += " " + a;
    for (const auto& t : r->trashPaths)
        s += " trash:" + t;
    return s;
}

TEST(RemovalRuleTest, EachKindOfInstallAndItsLookAlikes)
{
    // Comparing the descriptions rather than the removals makes a failure show two readable lines.
    for (const auto& row : rows())
        EXPECT_EQ(describe(RemovalRule::plan(row.facts, places())), describe(row.expected)) << row.what;
}

TEST(RemovalRuleTest, UninstallsAskForOtherWordsThanTheTrash)
{
    // Kept in a variable because both the first row and the whole table are read; each call to
    // rows() builds the table anew.
    const auto rs = rows();
    EXPECT_FALSE(rs[0].expected->isUninstall());
    for (const auto& row : rs) {
        if (row.expected) {
            // Rows that expect nothing are passed over, since there would be no removal to ask.
            EXPECT_EQ(RemovalRule::plan(row.facts, places())->isUninstall(),
                row.expected->method != RemovalMethod::trash)
                << row.what;
        }
    }
}

// Without the tools the Flatpak and snap rows must come out empty and not fall back to the trash,
// while the bundle and AppImage rows stay as they were.
TEST(RemovalRuleTest, AMissingToolMeansNoBadgeForItsApps)
{
    RemovalPlaces p = places();
    p.flatpak.reset();
    p.snap.reset();
    for (const auto& row : rows()) {
        const bool uninstall = row.expected && row.expected->isUninstall();
        EXPECT_EQ(RemovalRule::plan(row.facts, p), uninstall ? std::nullopt : row.expected) << row.what;
    }
}

TEST(RemovalRuleTest, APlaceThatIsNotOnThisMachineHoldsNothing)
{
    // Nothing is filled in, so no folder and no tool is known. Rows that expect nothing anyway are
    // skipped as well as those with a receipt.
    const RemovalPlaces empty;
    for (const auto& row : rows()) {
        // Only the store receipt needs no place.
        if (row.expected && !row.facts.hasStoreReceipt) {
            EXPECT_EQ(RemovalRule::plan(row.facts, empty), std::nullopt) << row.what;
        }
    }
}

// The match has to end at a slash, so /a/bc is not inside /a/b, and a trailing slash still names
// the folder itself. The root holds /a, while an empty folder name holds nothing, in keeping with
// what the test above expects of unset places.
TEST(RemovalRuleTest, InsideMeansStrictlyBelowTheFolder)
{
    EXPECT_TRUE(RemovalRule::isInside("/a/b/c", "/a/b"));
    EXPECT_TRUE(RemovalRule::isInside("/a", "/"));
    EXPECT_FALSE(RemovalRule::isInside("/a/b", "/a/b"));
    EXPECT_FALSE(RemovalRule::isInside("/a/b/", "/a/b"));
    EXPECT_FALSE(RemovalRule::isInside("/a/bc", "/a/b"));
    EXPECT_FALSE(RemovalRule::isInside("/a/b/c", ""));
}

} // namespace
} // namespace veyra
