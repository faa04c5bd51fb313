#pragma once
// The recents, pins and launch counts held in memory for the grid, so that ranking a search and laying
// out the recents band read no file while the launcher is shown and typed into. The owner reloads it
// before each show and after each change it makes; the grid asks its source to reload after a pin
// changes. Main thread.

#include "core/grid/tile.h"

#include <memory>

namespace veyra {

class RecentsCache {
public:
    RecentsCache();

    // Reads the three files again.
    void reload();
    // A source for the grid that answers from this cache; it stays valid as long as any copy of it.
    TileList::RecentsSource source() const;

    struct Lists {
        std::vector<std::string> recents;
        std::vector<std::string> pinned;
        JsonLists::Counts counts;
    };

private:
    std::shared_ptr<Lists> lists;
};

} // namespace veyra
