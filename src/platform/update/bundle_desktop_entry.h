#pragma once
// The desktop entry a Veyra bundle writes for itself, so the desktop's menus and panels list it and
// start the bundle's executable: $XDG_DATA_HOME/applications/local.qol.vorela.desktop (default
// ~/.local/share/applications/). The package installs its own entry of the same desktop-file ID in
// /usr/share/applications; the user's one takes precedence. Main thread.

#include <string>

namespace veyra::BundleDesktopEntry {

// Where the entry is written; worked out from the environment on every call.
std::string path();

// Writes the entry for the bundle at `bundlePath` starting `executablePath`, with the bundle's icon
// when it has one. An entry that already says exactly this is left alone (menus watching the folder are
// not woken). A symbolic link in the entry's place is replaced by the file; what it points at is left
// alone. Answers whether the file says so afterwards.
bool write(const std::string& bundlePath, const std::string& executablePath);

} // namespace veyra::BundleDesktopEntry
