#pragma once
// Names the program presents to the desktop.

namespace veyra::ApplicationInfo {

inline constexpr const char* name = "Veyra";
inline constexpr const char* version = "0.1.0";
// The session-bus name that keeps Veyra to one instance.
inline constexpr const char* busName = "local.qol.vorela";

// Sets the Qt application's name, organization and version; call once the QCoreApplication exists.
void applyToApplication();

} // namespace veyra::ApplicationInfo
