/*
 * Builds a small home, a system Flatpak installation and a snapd folder in a temporary tree, then
 * checks what is read from them and which removal follows. The fixture's members point the
 * environment at the tree before SetUp fills it, so the reader looks there and not at the real
 * machine. A path goes through RemovalFactsReader::read, and RemovalRule::plan sets the resulting
 * facts against the known places, giving either a Removal or nullopt. The tests compare plans and
 * facts; they carry out no removal, so the tools need to exist but not to work.
 */
#include "platform/workspace/removal_facts_reader.h"

#include "core/arrange/removal_rule.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace veyra {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : name(name)
    {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid once the variable changes.
        if (const char* old = std::getenv(name))
            previous = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was unset before is removed again rather than left as an empty string,
        // since a program can tell the two apart.
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    // Just the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; the string literals passed here do.
    const char* name;
    // Holds nullopt when the variable was not set, which is a different case from being set to an
    // empty value.
    std::optional<std::string> previous;
};

void writeTool(const fs::path& file)
{
    // The script does nothing, as the tests compare the tool's path and never start it. The
    // permissions set next make it an executable file, as a program on PATH has to be.
    testing::writeText(file, "#!/bin/sh\nexit 0\n");
    fs::permissions(file, fs::perms::owner_all);
}

std::string entryText(const std::string& body)
{
    // The body lands inside the [Desktop Entry] group, so it must consist of whole key lines, each
    // with its own line break.
    return "[Desktop Entry]\nType=Application\nName=Some App\n" + body;
}

// A home with one app of every kind the rule knows and the look-alikes, a system Flatpak
// installation and a snapd folder in the same tree, and the tools on PATH.
class RemovalFactsReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root is resolved first because the temporary folder may itself be reached through a
        // link. Expected paths are built from it and compared as text with real paths, which would
        // differ otherwise.
        root = fs::canonical(dir.path());
        home = root / "home";
        entries = home / ".local/share/applications";
        fs::create_directories(entries);
        fs::create_directories(home / "Applications");

        // A bundle here is a folder with something under Contents. The plist text is no valid
        // plist, and a plan is still expected for it.
        testing::writeText(home / "Applications/Mine.app/Contents/Info.plist", "x");
        testing::writeText(home / "Applications/Games/Chess.app/Contents/Info.plist", "x");
        testing::writeText(root / "opt/Linked.app/Contents/Info.plist", "x");
        fs::create_directory_symlink(root / "opt/Linked.app", home / "Applications/Linked.app");
        // Store.app and Plain.app lie side by side outside the home. The receipt is what sets them
        // apart: the first may go to the Trash, the second gets no plan.
        testing::writeText(root / "opt/Store.app/Contents/_MASReceipt/receipt", "r");
        testing::writeText(root / "opt/Plain.app/Contents/Info.plist", "x");

        // A user Flatpak: the export is a link into the app's deployment, as flatpak makes it.
        const fs::path userFlatpak = home / ".local/share/flatpak";
        const fs::path deployed
            = userFlatpak / "app/org.example.Maps/current/active/export/share/applications";
        testing::writeText(
            deployed / "org.example.Maps.desktop", entryText("Exec=maps\nX-Flatpak=org.example.Maps\n"));
        fs::create_directories(userFlatpak / "exports/share/applications");
        // The exported name and the real file are in different folders, which lets a later test
        // tell the folder an entry was found in from the file's resolved path.
        fs::create_symlink(deployed / "org.example.Maps.desktop",
            userFlatpak / "exports/share/applications/org.example.Maps.desktop");
        // The system installation, with an export that lacks the key.
        systemExports = root / "var/flatpak/exports/share/applications";
        testing::writeText(
            systemExports / "org.example.Tool.desktop", entryText("Exec=tool\nX-Flatpak=org.example.Tool\n"));
        testing::writeText(systemExports / "org.example.NoKey.desktop", entryText("Exec=nokey\n"));

        snapFolder = root / "snapd/desktop/applications";
        testing::writeText(snapFolder / "hello_hello.desktop",
            entryText("Exec=/snap/bin/hello\nX-SnapInstanceName=hello\n"));
        // The same text as the genuine snap entry, placed in the user's own folder, so the
        // location alone decides between the two.
        testing::writeText(
            entries / "fake-snap.desktop", entryText("Exec=/snap/bin/hello\nX-SnapInstanceName=hello\n"));

        // The space in "My Apps" is deliberate: it makes the quotes in the Exec line below
        // necessary, so reading the program has to handle quoting.
        image = home / "My Apps/Tool-1.0.AppImage";
        testing::writeText(image, "ELF");
        testing::writeText(entries / "tool.desktop", entryText("Exec=\"" + image.string() + "\" %U\n"));
        testing::writeText(entries / "system-binary.desktop", entryText("Exec=/bin/sh -c true\n"));
        fs::create_symlink("/bin/sh", home / "My Apps/Shell.AppImage");
        testing::writeText(entries / "linked-image.desktop",
            entryText("Exec=" + (home / "My Apps/Shell.AppImage").string() + "\n"));
        testing::writeText(
            entries / "missing-image.desktop", entryText("Exec=" + (home / "Gone.AppImage").string() + "\n"));
        testing::writeText(entries / "broken.desktop", "not a key file [");

        bin = root / "bin";
        writeTool(bin / "flatpak");
        writeTool(bin / "snap");
    }

    std::optional<Removal> planFor(const fs::path& path, const RemovalPlaces& places) const
    {
        // Reading touches the file system, while the rule gets the finished facts and the places
        // as arguments. A test can therefore change the places without rebuilding the tree.
        return RemovalRule::plan(RemovalFactsReader::read(path.string()), places);
    }
    RemovalPlaces placesHere() const
    {
        RemovalPlaces p = RemovalFactsReader::places();
        // snapd's folder is fixed on a real system; here it is the tree's.
        p.snapEntries = snapFolder.string();
        return p;
    }
    std::string exportsOf(const fs::path& installation) const
    {
        return (installation / "exports/share/applications").string();
    }

    // Must stay the first member. The variables below compute their values from dir.path() while
    // they are constructed, and as members are destroyed in reverse order, the environment is
    // restored before the folder object goes.
    testing::TempDir dir;
    fs::path root, home, entries, systemExports, snapFolder, image, bin;
    // "home" is appended after canonical() and not inside it, because canonical() fails on a path
    // that does not exist, and SetUp creates the folder later.
    ScopedEnv homeVar { "HOME", (fs::canonical(dir.path()) / "home").string() };
    ScopedEnv dataVar { "XDG_DATA_HOME", (fs::canonical(dir.path()) / "home/.local/share").string() };
    ScopedEnv userFlatpakVar { "FLATPAK_USER_DIR", "" };
    ScopedEnv systemFlatpakVar { "FLATPAK_SYSTEM_DIR", (fs::canonical(dir.path()) / "var/flatpak").string() };
    // PATH holds this one folder, so a flatpak or snap installed on the real machine cannot be
    // found in place of the fixture's.
    ScopedEnv pathVar { "PATH", (fs::canonical(dir.path()) / "bin").string() };
};

TEST_F(RemovalFactsReaderTest, FindsThePlacesAndToolsOfThisMachine)
{
    // Calls places() directly instead of placesHere(), since the lookup itself is under test. The
    // snapd folder is not compared, as it does not come from the tree.
    const RemovalPlaces p = RemovalFactsReader::places();
    EXPECT_EQ(p.homeApplications, (home / "Applications").string());
    EXPECT_EQ(p.userEntries, entries.string());
    EXPECT_EQ(p.userFlatpakExports, exportsOf(home / ".local/share/flatpak"));
    EXPECT_EQ(p.systemFlatpakExports, systemExports.string());
    EXPECT_EQ(p.flatpak, (bin / "flatpak").string());
    EXPECT_EQ(p.snap, (bin / "snap").string());
}

TEST_F(RemovalFactsReaderTest, EachFixtureGetsTheRemovalOfItsKind)
{
    const RemovalPlaces p = placesHere();
    const std::string flatpak = (bin / "flatpak").string();

    // The method is left at its default, so a match also shows that a plan for the Trash carries
    // that default and names no program.
    auto trashOf = [](std::vector<std::string> paths) {
        Removal r;
        r.trashPaths = std::move(paths);
        return std::optional<Removal>(r);
    };
    // The whole argument list is compared, in order, so a changed flag or an extra argument fails
    // the test.
    auto command = [](RemovalMethod method, std::string program, std::vector<std::string> args) {
        Removal r;
        r.method = method;
        r.program = std::move(program);
        r.arguments = std::move(args);
        return std::optional<Removal>(r);
    };

    EXPECT_EQ(
        planFor(home / "Applications/Mine.app", p), trashOf({ (home / "Applications/Mine.app").string() }));
    EXPECT_EQ(planFor(home / "Applications/Games/Chess.app", p),
        trashOf({ (home / "Applications/Games/Chess.app").string() }));
    EXPECT_EQ(planFor(home / "Applications/Linked.app", p), std::nullopt) << "links outside ~/Applications";
    EXPECT_EQ(planFor(root / "opt/Store.app", p), trashOf({ (root / "opt/Store.app").string() }));
    EXPECT_EQ(planFor(root / "opt/Plain.app", p), std::nullopt);
    EXPECT_EQ(planFor(home / "Applications/Nothing.app", p), std::nullopt);

    // The export folder decides the scope: the user's exports give --user, the system's give
    // --system in the next check.
    EXPECT_EQ(planFor(home / ".local/share/flatpak/exports/share/applications/org.example.Maps.desktop", p),
        command(RemovalMethod::flatpakUninstall, flatpak,
            { "uninstall", "--user", "--app", "--noninteractive", "org.example.Maps" }));
    EXPECT_EQ(planFor(systemExports / "org.example.Tool.desktop", p),
        command(RemovalMethod::flatpakUninstall, flatpak,
            { "uninstall", "--system", "--app", "--noninteractive", "org.example.Tool" }));
    // The file name looks like an application ID, yet without the key no ID is derived from it.
    EXPECT_EQ(planFor(systemExports / "org.example.NoKey.desktop", p), std::nullopt)
        << "export without X-Flatpak";

    // The argument is the value of X-SnapInstanceName, "hello", not the file's base name,
    // "hello_hello".
    EXPECT_EQ(planFor(snapFolder / "hello_hello.desktop", p),
        command(RemovalMethod::snapRemove, (bin / "snap").string(), { "remove", "hello" }));
    EXPECT_EQ(planFor(entries / "fake-snap.desktop", p), std::nullopt)
        << "X-SnapInstanceName outside snapd's folder";

    // An AppImage takes its menu entry along. The paths are compared as a list, so the image has
    // to come before the entry.
    EXPECT_EQ(planFor(entries / "tool.desktop", p),
        trashOf({ image.string(), (entries / "tool.desktop").string() }));
    EXPECT_EQ(planFor(entries / "system-binary.desktop", p), std::nullopt);
    EXPECT_EQ(planFor(entries / "linked-image.desktop", p), std::nullopt)
        << "an AppImage name linking to /bin/sh";
    EXPECT_EQ(planFor(entries / "missing-image.desktop", p), std::nullopt);
    EXPECT_EQ(planFor(entries / "broken.desktop", p), std::nullopt);
}

TEST_F(RemovalFactsReaderTest, ReadsTheKeysAndTheProgramExecStarts)
{
    const RemovalFacts tool = RemovalFactsReader::read((entries / "tool.desktop").string());
    EXPECT_EQ(tool.entryFolder, entries.string());
    EXPECT_EQ(tool.execProgram, image.string()) << "quotes removed, field code dropped";
    // Stops the test here when there are no facts, because the next lines dereference them.
    ASSERT_TRUE(tool.execFile);
    EXPECT_EQ(tool.execFile->realPath, image.string());
    EXPECT_TRUE(tool.execFile->isRegularFile);
    EXPECT_TRUE(tool.execFile->ownedByUser);

    const RemovalFacts maps = RemovalFactsReader::read(
        (home / ".local/share/flatpak/exports/share/applications/org.example.Maps.desktop").string());
    EXPECT_EQ(maps.flatpakID, "org.example.Maps");
    // The entry's folder is not resolved through the link, while the file's real path is. With the
    // link followed for both, the folder would be the deployment's and would no longer equal the
    // exports folder in the places.
    EXPECT_EQ(maps.entryFolder, exportsOf(home / ".local/share/flatpak")) << "the folder it was found in";
    ASSERT_TRUE(maps.file);
    EXPECT_NE(maps.file->realPath.find("/current/active/export/"), std::string::npos)
        << "the file is the deployed one";

    const RemovalFacts hello = RemovalFactsReader::read((snapFolder / "hello_hello.desktop").string());
    EXPECT_EQ(hello.snapInstance, "hello");
    EXPECT_EQ(hello.flatpakID, std::nullopt);
}

TEST_F(RemovalFactsReaderTest, WithoutTheToolsNoUninstallIsOffered)
{
    // Lives inside the fixture's own PATH setting: it saves the tree's bin folder as the old value
    // and puts it back at the end of this test, before the fixture restores the real one.
    ScopedEnv emptyPath("PATH", (root / "nothing-here").string());
    const RemovalPlaces p = placesHere();
    EXPECT_EQ(p.flatpak, std::nullopt);
    EXPECT_EQ(p.snap, std::nullopt);
    EXPECT_EQ(planFor(systemExports / "org.example.Tool.desktop", p), std::nullopt);
    EXPECT_EQ(planFor(snapFolder / "hello_hello.desktop", p), std::nullopt);
    EXPECT_TRUE(planFor(home / "Applications/Mine.app", p)) << "the Trash needs no tool";
}

TEST_F(RemovalFactsReaderTest, OwnershipIsTheRunningUsers)
{
    const auto own = RemovalFactsReader::fileFacts(image.string());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->ownedByUser);
    // Giving a file to another user takes root's rights, so that branch can create the case
    // itself. Otherwise "/" serves as a file that normally belongs to root.
    if (::geteuid() == 0) {
        // Root owns what it creates; a file given away is someone else's.
        ASSERT_EQ(::chown(image.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(RemovalFactsReader::fileFacts(image.string())->ownedByUser);
        // The menu entry still belongs to the running user; the foreign owner of the image it
        // starts is enough to withhold the plan.
        EXPECT_EQ(planFor(entries / "tool.desktop", placesHere()), std::nullopt);
    } else {
        EXPECT_FALSE(RemovalFactsReader::fileFacts("/")->ownedByUser);
    }
    // A missing file yields no facts at all, not facts with ownedByUser false.
    EXPECT_EQ(RemovalFactsReader::fileFacts((root / "nothing").string()), std::nullopt);
}

} // namespace
} // namespace veyra
