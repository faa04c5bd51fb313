#pragma once
// Runs an installer's command-line tool and waits for it: a program by absolute path with an argument
// list, never through a shell. Replaceable, so tests record the argument lists instead of running
// flatpak or snap. Blocks until the tool ends (an uninstall may wait for the user to authenticate),
// so call it off the main thread; any thread.

#include <functional>
#include <string>
#include <vector>

namespace veyra {

struct CommandResult {
    bool started = false; // false: the program could not be started at all
    int exitCode = -1; // the exit status when it ended normally; -1 when it crashed or never ran
    std::string output; // what it wrote to stderr, else to stdout, trimmed
};

using CommandRunner
    = std::function<CommandResult(const std::string& program, const std::vector<std::string>& arguments)>;

namespace Commands {

// Runs `program` with `arguments` through QProcess, stdin closed, in Veyra's environment.
CommandResult run(const std::string& program, const std::vector<std::string>& arguments);

} // namespace Commands

} // namespace veyra
