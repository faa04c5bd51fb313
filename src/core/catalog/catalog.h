#pragma once
// Pure operations on a layout. Each takes a layout and returns a new one; none fails or touches files.
// Keys, paths and identifiers compare as exact strings.

#include "core/catalog/node.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace veyra::Catalog {

inline constexpr const char* defaultFolderName = "文件夹";

// Moves the top-level entry with this key to `insertAt`, counted in the list without it (clamped).
Layout reorder(const Layout& nodes, const std::string& draggingKey, long insertAt);

// Drops an application onto an application (a new folder `newFolderID`, target first) or a folder
// (appended unless already a member). Folders are never dragged into anything.
Layout merge(const Layout& nodes, const std::string& draggingKey, const std::string& ontoKey,
    const std::string& newFolderID);

// `base`, or `base` + " N" for the first N from 2 that no top-level folder is named.
std::string uniqueFolderName(const Layout& nodes, const std::string& base = defaultFolderName);

// Puts an application into folder `folderID` at `at` (clamped), taking it off the top level.
Layout insert(const std::string& path, const std::string& folderID, long at, const Layout& nodes);

// Removes the path everywhere; folders left with one member dissolve in place, empty ones vanish.
Layout remove(const std::string& path, const Layout& nodes);

// Takes an application out of a folder and places it right after the folder (or in its place).
Layout eject(const std::string& path, const std::string& folderID, const Layout& nodes);

// Renames a folder to the trimmed name; a name of only white space changes nothing.
Layout rename(const std::string& folderID, const std::string& name, const Layout& nodes);

// Fits a saved layout to the installed applications: known ones keep their place and folder, vanished
// and excluded ones disappear, new ones are appended in `found` order.
Layout reconcile(const Layout& saved, const std::vector<std::string>& found,
    const std::unordered_set<std::string>& excluding = {});

// Every application path of the layout in order, folder members included; duplicates kept.
std::vector<std::string> apps(const Layout& nodes);

} // namespace veyra::Catalog
