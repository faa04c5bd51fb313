#pragma once
// Carries out a removal the rule chose (core/arrange/removal_rule.h): moves the files to the Trash
// or runs the installer's tool. Blocks (an uninstall can wait minutes for authentication), so the
// grid calls it off the main thread; any thread, with runner and Trash that are safe there.

#include "core/arrange/removal_rule.h"
#include "platform/workspace/command_runner.h"
#include "platform/workspace/trash.h"

#include <string>

namespace veyra {

struct RemovalOutcome {
    bool removed = false;
    std::string reason; // why not, in the tool's or GIO's words; empty when removed
};

namespace AppRemover {

// Every path to trash must still be its own real location (no link put there since it was looked
// at) and its folder writable, or nothing is moved. The files go in the order given; if a later one
// fails after an earlier one went, the earlier ones are put back from the Trash (the reason names any
// that could not be). A command counts as done when it exits 0.
RemovalOutcome remove(const Removal& removal, const CommandRunner& run = Commands::run,
    const Trash::Function& trash = Trash::moveToTrash);

} // namespace AppRemover

} // namespace veyra
