#pragma once
// What a scan may take out of the user's arrangement. A scan that finds nothing (another
// XDG_DATA_DIRS, an unmounted volume) says nothing about what is installed, and neither does one that
// finds nothing in a folder it cannot read now: the apps it did not see there are kept, as if found,
// so reconciling does not wipe the folders of a bad start. Pure but for the folder check it is given.

#include <functional>
#include <string>
#include <vector>

namespace veyra::ScanGuard {

// Whether the scan could see what a folder holds now; the default asks the file system: a folder that
// can be listed, or one that is gone from a folder that can be listed (it was removed, not unmounted).
using FolderCheck = std::function<bool(const std::string& folder)>;
bool canListFolder(const std::string& folder);

// Paths the scan did not look for on purpose (a setting leaves desktop entries out). Such a scan is not
// a bad one: it says the user wants those apps gone, so none of them is kept.
using LeftOut = std::function<bool(const std::string& path)>;

// `found`, followed by the paths of `known` (the layout's apps and the hidden ones) the scan may not
// drop: all of them when `found` is empty, else those of a folder (an app's parent) in which nothing
// was found and which `canList` says cannot be listed now; never those `leftOut` answers for. Linear
// in the sizes of both lists.
std::vector<std::string> trusted(const std::vector<std::string>& found, const std::vector<std::string>& known,
    const FolderCheck& canList = canListFolder, const LeftOut& leftOut = {});

} // namespace veyra::ScanGuard
