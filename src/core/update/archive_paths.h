#pragma once
// The rules an update archive's entries must follow before anything of them is written: every name
// and every link stays inside the folder the archive is unpacked into. Plain string operations, any
// thread.

#include <optional>
#include <string>
#include <string_view>

namespace veyra::ArchivePaths {

// The entry name as a clean relative path ("a//./b/" gives "a/b"); absent for an empty name, an
// absolute one, one with a ".." segment, or one with a NUL byte.
std::optional<std::string> safeEntryPath(std::string_view name);

// Whether a symbolic link at `entryPath` (a clean relative path as above) whose text is `target` can
// only lead to places inside the folder: the target is relative, its ".." segments all come first (so
// they climb real folders, never through another link), and they climb no higher than the folder.
bool linkStaysInside(std::string_view entryPath, std::string_view target);

} // namespace veyra::ArchivePaths
