#pragma once
// Which apps edit mode offers to remove, and how: apps the user installed may go, the system's own
// apps may not. From the plain facts alone (no file system), so every row is a table test:
//
//   bundle with a store receipt, not under /System/     -> its real location to the Trash
//   bundle owned by the user in ~/Applications          -> its real location to the Trash
//   desktop entry exported by a Flatpak installation    -> flatpak uninstall of X-Flatpak there
//   desktop entry in snapd's desktop folder             -> snap remove of X-SnapInstanceName
//   user desktop entry whose Exec is the user's AppImage -> the AppImage and the entry to the Trash
//   anything else                                       -> not removable (no ×)
//
// A missing tool makes its apps not removable. Pure; any thread.

#include "core/arrange/removal_facts.h"

#include <optional>
#include <string>
#include <vector>

namespace veyra {

enum class RemovalMethod { trash, flatpakUninstall, snapRemove };

// How one app is removed: the files to move to the Trash (real paths, in order), or the command to
// run (an absolute program and its arguments, never through a shell).
struct Removal {
    RemovalMethod method = RemovalMethod::trash;
    std::vector<std::string> trashPaths;
    std::string program;
    std::vector<std::string> arguments;

    // Whether an installer removes the app (the texts say "uninstall", not "move to the Trash").
    bool isUninstall() const { return method != RemovalMethod::trash; }
    bool operator==(const Removal&) const = default;
};

namespace RemovalRule {

inline constexpr const char* receiptPath = "Contents/_MASReceipt/receipt";
inline constexpr const char* systemPrefix = "/System/";
inline constexpr const char* desktopEntrySuffix = ".desktop";
inline constexpr const char* appImageSuffix = ".appimage"; // compared ignoring case

// How the app is removed; absent when edit mode offers no ×.
std::optional<Removal> plan(const RemovalFacts& facts, const RemovalPlaces& places);

// Whether `path` lies strictly inside `folder` (both real paths; an empty folder holds nothing).
bool isInside(const std::string& path, const std::string& folder);
// A Flatpak application ID: three or more dot-separated elements of letters, digits, "_" and "-",
// none empty or starting with a digit or "-". So it can never be read as an option.
bool isFlatpakID(const std::string& id);
// A snap instance name: lower-case letters, digits and inner "-", optionally "_" and a key of up to
// ten lower-case letters or digits.
bool isSnapInstance(const std::string& name);

} // namespace RemovalRule

} // namespace veyra
