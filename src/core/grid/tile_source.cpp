/*
 * Builds the layout's app list, path lookup and grid tiles once, then answers grid, folder, search
 * and band requests from them. Each request that needs these lists goes through build, which
 * returns at once until invalidate clears the built flag. A search ranks the kept list and gets
 * back places in it, which become tiles; its result is reused while the query and the standings
 * stay equal. A changed layout is not noticed here, so invalidate has to come before the next
 * request.
 */
#include "core/grid/tile_source.h"

#include "core/catalog/catalog.h"

#include <algorithm>

namespace veyra {

namespace {

// One shared empty list stands in for a null pointer, so the accessors can dereference `list`
// without a check. Two default-made values therefore count as the same list.
const std::shared_ptr<const std::vector<Tile>>& noTiles()
{
    static const auto none = std::make_shared<const std::vector<Tile>>();
    return none;
}

} // namespace

SharedTiles::SharedTiles()
    : list(noTiles())
{
}

// An empty vector still gets a list of its own here, so isSameList tells it from a default-made
// value.
SharedTiles::SharedTiles(std::vector<Tile> tiles)
    : list(std::make_shared<const std::vector<Tile>>(std::move(tiles)))
{
}

SharedTiles::SharedTiles(std::shared_ptr<const std::vector<Tile>> tiles)
    : list(tiles ? std::move(tiles) : noTiles())
{
}

void TileSource::invalidate()
{
    built = false;
    named.clear();
    placeOf.clear();
    known.clear();
    grid = SharedTiles();
    last.reset();
    taken.clear();
}

void TileSource::build(const TileList::State& state)
{
    if (built)
        return;
    invalidate();
    // Set after invalidate(), which clears this flag along with the lists.
    built = true;
    ++buildCount;

    // Each app's name is asked for once per build, however many lists use it.
    std::vector<std::string> paths = Catalog::apps(state.nodes);
    named.reserve(paths.size());
    placeOf.reserve(paths.size());
    for (std::string& path : paths) {
        // `named` never grows past its reserve, so its strings stay where the views point.
        named.emplace_back(std::move(path), std::string());
        // The ranking expects distinct paths; a path listed twice in a damaged layout is offered once.
        if (!placeOf.emplace(named.back().first, static_cast<std::uint32_t>(named.size() - 1)).second) {
            // The failed emplace left the map's view on the earlier, equal path, so dropping this
            // entry leaves no key pointing at it.
            named.pop_back();
            continue;
        }
        named.back().second = TileList::displayName(named.back().first, state.names);
    }
    // Mark 0 means "no tile yet": searchTiles raises `pass` before using it, so the first search
    // after a build marks with 1.
    taken.assign(named.size(), 0);
    pass = 0;

    std::vector<Tile> tiles;
    tiles.reserve(state.nodes.size());
    for (const Node& node : state.nodes) {
        if (const AppEntry* app = node.asApp()) {
            const auto it = placeOf.find(app->path);
            // Every app of the layout is in `named`; the name comes from there.
            tiles.push_back(
                { appKey(app->path), named[it->second].second, false, app->path, {}, std::nullopt });
        } else if (const FolderEntry* folder = node.asFolder()) {
            tiles.push_back({ node.key(), folder->name, true, std::nullopt, folder->paths, folder->id });
        }
    }
    grid = SharedTiles(std::move(tiles));
}

SharedTiles TileSource::searchTiles(const TileList::State& state)
{
    if (!state.search)
        return SharedTiles();
    const auto& source = state.recents;
    // Read on each search, even one answered from the kept results, because a launch or a new pin
    // can change the ranking while the query stays the same.
    Standings standings { source.load ? source.load() : std::vector<std::string> {},
        source.loadPinned ? source.loadPinned() : std::vector<std::string> {},
        source.launchCounts ? source.launchCounts() : JsonLists::Counts {} };
    if (last && last->query == state.query && last->standings == standings)
        return last->tiles;

    const std::vector<std::size_t> found
        = state.search(named, state.query, standings.recent, standings.pinned, standings.counts);
    // When the counter wraps to 0, marks from old passes could equal a coming pass number and hide
    // matches, so they are wiped and counting restarts at 1.
    if (++pass == 0) {
        std::fill(taken.begin(), taken.end(), 0);
        pass = 1;
    }
    std::vector<Tile> tiles;
    tiles.reserve(found.size());
    for (const std::size_t place : found) {
        // Keys must stay unique within one list, and a place outside the list has no tile.
        if (place >= named.size() || taken[place] == pass)
            continue;
        // Marking by pass number avoids clearing `taken` for each search. In pass 5, places 2, 0,
        // 2 give tiles for 2 and 0; the second 2 finds its mark already at 5 and is skipped.
        taken[place] = pass;
        const auto& [path, name] = named[place];
        tiles.push_back({ appKey(path), name, false, path, {}, std::nullopt });
    }
    last = Results { state.query, std::move(standings), SharedTiles(std::move(tiles)) };
    return last->tiles;
}

SharedTiles TileSource::currentTiles(const TileList::State& state)
{
    build(state);
    // A search wins over an open folder: while the query counts as searching, the folder is not
    // looked at.
    if (TileList::isSearching(state.query))
        return searchTiles(state);
    if (const FolderEntry* folder = TileList::openFolder(state)) {
        std::vector<Tile> tiles;
        tiles.reserve(folder->paths.size());
        for (const std::string& path : folder->paths) {
            const auto it = placeOf.find(path);
            tiles.push_back(it != placeOf.end()
                    ? Tile { appKey(path), named[it->second].second, false, path, {}, std::nullopt }
                    : TileList::appTile(path, state.names));
        }
        // Made anew on each call, so isSameList is false between two passes over the same folder,
        // unlike for the kept grid.
        return SharedTiles(std::move(tiles));
    }
    return grid;
}

const std::unordered_set<std::string>& TileSource::knownApps(const TileList::State& state)
{
    build(state);
    // Filled on first demand. The caller gets a reference to the member, so its contents change
    // with the next invalidate() or rebuild.
    if (known.empty() && !named.empty())
        for (const auto& [path, name] : named)
            known.insert(path);
    return known;
}

std::unordered_set<std::string> TileSource::bandCandidates(const TileList::State& state)
{
    if (!state.recents.load || !state.recents.loadPinned)
        return knownApps(state);
    build(state);
    std::unordered_set<std::string> candidates;
    // `auto` copies each list, as the elements of an initializer list are const; only a copy lets
    // the paths be moved out. The set merges a path that is both pinned and recent.
    for (auto list : { state.recents.loadPinned(), state.recents.load() })
        for (std::string& path : list)
            if (placeOf.count(path))
                candidates.insert(std::move(path));
    return candidates;
}

std::vector<std::string> TileSource::recentPaths(const TileList::State& state, int columns, bool showRecents,
    long recentsMaxCount, const std::optional<std::vector<std::string>>& preview)
{
    if (!showRecents)
        return {};
    const long limit = TileList::recentsLimit(recentsMaxCount, columns);
    std::vector<std::string> paths;
    if (preview)
        paths = *preview;
    else if (state.recents.display)
        paths = state.recents.display(bandCandidates(state), limit);
    // Cuts a preview too, which has not been given the limit: with a limit of 8, a preview of 10
    // paths keeps its first 8.
    if (static_cast<long>(paths.size()) > limit)
        paths.resize(static_cast<std::size_t>(limit));
    return paths;
}

std::vector<Tile> TileSource::recentTiles(const TileList::State& state, int columns, bool showRecents,
    long recentsMaxCount, const std::optional<std::vector<std::string>>& preview)
{
    std::vector<Tile> tiles;
    for (const std::string& path : recentPaths(state, columns, showRecents, recentsMaxCount, preview)) {
        // With a preview, recentPaths builds nothing, so the lookup below needs this call. After
        // the first round it returns at once.
        build(state);
        const auto it = placeOf.find(path);
        tiles.push_back(it != placeOf.end()
                ? Tile { appKey(path), named[it->second].second, false, path, {}, std::nullopt }
                : TileList::appTile(path, state.names));
    }
    return tiles;
}

} // namespace veyra
