#pragma once
// The tile lists of one layout, kept from pass to pass so that a keystroke costs what its results cost,
// not what the layout costs: the full grid's tiles, the search's list of named apps and the set of the
// layout's apps are built once per layout and names; a search ranks the kept list and makes tiles for
// its matches only; clearing the search hands back the kept full grid, and asking again for the same
// query (a pass for a new theme, an icon, a drag) hands back the same results.
//
// What it gives always equals the pure functions of TileList for the same state; the owner says when
// the state changed in a way the source cannot see (`invalidate`). One thread at a time.

#include "core/grid/tile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace veyra {

// A tile list shared between the source that keeps it and the passes that show it, read like a const
// vector; copying one copies a pointer.
class SharedTiles {
public:
    SharedTiles();
    explicit SharedTiles(std::vector<Tile> tiles);
    explicit SharedTiles(std::shared_ptr<const std::vector<Tile>> tiles);

    const std::vector<Tile>& get() const { return *list; }
    operator const std::vector<Tile>&() const { return *list; }
    std::size_t size() const { return list->size(); }
    bool empty() const { return list->empty(); }
    const Tile& operator[](std::size_t i) const { return (*list)[i]; }
    const Tile& front() const { return list->front(); }
    std::vector<Tile>::const_iterator begin() const { return list->begin(); }
    std::vector<Tile>::const_iterator end() const { return list->end(); }
    // Whether both share one list (not merely equal ones).
    bool isSameList(const SharedTiles& other) const { return list == other.list; }

private:
    std::shared_ptr<const std::vector<Tile>> list;
};

class TileSource {
public:
    // Forgets everything built from the state. Call when the layout, the name function or the search
    // function change, or anything the search reads besides its arguments (other names, aliases).
    void invalidate();

    // TileList::currentTiles(state).
    SharedTiles currentTiles(const TileList::State& state);

    // The layout's distinct application paths, folder members included.
    const std::unordered_set<std::string>& knownApps(const TileList::State& state);

    // TileList::recentPaths and TileList::recentTiles, with the kept set of the layout's apps.
    std::vector<std::string> recentPaths(const TileList::State& state, int columns, bool showRecents,
        long recentsMaxCount, const std::optional<std::vector<std::string>>& preview = std::nullopt);
    std::vector<Tile> recentTiles(const TileList::State& state, int columns, bool showRecents,
        long recentsMaxCount, const std::optional<std::vector<std::string>>& preview = std::nullopt);

    // How many times the layout's lists were built since the source was made (for tests).
    long builds() const { return buildCount; }

private:
    // The search's tie-breaks as they were for the kept results.
    struct Standings {
        std::vector<std::string> recent;
        std::vector<std::string> pinned;
        JsonLists::Counts counts;
        bool operator==(const Standings&) const = default;
    };
    struct Results {
        std::string query;
        Standings standings;
        SharedTiles tiles;
    };

    void build(const TileList::State& state);
    // The laid-out apps the band may show: the pins and recents found in the layout, or every app of
    // it when the source does not say which those are.
    std::unordered_set<std::string> bandCandidates(const TileList::State& state);
    SharedTiles searchTiles(const TileList::State& state);

    bool built = false;
    long buildCount = 0;
    // The layout's distinct apps in layout order with their names, as the search is given them.
    std::vector<TileList::NamedPath> named;
    // Each path of `named` to its place there; the views look into `named`.
    std::unordered_map<std::string_view, std::uint32_t> placeOf;
    std::unordered_set<std::string> known; // made when first asked for
    SharedTiles grid; // one tile per layout node
    std::optional<Results> last; // the last search's
    std::vector<std::uint32_t> taken; // per app of `named`: the search pass that gave it a tile
    std::uint32_t pass = 0;
};

} // namespace veyra
