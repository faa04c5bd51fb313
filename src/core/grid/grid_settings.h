#pragma once
// The settings the grid lays itself out by, as one plain value: whether the recents band shows, how
// many recents it holds at most (0: as many as there are columns) and the density. Any thread.

#include "core/geometry/grid_density.h"

namespace veyra {

struct GridSettings {
    bool showRecents = true;
    long recentsMaxCount = 0;
    GridDensity density = GridDensity::automatic;

    bool operator==(const GridSettings&) const = default;
};

} // namespace veyra
