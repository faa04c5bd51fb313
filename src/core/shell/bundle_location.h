#pragma once
// Where the running program lives, as far as the drag-into-Applications step cares. Pure; any thread.

#include <filesystem>
#include <optional>

namespace veyra::BundleLocation {

// The bundle an executable runs from: "<name>.app" when the executable sits directly in
// "<name>.app/Contents/MacOS/". Absent for a build tree or a package install.
std::optional<std::filesystem::path> enclosingBundle(const std::filesystem::path& executable);

// True only when the executable runs from a bundle that lies neither under "/Applications/" nor
// under "<home>/Applications/". An empty home leaves only "/Applications/".
bool mustDragIntoApplications(const std::filesystem::path& executable, const std::filesystem::path& home);

} // namespace veyra::BundleLocation
