#pragma once
// The tiles of the grid: one flat list of plain values per layout pass, derived from the layout, the
// query, the open folder and the user's recents. Pure functions of an explicit state; any thread, as
// long as the functions handed in may be called there.

#include "core/catalog/node.h"
#include "core/state/json_lists.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace veyra {

struct Tile {
    std::string key; // the node key; unique within one list
    std::string title;
    bool isFolder = false;
    std::optional<std::string> path; // absent for folders
    std::vector<std::string> folderPaths; // empty for applications
    std::optional<std::string> folderID; // absent for applications

    bool operator==(const Tile&) const = default;
};

namespace TileList {

// The display name of an application path.
using NameFunction = std::function<std::string(const std::string& path)>;
// (path, display name)
using NamedPath = std::pair<std::string, std::string>;
// The search ranking: the places in `named` of the matching apps, best first, for the untrimmed
// query, with the recents, the pins and the launch counts as tie-breaks.
using SearchFunction = std::function<std::vector<std::size_t>(const std::vector<NamedPath>& named,
    std::string_view query, const std::vector<std::string>& recent, const std::vector<std::string>& pinned,
    const JsonLists::Counts& launchCounts)>;

// Where the recents, pins and counts come from (the Arrangement's copies in memory). A source with
// absent functions gives no recents, no pins and no counts.
struct RecentsSource {
    std::function<std::vector<std::string>()> load;
    std::function<std::vector<std::string>()> loadPinned;
    std::function<JsonLists::Counts()> launchCounts;
    // Known pins, then known recents, at most `limit`.
    std::function<std::vector<std::string>(const std::unordered_set<std::string>& known, long limit)> display;
};

// Everything the tile lists depend on. An absent name function means "file name without its
// extension"; an absent search function finds nothing.
struct State {
    Layout nodes;
    std::string query;
    std::optional<std::string> openFolderKey;
    NameFunction names;
    SearchFunction search;
    RecentsSource recents;
};

// The name the index gives, or the last path component without its extension.
std::string displayName(const std::string& path, const NameFunction& names);
// The fallback name alone: "/Applications/Foo.app" -> "Foo", "/a/b/" -> "b".
std::string fileStem(const std::string& path);

// Whether the trimmed query is not empty: the grid then shows search results.
bool isSearching(const std::string& query);

// The folder node of the open folder, or null when no folder is open or it is no longer there.
const FolderEntry* openFolder(const State& state);

// The main grid: search results while searching, else the open folder's members, else one tile
// per layout node.
std::vector<Tile> currentTiles(const State& state);

// How many entries the recents band asks for with this many columns: the preference when it is
// above 0 and below the column count, else the column count (one row at most).
long recentsLimit(long recentsMaxCount, int columns);

// The recents band's paths for `columns` columns, or empty when the band is off. `preview` stands
// in for the stored list while a pinned tile is dragged in the band.
std::vector<std::string> recentPaths(const State& state, int columns, bool showRecents, long recentsMaxCount,
    const std::optional<std::vector<std::string>>& preview = std::nullopt);

// The recents band's tiles: one application tile per path of `recentPaths`.
std::vector<Tile> recentTiles(const State& state, int columns, bool showRecents, long recentsMaxCount,
    const std::optional<std::vector<std::string>>& preview = std::nullopt);

// An application tile for a path.
Tile appTile(const std::string& path, const NameFunction& names);

} // namespace TileList
} // namespace veyra
