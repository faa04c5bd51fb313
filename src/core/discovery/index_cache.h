#pragma once
// The app index as it was at the end of the last scan, kept between runs in
// $XDG_CACHE_HOME/Vorela/index.cache: the apps in their order with names and identifiers, and what
// each desktop file said when it was read, with the file's stamp. A start shows the right names at
// once from it, and a rescan reads again only the desktop files whose stamps changed.
//
// The file is a cache: anything that does not decode exactly (damaged, truncated, another version,
// written in another context) is ignored and replaced after the next scan. Any thread.

#include "core/discovery/file_stamp.h"
#include "core/discovery/indexed_app.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// What one desktop file said, for a scan that finds the file unchanged.
struct CachedDesktopEntry {
    std::string identifier;
    std::string path;
    FileStamp stamp;
    bool shown = false; // a menu would show it (false: read, and not an app to show)
    // The program the entry needs (TryExec, else the first word of Exec; empty for none) and whether
    // it was found then: installing or removing it changes the answer without touching the file.
    std::string program;
    bool programFound = false;
    std::string name;
    std::string icon;
    // The untranslated Name, GenericName, Keywords and command search finds it by.
    SearchRank::OtherNameList otherNames;

    friend bool operator==(const CachedDesktopEntry&, const CachedDesktopEntry&) = default;
};

struct IndexSnapshot {
    // The circumstances the entries were read in (folders, languages, desktop); entries read in
    // other circumstances say nothing about this run.
    std::string context;
    std::vector<IndexedApp> apps;
    std::vector<CachedDesktopEntry> desktopEntries;
};

namespace IndexCache {

// Bumped whenever the encoding or the meaning of a field changes.
constexpr int formatVersion = 2;

std::string encode(const IndexSnapshot& snapshot);
// nullopt unless `bytes` is exactly what encode() writes for some snapshot of this version.
std::optional<IndexSnapshot> decode(std::string_view bytes);

// $XDG_CACHE_HOME/Vorela/index.cache, else ~/.cache/Vorela/index.cache, else under the temporary
// folder.
std::filesystem::path filePath();

// The saved snapshot when there is one that decodes and was written in `context`.
std::optional<IndexSnapshot> load(const std::string& context);
// Writes atomically (creating the folder); false when it could not.
bool save(const IndexSnapshot& snapshot);

// The cached entry of a listed file when it still describes that file: same ID, same path, same
// stamp, and its program (if it names one) still found or still missing as it was.
const CachedDesktopEntry* reusable(const CachedDesktopEntry* cached, const std::string& identifier,
    const std::string& path, const FileStamp& stamp,
    const std::function<bool(const std::string&)>& programExists);

} // namespace IndexCache

} // namespace veyra
