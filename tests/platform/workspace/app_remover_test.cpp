/*
 * Runs AppRemover::remove on files in temporary user folders and checks the outcome together with
 * what is left on disk. A Removal is either a list of paths for the Trash or a program with
 * arguments to run. By default the real Trash functions do the moving, inside the fixture's own
 * data folder; tests of failures pass their own trash function, and tests of uninstalls pass a
 * runner that records the call and gives a fixed answer. The last test runs a real child process
 * through Commands::run.
 */
#include "platform/workspace/app_remover.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veyra {
namespace {

namespace fs = std::filesystem;

// The Trash lives under XDG_DATA_HOME, which the fixture points into a fresh folder.
class AppRemoverTest : public ::testing::Test {
protected:
    // The root is resolved first because a temporary folder may itself lie behind a link, and the
    // tests compare full paths. The relative part is only appended and need not exist yet.
    fs::path place(const std::string& relative) const
    {
        return fs::canonical(folders.root().path()) / relative;
    }
    // The Trash keeps the moved items in files and a record of each in info. The name may go on
    // into a bundle, as in "Mine.app/Contents/Info.plist".
    fs::path trashed(const std::string& name) const { return place("data/Trash/files") / name; }

    struct Call {
        std::string program;
        std::vector<std::string> arguments;
    };
    // The runner starts no process: it notes the call and returns its copy of answer. It writes to
    // this fixture's calls, so it must not be used after the test ends.
    CommandRunner recorder(CommandResult answer)
    {
        return [this, answer](const std::string& program, const std::vector<std::string>& arguments) {
            calls.push_back({ program, arguments });
            return answer;
        };
    }

    testing::TempUserFolders folders;
    std::vector<Call> calls;
};

// The method stays at its default, which has to be the move to the Trash for these tests to work.
Removal trashOf(std::vector<std::string> paths)
{
    Removal r;
    r.trashPaths = std::move(paths);
    return r;
}

// The snap tests use this too, with the same method; the name in the failure texts comes from
// program.
Removal uninstall(const std::string& program, std::vector<std::string> arguments)
{
    Removal r;
    r.method = RemovalMethod::flatpakUninstall;
    r.program = program;
    r.arguments = std::move(arguments);
    return r;
}

TEST_F(AppRemoverTest, MovesABundleToTheRealTrash)
{
    const fs::path app = place("home/Applications") / "Mine.app";
    testing::writeText(app / "Contents/Info.plist", "x");
    const RemovalOutcome outcome = AppRemover::remove(trashOf({ app.string() }));
    ASSERT_TRUE(outcome.removed) << outcome.reason;
    EXPECT_FALSE(fs::exists(app));
    // A bundle is a folder and moves as a whole, so a file deep inside it must turn up under the
    // same relative path.
    EXPECT_TRUE(fs::exists(trashed("Mine.app/Contents/Info.plist")));
}

TEST_F(AppRemoverTest, MovesAnAppImageAndItsEntryToTheTrash)
{
    const fs::path image = place("home/Apps") / "Tool.AppImage";
    const fs::path entry = place("data/applications") / "tool.desktop";
    testing::writeText(image, "ELF");
    testing::writeText(entry, "[Desktop Entry]\n");
    const RemovalOutcome outcome = AppRemover::remove(trashOf({ image.string(), entry.string() }));
    ASSERT_TRUE(outcome.removed) << outcome.reason;
    EXPECT_FALSE(fs::exists(image));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(testing::readText(trashed("Tool.AppImage")), "ELF");
    EXPECT_TRUE(fs::exists(trashed("tool.desktop")));
}

TEST_F(AppRemoverTest, APathThatBecameALinkIsRefusedAndNothingMoves)
{
    const fs::path image = place("home/Apps") / "Tool.AppImage";
    const fs::path elsewhere = place("precious") / "Tool.AppImage";
    testing::writeText(elsewhere, "ELF");
    fs::create_directories(image.parent_path());
    fs::create_symlink(elsewhere, image);
    const fs::path entry = place("data/applications") / "tool.desktop";
    testing::writeText(entry, "[Desktop Entry]\n");
    // The entry comes first on purpose: a remover that checked and moved one path at a time would
    // have trashed it before it met the link.
    const RemovalOutcome outcome = AppRemover::remove(trashOf({ entry.string(), image.string() }));
    EXPECT_FALSE(outcome.removed);
    EXPECT_NE(outcome.reason.find(image.string()), std::string::npos) << outcome.reason;
    EXPECT_TRUE(fs::exists(entry)) << "the check comes before any move";
    EXPECT_TRUE(fs::is_symlink(image));
    EXPECT_TRUE(fs::exists(elsewhere));
}

TEST_F(AppRemoverTest, AMissingFileIsRefusedAndNothingMoves)
{
    const fs::path image = place("home/Apps") / "Tool.AppImage";
    testing::writeText(image, "ELF");
    // Again the good path is first, so the image stays only if all paths are checked before the
    // first move.
    const RemovalOutcome outcome
        = AppRemover::remove(trashOf({ image.string(), place("data/applications/gone.desktop").string() }));
    EXPECT_FALSE(outcome.removed);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_TRUE(fs::exists(image));
}

TEST_F(AppRemoverTest, ATrashFailureGivesGIOsReason)
{
    const fs::path app = place("home/Applications") / "Mine.app";
    testing::writeText(app / "Contents/Info.plist", "x");
    // A trash function returns false and puts its reason in error; that text must reach the caller
    // unchanged.
    Trash::Function refuse = [](const std::string&, std::string& error) {
        error = "Unable to find or create trash directory";
        return false;
    };
    const RemovalOutcome outcome = AppRemover::remove(trashOf({ app.string() }), Commands::run, refuse);
    EXPECT_FALSE(outcome.removed);
    EXPECT_EQ(outcome.reason, "Unable to find or create trash directory");
    EXPECT_TRUE(fs::exists(app));
}

TEST_F(AppRemoverTest, WhenTheEntryCannotGoTheAppImageComesBackFromTheTrash)
{
    const fs::path image = place("home/Apps") / "Tool.AppImage";
    const fs::path entry = place("data/applications") / "tool.desktop";
    testing::writeText(image, "ELF");
    testing::writeText(entry, "[Desktop Entry]\n");
    // The first move goes through the real Trash; the disk is full by the second.
    Trash::Function fillsUp = [&](const std::string& path, std::string& error) {
        // Only the image really moves. The entry fails, so the remover has one finished move to
        // undo.
        if (path == image.string())
            return Trash::moveToTrash(path, error);
        error = "No space left on device";
        return false;
    };
    const RemovalOutcome outcome
        = AppRemover::remove(trashOf({ image.string(), entry.string() }), Commands::run, fillsUp);
    EXPECT_FALSE(outcome.removed);
    // The reason is the bare error here, because the image is back and there is nothing more to
    // tell the user.
    EXPECT_EQ(outcome.reason, "No space left on device");
    EXPECT_EQ(testing::readText(image), "ELF");
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_FALSE(fs::exists(trashed("Tool.AppImage")));
    // Bringing the image back must clear its info record too, or the Trash would list an item it
    // no longer holds.
    EXPECT_TRUE(fs::is_empty(place("data/Trash/info")));

    // One that cannot come back (something took its place meanwhile) is named.
    Trash::Function takenMeanwhile = [&](const std::string& path, std::string& error) {
        if (path == image.string()) {
            const bool moved = Trash::moveToTrash(path, error);
            // The new file is written right after the move, so the old path is taken by the time
            // the second move fails and the image should come back.
            testing::writeText(image, "new");
            return moved;
        }
        error = "No space left on device";
        return false;
    };
    const RemovalOutcome stuck
        = AppRemover::remove(trashOf({ image.string(), entry.string() }), Commands::run, takenMeanwhile);
    EXPECT_FALSE(stuck.removed);
    EXPECT_EQ(stuck.reason, "No space left on device (" + image.string() + " is already in the Trash)");
    // The newcomer is not overwritten, and the original stays in the Trash. It has its plain name
    // there because the first half of the test left the Trash empty.
    EXPECT_EQ(testing::readText(image), "new");
    EXPECT_EQ(testing::readText(trashed("Tool.AppImage")), "ELF");
}

TEST_F(AppRemoverTest, AnUninstallRunsTheToolWithItsArgumentList)
{
    const Removal removal
        = uninstall("/usr/bin/flatpak", { "uninstall", "--user", "--app", "--noninteractive", "org.a.B" });
    // The answer reads as started, exit code and output. Status 0 counts as removed, and the
    // tool's closing text is not passed on as a reason.
    const RemovalOutcome outcome = AppRemover::remove(removal, recorder({ true, 0, "Uninstall complete." }));
    EXPECT_TRUE(outcome.removed);
    EXPECT_TRUE(outcome.reason.empty());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].program, "/usr/bin/flatpak");
    EXPECT_EQ(calls[0].arguments, removal.arguments);
}

TEST_F(AppRemoverTest, ARefusalOrFailureOfTheToolGivesItsReason)
{
    const Removal removal = uninstall("/usr/bin/snap", { "remove", "hello" });
    // The tool's own output comes first as the reason. Without any, the text depends on how it
    // ended: a status such as 10 is named, -1 after a start means it stopped without one, and a
    // tool that never started gets its own wording.
    EXPECT_EQ(AppRemover::remove(removal, recorder({ true, 1, "error: access denied" })).reason,
        "error: access denied");
    EXPECT_EQ(AppRemover::remove(removal, recorder({ true, 10, "" })).reason, "snap ended with status 10");
    EXPECT_EQ(AppRemover::remove(removal, recorder({ true, -1, "" })).reason, "snap stopped unexpectedly");
    EXPECT_EQ(AppRemover::remove(removal, recorder({ false, -1, "" })).reason, "snap could not be started");
    EXPECT_FALSE(AppRemover::remove(removal, recorder({ true, 1, "x" })).removed);
    // Five removals give five calls, so a failed run is not tried again.
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(AppRemoverTest, TheRealRunnerPassesEachArgumentAsItIsWithoutAShell)
{
    const fs::path log = place("args.txt");
    const fs::path tool = place("bin/flatpak");
    // The script writes each argument it gets on a line of its own to the log, then one line to
    // standard error, and ends with status 3.
    testing::writeText(tool,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.string()
            + "'; done\necho 'error: no such app' >&2\nexit 3\n");
    fs::permissions(tool, fs::perms::owner_all);
    // A shell would split "a b" in two, run the command in $( ) and treat the semicolon as the
    // start of another command. In the log each must appear letter for letter on one line.
    const std::vector<std::string> arguments { "uninstall", "a b", "$(touch pwned)", "; rm -rf x" };
    const CommandResult result = Commands::run(tool.string(), arguments);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 3);
    // What the tool wrote to standard error is part of the output, without its final newline.
    EXPECT_EQ(result.output, "error: no such app");
    EXPECT_EQ(testing::readText(log), "uninstall\na b\n$(touch pwned)\n; rm -rf x\n");
    EXPECT_FALSE(fs::exists("pwned"));

    const CommandResult missing = Commands::run(place("bin/none").string(), {});
    EXPECT_FALSE(missing.started);
    // A program that cannot be started still leaves a text that says why.
    EXPECT_FALSE(missing.output.empty());
}

} // namespace
} // namespace veyra
