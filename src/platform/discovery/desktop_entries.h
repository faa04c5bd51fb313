#pragma once
// The desktop applications a menu would show, from the applications folders of XDG_DATA_HOME and
// XDG_DATA_DIRS (see DesktopEntryListing for which file owns an ID). Each file is opened without
// blocking and read only when it is a regular file, then parsed by GLib's key-file reader and judged
// by GIO's rules: the first group is "Desktop Entry", Type=Application, the program of TryExec (else
// of Exec) exists, not Hidden, not NoDisplay, and OnlyShowIn/NotShowIn as g_app_info_should_show
// applies them to XDG_CURRENT_DESKTOP. GIO's own app-info objects are not built: they read every key
// of the file and cost several times the parse. Every call lists the folders again; `scan` reads only the
// files that changed since the entries it is given. Any thread.

#include "core/discovery/app_sources.h"
#include "core/discovery/index_cache.h"
#include "platform/discovery/desktop_entry_listing.h"

#include <optional>
#include <vector>

namespace veyra::DesktopEntries {

// Ordered by desktop-file ID. Entries whose path is not UTF-8 are left out.
std::vector<DesktopApp> list();
// The same for explicit applications folders, in precedence order.
std::vector<DesktopApp> list(const std::vector<std::string>& folders);

// What one listed file declares (`shown` false for anything a menu would not show, a broken file
// included); nullopt when it cannot be read now (no longer a regular file, no permission, larger than
// any desktop entry), so the next scan tries again.
std::optional<CachedDesktopEntry> read(const DesktopEntryListing::DesktopFile& file);

struct Scan {
    std::vector<DesktopApp> apps; // the shown ones, by desktop-file ID
    std::vector<CachedDesktopEntry> entries; // every file read or confirmed, for the next scan
    std::size_t filesRead = 0; // how many had to be read (the others were unchanged)
};

// Lists `folders` and reads, side by side on a few threads when there are many, each file that
// `previous` (sorted by ID, as `entries` is) does not describe unchanged (see IndexCache::reusable).
Scan scan(const std::vector<std::string>& folders, const std::vector<CachedDesktopEntry>& previous);

// The circumstances that decide what the files say: the folders, the languages, the desktop.
std::string context(const std::vector<std::string>& folders);

} // namespace veyra::DesktopEntries
