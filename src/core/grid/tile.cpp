/*
 * Turns the state into the flat tile lists of the grid and the recents band. currentTiles takes
 * the first source that applies: search results while the query has text, then the open folder's
 * members, then the layout nodes. The band is built separately: recentPaths chooses and caps the
 * paths, and recentTiles makes tiles of them. Application titles go through displayName in each
 * list, so one name function serves them all. Nothing is kept between calls.
 */
#include "core/grid/tile.h"

#include "core/catalog/catalog.h"
#include "core/util/text.h"

#include <algorithm>

namespace veyra::TileList {

std::string fileStem(const std::string& path)
{
    std::string_view rest(path);
    // Trailing slashes go first, or the last component of "/a/b/" would be empty. Stopping at one
    // character, here and in the next test, keeps "/" as its own name.
    while (rest.size() > 1 && rest.back() == '/')
        rest.remove_suffix(1);
    if (auto slash = rest.rfind('/'); slash != std::string_view::npos && rest.size() > 1)
        rest.remove_prefix(slash + 1);
    // A leading dot is part of the name, not an extension.
    if (auto dot = rest.rfind('.'); dot != std::string_view::npos && dot > 0)
        rest = rest.substr(0, dot);
    // Only the last extension is cut: "Foo.tar.gz" becomes "Foo.tar".
    return std::string(rest);
}

std::string displayName(const std::string& path, const NameFunction& names)
{
    // The answer of a supplied function is taken as it is, even when empty; the file stem serves
    // only when there is no function.
    return names ? names(path) : fileStem(path);
}

bool isSearching(const std::string& query)
{
    return !trimWhitespace(query).empty();
}

Tile appTile(const std::string& path, const NameFunction& names)
{
    return { appKey(path), displayName(path, names), false, path, {}, std::nullopt };
}

// The result comes from a node of `state`, so it must not be used after those nodes change or go
// away.
const FolderEntry* openFolder(const State& state)
{
    if (!state.openFolderKey)
        return nullptr;
    for (const Node& node : state.nodes) {
        if (node.isFolder() && node.key() == *state.openFolderKey)
            return node.asFolder();
    }
    return nullptr;
}

namespace {

std::vector<Tile> searchTiles(const State& state)
{
    if (!state.search)
        return {};
    const std::vector<std::string> paths = Catalog::apps(state.nodes);
    std::vector<NamedPath> named;
    named.reserve(paths.size());
    // The ranking expects distinct paths; a path listed twice in a damaged layout is offered once.
    std::unordered_set<std::string> seen;
    for (const std::string& path : paths) {
        if (seen.insert(path).second)
            named.emplace_back(path, displayName(path, state.names));
    }
    const auto& source = state.recents;
    // Each source may be missing on its own, and an empty list then takes its place. The result
    // holds positions in `named`, so that list must keep its order until the loop below has read
    // it.
    const std::vector<std::size_t> found
        = state.search(named, state.query, source.load ? source.load() : std::vector<std::string> {},
            source.loadPinned ? source.loadPinned() : std::vector<std::string> {},
            source.launchCounts ? source.launchCounts() : JsonLists::Counts {});
    std::vector<Tile> tiles;
    tiles.reserve(found.size());
    std::vector<bool> shown(named.size());
    for (const std::size_t place : found) {
        // Keys must stay unique within one list, and a place outside the list has no tile.
        if (place >= named.size() || shown[place])
            continue;
        shown[place] = true;
        const auto& [path, name] = named[place];
        tiles.push_back({ appKey(path), name, false, path, {}, std::nullopt });
    }
    return tiles;
}

} // namespace

std::vector<Tile> currentTiles(const State& state)
{
    if (isSearching(state.query))
        return searchTiles(state);
    // A folder key that matches no folder gives null here, and the whole layout is shown instead.
    if (const FolderEntry* folder = openFolder(state)) {
        std::vector<Tile> tiles;
        tiles.reserve(folder->paths.size());
        for (const std::string& path : folder->paths)
            tiles.push_back(appTile(path, state.names));
        return tiles;
    }
    std::vector<Tile> tiles;
    tiles.reserve(state.nodes.size());
    for (const Node& node : state.nodes) {
        if (const AppEntry* app = node.asApp()) {
            tiles.push_back(appTile(app->path, state.names));
        } else if (const FolderEntry* folder = node.asFolder()) {
            tiles.push_back({ node.key(), folder->name, true, std::nullopt, folder->paths, folder->id });
        }
    }
    return tiles;
}

long recentsLimit(long recentsMaxCount, int columns)
{
    const long cols = std::max(columns, 1);
    // With 7 columns, a preference of 0 gives 7, 5 gives 5 and 12 gives 7.
    return recentsMaxCount > 0 && recentsMaxCount < cols ? recentsMaxCount : cols;
}

namespace {

// The laid-out apps the band could show. Only pins and recents can be shown, so with both lists at
// hand the layout is walked once against that short set instead of hashing every app into a new one
// (thousands of strings at each layout pass of a large installation).
std::unordered_set<std::string> knownCandidates(const State& state)
{
    // Without both lists the short candidate set cannot be built, so every app from the layout
    // counts as known.
    if (!state.recents.load || !state.recents.loadPinned) {
        const std::vector<std::string> all = Catalog::apps(state.nodes);
        return { all.begin(), all.end() };
    }
    std::unordered_set<std::string> candidates;
    // The loop variable is a copy on purpose: elements of a braced list are const, and moving
    // strings out of them through a const reference would only copy them.
    for (auto list : { state.recents.loadPinned(), state.recents.load() })
        candidates.insert(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    std::unordered_set<std::string> known;
    // A path must be both a candidate and in the layout, so pins and recents that are no longer
    // laid out drop out. Pins {A}, recents {B, C} and a layout of A, C and D give {A, C}.
    const auto note = [&](const std::string& path) {
        if (candidates.count(path))
            known.insert(path);
    };
    for (const Node& node : state.nodes) {
        if (const AppEntry* app = node.asApp())
            note(app->path);
        else if (const FolderEntry* folder = node.asFolder())
            std::for_each(folder->paths.begin(), folder->paths.end(), note);
    }
    return known;
}

} // namespace

std::vector<std::string> recentPaths(const State& state, int columns, bool showRecents, long recentsMaxCount,
    const std::optional<std::vector<std::string>>& preview)
{
    if (!showRecents)
        return {};
    const long limit = recentsLimit(recentsMaxCount, columns);
    std::vector<std::string> paths;
    // A preview replaces the stored list entirely, even when it is empty, and is not checked
    // against the layout.
    if (preview) {
        paths = *preview;
    } else if (state.recents.display) {
        paths = state.recents.display(knownCandidates(state), limit);
    }
    // The preview has not been through the limit yet, so the cap to one row is applied here for
    // both sources.
    if (static_cast<long>(paths.size()) > limit)
        paths.resize(static_cast<std::size_t>(limit));
    return paths;
}

std::vector<Tile> recentTiles(const State& state, int columns, bool showRecents, long recentsMaxCount,
    const std::optional<std::vector<std::string>>& preview)
{
    std::vector<Tile> tiles;
    for (const std::string& path : recentPaths(state, columns, showRecents, recentsMaxCount, preview))
        tiles.push_back(appTile(path, state.names));
    return tiles;
}

} // namespace veyra::TileList
