#pragma once
// With VEYRA_STARTUP_TRACE in the environment, `veyra` reports on standard error when the launcher paints
// its first frame and when it first paints with its icons loaded, each as "<event> <nanoseconds>" on the
// monotonic clock, so a measuring tool can take them against the moment it started the process. With
// VEYRA_STARTUP_TRACE=exit the program quits after the second report. Otherwise it goes on reporting
// "shown" at the first paint after every show, "hidden" when the launcher is hidden and "rescanned" when
// a scan of the applications was taken in, so a tool can time the shows of a running launcher and
// read its memory once it has settled. Main thread.

namespace veyra {

class LauncherController;

namespace StartupTrace {

inline constexpr const char* variable = "VEYRA_STARTUP_TRACE";

// Does nothing unless the variable is set.
void install(LauncherController& launcher);

} // namespace StartupTrace

} // namespace veyra
