#pragma once
// Where this copy of Veyra runs from, and the desktop entry a bundle writes for itself. Plain string
// operations, any thread.

#include <optional>
#include <string>
#include <string_view>

namespace veyra::InstallLocation {

// The desktop-file ID under which Veyra is known to the desktop, for the package and the bundle alike.
inline constexpr const char* desktopFileId = "local.qol.vorela.desktop";

// The bundle of an executable at "<x>.app/Contents/MacOS/<name>" ("<x>.app"); absent for an executable
// anywhere else (a package install, the build tree).
std::optional<std::string> bundleOf(std::string_view executablePath);

// Whether a bundle lies in "/Applications" or in the home folder's "Applications" (at any depth), where
// it may run; elsewhere (Downloads, an unpacked archive) it asks to be moved first.
bool isInApplicationsFolder(std::string_view bundlePath, std::string_view home);

// The bundle's desktop entry: "Exec" starts `executablePath` (quoted as desktop entries require),
// "Icon" is `iconPath` (empty: none), "X-Veyra-Bundle" names the bundle it was written for.
std::string desktopEntry(
    std::string_view bundlePath, std::string_view executablePath, std::string_view iconPath);

} // namespace veyra::InstallLocation
