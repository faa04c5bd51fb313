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
// archive), which must be moved before it runs.
bool mustMoveFirst();

// The updater of this copy: its dialogs through `showAlert` (empty: the update alerts' own), pages
// opened by the desktop, the relaunch calling `giveUpInstance` (the bus name, the lock) before it
// starts the new copy, `setReplacingSelf` told before the running bundle is replaced.
std::unique_ptr<AppUpdater> makeUpdater(std::function<void()> giveUpInstance, AppOpener& opener,
    std::function<void(bool)> setReplacingSelf,
    std::function<void(const UpdateAlert&, std::function<void(int)>)> showAlert = {});

} // namespace SelfInstall
} // namespace veyra
