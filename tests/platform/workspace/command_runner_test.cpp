#include "platform/workspace/command_runner.h"

#include "core/util/output_tail.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace veyra {
namespace {

namespace fs = std::filesystem;

std::size_t lineCount(const std::string& text)
{
    return text.empty() ? 0 : std::size_t(std::count(text.begin(), text.end(), '\n')) + 1;
}

// A tool that floods both streams (30 MB each) before it fails: Veyra keeps the end of what it
// said, within a bound, and reads the reason from its last lines.
TEST(CommandRunnerTest, AFloodOfOutputIsHeldWithinABoundAndItsLastLinesAreTheReason)
{
    testing::TempUserFolders folders;
    const fs::path tool = fs::path(folders.root().path()) / "bin" / "flatpak";
    testing::writeText(tool,
        "#!/bin/sh\n"
        "yes 'Uninstalling org.a.B: fetching metadata for the runtime' | head -c 30000000 >&2\n"
        "printf '\\n\\nerror: org.a.B is running\\n\\n' >&2\n"
        "yes 'progress' | head -c 30000000\n"
        "exit 1\n");
    fs::permissions(tool, fs::perms::owner_all);
    const CommandResult result = Commands::run(tool.string(), { "uninstall", "org.a.B" });
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1);
    const std::string reason = "error: org.a.B is running";
    ASSERT_GE(result.output.size(), reason.size());
    EXPECT_EQ(result.output.substr(result.output.size() - reason.size()), reason) << "stderr's last line";
    EXPECT_LE(lineCount(result.output), Commands::outputLines);
    EXPECT_LE(result.output.size(), Commands::outputCharacters);
    // Both kept ends and a piece read from a pipe (64 KiB on Linux, a margin above it), far below the 60 MB
    // written.
    EXPECT_GT(result.largestHeld, 0u);
    EXPECT_LE(result.largestHeld, 2 * OutputTail::defaultCapacity + 256 * 1024);
}

TEST(CommandRunnerTest, WithNothingOnStderrTheReasonIsStdoutsEnd)
{
    testing::TempUserFolders folders;
    const fs::path tool = fs::path(folders.root().path()) / "bin" / "snap";
    testing::writeText(
        tool, "#!/bin/sh\nyes 'line' | head -c 3000000\necho 'error: snap \"x\" is not installed'\nexit 1\n");
    fs::permissions(tool, fs::perms::owner_all);
    const CommandResult result = Commands::run(tool.string(), {});
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_FALSE(result.output.empty());
    EXPECT_EQ(result.output.substr(result.output.rfind('\n') + 1), "error: snap \"x\" is not installed");
    EXPECT_LE(lineCount(result.output), Commands::outputLines);
}

} // namespace
} // namespace veyra
