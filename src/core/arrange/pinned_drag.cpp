/*
 * Turns pointer positions into a target index in the stored pin list. A press copies the band and
 * the pins, moves update the target once the pointer has travelled far enough to lift the tile,
 * and pinnedOverride and release hand the result out. The mapping reads the last pointer position,
 * so that is stored before resolve runs.
 */
#include "core/arrange/pinned_drag.h"

#include "core/geometry/drop_resolver.h"

#include <algorithm>
#include <cmath>

namespace veyra {

bool PinnedDrag::press(std::vector<std::string> shown, long pinned, std::vector<std::string> stored,
    GridMetrics bandMetrics, long at, Point point)
{
    // Drops any drag still running, so a refused press also leaves the session idle.
    cancel();
    pinned = std::clamp(pinned, 0L, static_cast<long>(shown.size()));
    if (at < 0 || at >= pinned)
        return false;
    band = std::move(shown);
    pinnedShown = pinned;
    storedPins = std::move(stored);
    metrics = bandMetrics;
    index = at;
    path = band[static_cast<std::size_t>(at)];
    // A shown pin absent from the stored list has no place there to move from.
    if (std::find(storedPins.begin(), storedPins.end(), path) == storedPins.end()) {
        cancel();
        return false;
    }
    start = last = point;
    const Rect cell = metrics.cellFrame(at);
    grab = { point.x - cell.midX(), point.y - cell.midY() };
    active = true;
    resolve();
    return true;
}

bool PinnedDrag::move(Point point)
{
    if (!active)
        return false;
    last = point;
    if (!lifted) {
        if (std::hypot(point.x - start.x, point.y - start.y) < liftDistance)
            return false;
        lifted = true;
        resolve();
        // Lifting counts as a change even if the target stays put, because pinnedOverride now has
        // a value.
        return true;
    }
    const long before = target;
    resolve();
    return target != before;
}

std::optional<std::vector<std::string>> PinnedDrag::pinnedOverride() const
{
    if (!lifted)
        return std::nullopt;
    std::vector<std::string> pins = storedPins;
    pins.erase(std::remove(pins.begin(), pins.end(), path), pins.end());
    // The target is counted without the dragged path, so the path is erased before it is inserted.
    pins.insert(pins.begin() + std::clamp(target, 0L, static_cast<long>(pins.size())), path);
    return pins;
}

PinnedDrop PinnedDrag::release(Point point)
{
    PinnedDrop drop;
    if (!active)
        return drop;
    // Copied here because cancel clears the path.
    drop.path = path;
    if (!lifted) {
        drop.kind = PinnedDrop::Kind::click;
    } else {
        // The release point may differ from the last move's, so the target is worked out again.
        last = point;
        resolve();
        drop.kind = PinnedDrop::Kind::reorder;
        drop.to = target;
    }
    cancel();
    return drop;
}

void PinnedDrag::cancel()
{
    active = false;
    lifted = false;
    band.clear();
    storedPins.clear();
    path.clear();
    target = 0;
}

void PinnedDrag::resolve()
{
    std::vector<DropSlot> slots;
    for (long i = 0; i < pinnedShown; ++i) {
        const Rect cell = metrics.cellFrame(i);
        slots.push_back({ band[static_cast<std::size_t>(i)], cell, metrics.iconFrame(cell) });
    }
    const long k = DropResolver::resolve(slots, last, path, {}).insertAt();

    // k counts among the shown pins without the dragged one; the stored list may hold pins the band
    // leaves out (apps that are gone), so the place is found next to a shown neighbour.
    std::vector<std::string> shownOthers;
    for (long i = 0; i < pinnedShown; ++i)
        if (band[static_cast<std::size_t>(i)] != path)
            shownOthers.push_back(band[static_cast<std::size_t>(i)]);
    std::vector<std::string> storedOthers = storedPins;
    storedOthers.erase(std::remove(storedOthers.begin(), storedOthers.end(), path), storedOthers.end());
    auto position = [&](const std::string& p) {
        return static_cast<long>(
            std::find(storedOthers.begin(), storedOthers.end(), p) - storedOthers.begin());
    };
    // Stored A, X, B, C with X not shown, dragging A: k = 0 takes B's index 1 and gives X, A, B,
    // C; k = 2 is past the last shown pin, so it takes C's index 2 plus 1.
    if (shownOthers.empty())
        target = 0;
    else if (k < static_cast<long>(shownOthers.size()))
        target = position(shownOthers[static_cast<std::size_t>(k)]);
    else
        target = position(shownOthers.back()) + 1;
}

} // namespace veyra
