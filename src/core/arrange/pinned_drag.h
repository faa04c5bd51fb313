#pragma once
// Dragging a pinned tile within the recents band: the tentative pin order while it moves (the band
// shows it through the pinned override of the band's list) and, on release, where `reorderPinned`
// puts it. Only pinned tiles move, and only among the pinned tiles. Main thread; pure state.
//
// Points are in view coordinates; the band's metrics give its cells in the same coordinates.

#include "core/geometry/grid_metrics.h"
#include "core/grid/grid_hit.h"

#include <optional>
#include <string>
#include <vector>

namespace veyra {

struct PinnedDrop {
    enum class Kind { none, click, reorder };
    Kind kind = Kind::none;
    std::string path;
    long to = 0; // reorder: the target index in the stored pin list, counted without the path

    bool operator==(const PinnedDrop&) const = default;
};

class PinnedDrag {
public:
    // Presses the band tile at `index`. `band` is the band's paths as shown, its first `pinnedShown`
    // entries the pins it shows; `storedPins` the whole stored pin list (pins of apps that are gone
    // included). False, and nothing starts, unless the tile is a shown pin.
    bool press(std::vector<std::string> band, long pinnedShown, std::vector<std::string> storedPins,
        GridMetrics metrics, long index, Point point);
    // True when the tentative order changed.
    bool move(Point point);
    // The stored pin list as it would be after a drop here; absent before the tile lifts.
    std::optional<std::vector<std::string>> pinnedOverride() const;
    PinnedDrop release(Point point);
    void cancel();

    bool isActive() const { return active; }
    bool isLifted() const { return lifted; }
    const std::string& draggingPath() const { return path; }
    Point pointer() const { return last; }
    Point grabOffset() const { return grab; }

private:
    void resolve();

    bool active = false;
    bool lifted = false;
    std::vector<std::string> band;
    long pinnedShown = 0;
    std::vector<std::string> storedPins;
    GridMetrics metrics;
    std::string path;
    long index = 0;
    Point start;
    Point last;
    Point grab;
    long target = 0; // index in the stored pins without the path
};

} // namespace veyra
