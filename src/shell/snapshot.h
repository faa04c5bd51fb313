#pragma once
// `veyra --snapshot FILE.png [--size WxH]`: renders the launcher with its icons loaded, offscreen, into
// a PNG and exits. Needs no display and writes nothing of the user's: the settings are read, never
// stored, and the layout is reconciled in memory only.

#include "core/shell/command_line.h"

namespace veyra::Snapshot {

// How long the icons and the grid's animations may take to settle before the picture is taken anyway.
inline constexpr int settleTimeoutMs = 20000;

// Returns the exit status: 0 when the picture was written, 1 with a message on standard error when not.
int run(int argc, char** argv, const CommandLine& line);

} // namespace veyra::Snapshot
