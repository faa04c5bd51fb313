#pragma once
// The desktop applications GIO lists and would show in a menu (NoDisplay, Hidden, OnlyShowIn,
// NotShowIn and TryExec honoured), from XDG_DATA_HOME and XDG_DATA_DIRS. GIO reads those folders once
// per process and then follows changes itself. Any thread.

#include "core/discovery/app_sources.h"

#include <vector>

namespace veyra::DesktopEntries {

// Ordered by desktop-file ID. Entries without a desktop file, or whose path is not UTF-8, are left out.
std::vector<DesktopApp> list();

} // namespace veyra::DesktopEntries
