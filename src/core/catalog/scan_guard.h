#pragma once
// What a scan may take out of the user's arrangement. A scan that finds nothing (another
// XDG_DATA_DIRS, an unmounted volume) says nothing about what is installed, and neither does one that
// finds nothing in a folder it cannot read now: the apps it did not see there are kept, as if found,
// so reconciling does not wipe the folders of a bad start. Pure but for the folder check it is given.

#include <functional>
#include <string>
#include <vector>

namespace veyra::ScanGuard {

// Whether a folder can be listed now; the default asks the file system.
using FolderCheck = std::function<bool(const std::string& folder)>;
bool canListFolder(const std::string& folder);

// `found`, followed by the paths of `known` (the layout's apps and the hidden ones) the scan may not
// drop: all of them when `found` is empty, else those of a folder (an app's parent) in which nothing
// was found and which `canList` says cannot be listed now. Linear in the sizes of both lists.
std::vector<std::string> trusted(const std::vector<std::string>& found, const std::vector<std::string>& known,
    const FolderCheck& canList = canListFolder);

} // namespace veyra::ScanGuard
