#pragma once
// The plain facts the removal rule decides on: where the installers keep their apps on this machine
// (`RemovalPlaces`, the same for every app) and what one app's files are (`RemovalFacts`). The
// platform gathers them; tests write them out by hand. Plain values; any thread.

#include <optional>
#include <string>

namespace veyra {

// Where an installer keeps what it installed, as real paths (links resolved, no trailing slash). An
// empty string means "not on this machine": nothing is taken to lie there.
struct RemovalPlaces {
    std::string homeApplications; // the user's "Applications" folder in the home folder
    std::string userEntries; // $XDG_DATA_HOME/applications
    std::string userFlatpakExports; // the user installation's exported desktop entries
    std::string systemFlatpakExports; // the system installation's exported desktop entries
    std::string snapEntries; // snapd's desktop folder
    // The installers' command-line tools as found on PATH (absolute); absent when missing.
    std::optional<std::string> flatpak;
    std::optional<std::string> snap;
};

// One file or folder as it really is: absent (in `RemovalFacts`) when nothing exists at the path.
struct FileFacts {
    std::string realPath; // every link resolved
    bool ownedByUser = false; // owned by the user Veyra runs as (root owns its own files)
    bool isRegularFile = false;
};

// What is known of one app, by its identity path (a bundle or a desktop file).
struct RemovalFacts {
    std::string path;
    std::optional<FileFacts> file; // the app's path itself
    // Bundles: whether "Contents/_MASReceipt/receipt" exists inside.
    bool hasStoreReceipt = false;
    // Desktop entries: the real path of the folder the entry was found in (an exported entry is a
    // link into its installation, so this is not the folder of `file->realPath`).
    std::string entryFolder;
    std::optional<std::string> flatpakID; // X-Flatpak
    std::optional<std::string> snapInstance; // X-SnapInstanceName
    std::optional<std::string> execProgram; // the program Exec starts, unquoted
    std::optional<FileFacts> execFile; // that program's file, when it names an absolute path
};

} // namespace veyra
