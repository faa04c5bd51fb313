#pragma once
// How this copy of Veyra is installed, and what follows from it at start-up: a bundle started from
// outside an applications folder asks to be moved first; a bundle in one writes its desktop entry, so
// the desktop's menus and panels know it; and the updater is set up for what the copy is. Main thread.

#include "platform/update/app_updater.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veyra {

class AppOpener;

namespace SelfInstall {

// Seconds after start-up before the silent update check.
inline constexpr int silentCheckDelayMs = 4000;

// The bundle this process runs from, when its executable is "<x>.app/Contents/MacOS/<name>".
std::optional<std::string> runningBundle();

// Whether this is a bundle outside "/Applications" and "~/Applications" (Downloads, an unpacked
// archive), which must be moved before it runs. Paths count resolved as well as given: a linked home
// or a bundle linked into "~/Applications" runs.
bool mustMoveFirst();

// Removes what an update interrupted by a kill left (its work folder, a hidden copy beside the
// bundle), when provably stale and ours; see platform/update/update_leftovers.h. Call once this process
// is the only Veyra.
void removeUpdateLeftovers();

// What the updater asks of the running program beyond the basics: its question without a waiting
// dialog, alerts that only inform, whether the
// new copy took over, and taking the instance back when it did not (see AppUpdater::Services).
struct UpdaterHooks {
    std::function<void(const UpdateAlert&, std::function<void(int)>)> ask;
    std::function<void(const UpdateAlert&)> inform;
    std::function<bool()> tookOver;
    std::function<void()> reclaim;
};

// The updater of this copy: its alerts through `hooks` (the update alerts' own, shown without a wait,
// where a hook is empty), pages opened by the desktop, the relaunch calling `giveUpInstance` (the bus
// name, the lock) before it starts the new copy, `setReplacingSelf` told before the running bundle is
// replaced.
std::unique_ptr<AppUpdater> makeUpdater(std::function<void()> giveUpInstance, AppOpener& opener,
    std::function<void(bool)> setReplacingSelf, UpdaterHooks hooks = {});

} // namespace SelfInstall
} // namespace veyra
