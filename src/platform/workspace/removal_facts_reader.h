#pragma once
// Gathers what the removal rule decides on (core/arrange/removal_facts.h) from this machine: the
// installers' places and tools once, then one app's files and desktop-entry keys. Reads files and
// follows links only to learn where they lead; changes nothing. Any thread.

#include "core/arrange/removal_facts.h"

#include <string>

namespace veyra::RemovalFactsReader {

inline constexpr const char* entryGroup = "Desktop Entry";
inline constexpr const char* flatpakKey = "X-Flatpak";
inline constexpr const char* snapKey = "X-SnapInstanceName";
inline constexpr const char* execKey = "Exec";
inline constexpr const char* flatpakSystemDefault = "/var/lib/flatpak";
inline constexpr const char* snapEntriesFolder = "/var/lib/snapd/desktop/applications";
inline constexpr const char* exportedEntries = "exports/share/applications";

// From HOME, XDG_DATA_HOME, FLATPAK_USER_DIR, FLATPAK_SYSTEM_DIR (as flatpak reads them) and PATH, as
// they are now. Places that do not exist are left empty.
RemovalPlaces places();

// The facts of the app at `path` (a bundle, or a desktop file ending in ".desktop"). A missing or
// unreadable file gives facts without a file, and such facts never make an app removable.
RemovalFacts read(const std::string& path);

// The real location of `path` and who owns it; absent when nothing is there.
std::optional<FileFacts> fileFacts(const std::string& path);

} // namespace veyra::RemovalFactsReader
