#pragma once
// Starting the updated copy so that it becomes the running Veyra: this process first gives up the
// session-bus name and the instance lock (otherwise the new copy would find them taken, hand its start
// over to this one and exit), then starts the bundle's executable detached. Main thread.

#include <functional>
#include <string>

namespace veyra {

namespace UpdateRelaunch {

// Starts a program detached; answers whether it started.
using Launcher = std::function<bool(const std::string& executable)>;

// The executable of a bundle: "Contents/MacOS/" + its CFBundleExecutable, "veyra" when it names none.
std::string executableOf(const std::string& bundlePath);

// Calls `giveUp` (which releases the bus name and the lock), then launches the bundle's executable with
// `launch` (empty: a detached process).
bool relaunch(
    const std::function<void()>& giveUp, const std::string& bundlePath, const Launcher& launch = {});

} // namespace UpdateRelaunch
} // namespace veyra
