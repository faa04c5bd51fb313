#pragma once
// The desktop files of the applications folders, found by listing the folders ourselves: one file per
// desktop-file ID, as the XDG rules give them. A file in a subfolder gets the subfolder names joined
// with '-' ("kde/okular.desktop" is "kde-okular.desktop"); the first folder in XDG order that holds an
// ID owns it, also when its file turns out hidden or unreadable (that is how a user hides a system
// entry). Only regular files count (links are followed): a FIFO or a device named *.desktop is neither
// opened nor owns an ID. Any thread; reads no file contents.

#include "core/discovery/file_stamp.h"

#include <string>
#include <vector>

namespace veyra::DesktopEntryListing {

struct DesktopFile {
    std::string identifier; // "org.example.Editor.desktop"
    std::string path; // folder + relative path, as listed (links not resolved)
    FileStamp stamp; // of the file a link leads to
};

// "$XDG_DATA_HOME/applications" (default ~/.local/share), then each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share) with "/applications"; relative entries are ignored, repeats dropped.
std::vector<std::string> applicationFolders();

// The files of `folders` (in precedence order), ordered by desktop-file ID. Linear in the number of
// entries; a folder that cannot be read holds nothing. Link loops and very deep trees are cut off.
std::vector<DesktopFile> list(const std::vector<std::string>& folders);

} // namespace veyra::DesktopEntryListing
