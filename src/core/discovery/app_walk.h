#pragma once
// The walk over the application folders: every entry with the ".app" extension, at most three levels
// below a root, without entering bundles or following symbolic links. Any thread.

#include "core/discovery/directory_lister.h"

#include <string>
#include <vector>

namespace veyra::AppWalk {

// Roots are listed at depth 0; folders at this depth are not listed.
inline constexpr int maxDepth = 3;

// Appends to `found`, in order, every location under each root: depth first, in listing order. Hidden
// entries (a leading dot) and names that are not UTF-8 are skipped; folders that cannot be listed are
// skipped silently. Types are taken from the listing and looked up only when it does not know them.
void walk(
    const std::vector<std::string>& roots, const DirectoryLister& lister, std::vector<std::string>& found);

} // namespace veyra::AppWalk
