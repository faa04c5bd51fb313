#pragma once
// The cleanup helper. Started at every launch of a bundle install, it outlives Veyra, waits for it to
// end and, when the bundle is gone (moved to the Trash, deleted), stops Veyra if it still runs and
// removes Veyra's own desktop entry and autostart entry when they run the removed bundle's program, and
// the GNOME Shell favourite, Plank items and Plasma panel launchers that would then open nothing. After
// a normal quit it exits within about five seconds without touching anything. Any copy also has it
// sweep, once, what a removal left while Veyra was not running. Its log is "veyra-dock-helper.log" in
// `$XDG_STATE_HOME/Vorela/`.
//
// Threads: any. Everything here is best effort: failures are silent.

#include <string>
#include <sys/types.h>

namespace veyra::DockCleanup {

// The helper's Python 3 text.
std::string scriptText();

// Writes the helper's text to a new file "veyra-dock-cleanup-<UUID>.py" in `folder`, readable by the
// user alone and created exclusively (never over an existing file or through a link). Returns its
// path, or an empty string when it could not be written.
std::string writeScript(const std::string& folder);

// Starts `python` on `script` with `pid` and `bundlePath` as its two arguments, detached and without a
// shell, so no character of the path can change the command. Returns whether it started.
bool startHelper(
    const std::string& python, const std::string& script, pid_t pid, const std::string& bundlePath);

// Starts `python` on `script` for one sweep of what earlier removals left (no watch), detached.
// Returns whether it started.
bool startSweep(const std::string& python, const std::string& script);

// Writes the helper into the temporary folder and starts it for this process and `bundlePath`; returns
// at once. Nothing happens when no Python 3 is installed.
void watchUntilExit(const std::string& bundlePath);

// For a copy without a bundle of its own (a package install): writes the helper and starts its sweep;
// returns at once.
void sweepLeftovers();

} // namespace veyra::DockCleanup
