#pragma once
// Names the program presents to the desktop, and where it runs from.

#include <string>

namespace veyra::ApplicationInfo {

inline constexpr const char* name = "Veyra";
inline constexpr const char* version = "0.1.0";
// The session-bus name that keeps Veyra to one instance.
inline constexpr const char* busName = "local.qol.vorela";

// Sets the Qt application's name, organization and version; call once the QCoreApplication exists.
void applyToApplication();

// The `Veyra.app` bundle this process runs from: the folder ending in ".app" whose
// "Contents/MacOS/" holds the executable. Empty when the program runs from anywhere else (the build
// tree, a package install).
std::string bundlePath();
std::string bundlePathOf(const std::string& executablePath);

} // namespace veyra::ApplicationInfo
