#pragma once
// Runs an installer's command-line tool and waits for it: a program by absolute path with an argument
// list, never through a shell. Replaceable, so tests record the argument lists instead of running
// flatpak or snap. Blocks until the tool ends (an uninstall may wait for the user to authenticate),
// so call it off the main thread; any thread.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace veyra {

struct CommandResult {
    bool started = false; // false: the program could not be started at all
    int exitCode = -1; // the exit status when it ended normally; -1 when it crashed or never ran
    // The last lines with text in them that it wrote to stderr, else to stdout: a few, of a bounded
    // length, as an alert can show them.
    std::string output;
    // The most bytes of its output held at once while it ran (the kept ends and the piece just read).
    std::size_t largestHeld = 0;
};

using CommandRunner
    = std::function<CommandResult(const std::string& program, const std::vector<std::string>& arguments)>;

namespace Commands {

// Lines and characters of the output a result gives.
inline constexpr std::size_t outputLines = 6;
inline constexpr std::size_t outputCharacters = 600;

// Runs `program` with `arguments` through QProcess, stdin closed, in Veyra's environment. The output
// is read as it comes, only the last 64 KiB of each stream kept: a tool may print without end.
CommandResult run(const std::string& program, const std::vector<std::string>& arguments);

} // namespace Commands

} // namespace veyra
