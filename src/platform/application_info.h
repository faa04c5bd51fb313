#pragma once
// Names the program presents to the desktop.

namespace veyra::ApplicationInfo {

inline constexpr const char* name = "Veyra";
// The project's version (CMake's project(VERSION)), the same the bundle's Info.plist and the package
// carry; "veyra --version" prints it, and the updater checks a new bundle by it.
extern const char* const version;
// The session-bus name that keeps Veyra to one instance.
inline constexpr const char* busName = "local.qol.vorela";

// Sets the Qt application's name, organization and version; call once the QCoreApplication exists.
void applyToApplication();

} // namespace veyra::ApplicationInfo
