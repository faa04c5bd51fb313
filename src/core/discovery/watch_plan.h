#pragma once
// Which folders the install watcher watches, and how deep: the application folders the walk lists,
// every `applications/` folder of the desktop's data folders, and the icon themes' folders. Pure
// string work; the watcher decides what exists.

#include <string>
#include <vector>

namespace veyra {

struct WatchRoot {
    enum class Kind {
        bundles, // an application folder of the walk
        desktopEntries, // an `applications/` folder
        icons, // an icon theme base folder or a pixmap folder
        // A folder inside a bundle found under a bundle root, whose files the scan reads (its property
        // list, the strings of its name, its icon): changes there touch apps and icons alike. The
        // watcher adds these itself; a plan never holds them.
        bundleContents,
    };
    std::string path; // standardized, absolute
    // How many levels are watched: 1 is the folder alone, 2 also its subfolders, and so on.
    int levels = 1;
    Kind kind = Kind::bundles;

    bool operator==(const WatchRoot&) const = default;
};

namespace WatchPlan {

// The walk lists a root and folders two levels below it, and finds bundles in each of them.
inline constexpr int bundleLevels = 3;
// Desktop entries may sit in subfolders ("applications/kde4/x.desktop"); a few levels cover real ones.
inline constexpr int desktopEntryLevels = 4;
// <base>/<theme>/<size>/<context>/<name>.png: the base folder and three levels of folders below it.
inline constexpr int iconThemeLevels = 4;

struct Environment {
    std::string home; // empty when unknown
    std::string dataHome; // $XDG_DATA_HOME, empty when unset
    std::string dataDirs; // $XDG_DATA_DIRS, empty when unset
};

// $XDG_DATA_HOME (else <home>/.local/share) then each entry of $XDG_DATA_DIRS (else /usr/local/share
// and /usr/share), standardized, relative entries and repeats left out.
std::vector<std::string> dataFolders(const Environment& env);

// The bundle roots in the order given, then each data folder's `applications/`, then the icon folders
// ("~/.icons", each data folder's `icons/`, "/usr/share/pixmaps"). A folder named twice is watched
// once, at the first place it is named.
std::vector<WatchRoot> make(const std::vector<std::string>& bundleRoots, const Environment& env);

} // namespace WatchPlan

} // namespace veyra
