#pragma once
// `veyra --export-layout FILE` and `veyra --import-layout FILE`: the layout file copied out or in, with
// what to print. A failure is one line on the standard error, giving the true reason: a file that
// holds no layout, or a write that did not land and why. Pure apart from the files; main thread.

#include "core/shell/command_line.h"

#include <string>

namespace veyra::LayoutTransfer {

struct Outcome {
    int status = 0; // the process's exit status
    std::string out; // for the standard output
    std::string err; // for the standard error
};

// For a command line with exportLayout or importLayout set.
Outcome run(const CommandLine& line);

} // namespace veyra::LayoutTransfer
