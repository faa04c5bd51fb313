#pragma once
// The recents, pins and launch counts held in memory for the grid, so that ranking a search and laying
// out the recents band read no file while the launcher is shown and typed into. The owner reloads it
// before each show and after each change it makes. Main thread.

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

private:
    struct Lists {
        std::vector<std::string> recents;
        std::vector<std::string> pinned;
        JsonLists::Counts counts;
    };
    std::shared_ptr<Lists> lists;
};

} // namespace veyra
