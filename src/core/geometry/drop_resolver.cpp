#include "core/geometry/drop_resolver.h"

#include <algorithm>
#include <limits>

namespace veyra::DropResolver {

DropIntent resolve(const std::vector<DropSlot>& slots, Point point, const std::string& draggingID,
    const std::unordered_set<std::string>& mergeable)
{
    if (slots.empty())
        return DropIntent::reorder(0);

    const auto own
        = std::find_if(slots.begin(), slots.end(), [&](const DropSlot& s) { return s.id == draggingID; });
    if (own != slots.end() && own->cell.contains(point))
        return DropIntent::reorder(own - slots.begin());

    // Icons that overlap are tried in layout order; one that may not be merged onto lets a later one
    // have its turn.
    if (!mergeable.empty()) {
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            if (it == own || !it->icon.contains(point))
                continue;
            if (mergeable.count(it->id))
                return DropIntent::merge(it->id);
        }
    }

    // Positions count the list without the dragged item (its first occurrence only, as above).
    long position = 0;
    long nearest = -1;
    double nearestX = 0;
    double best = std::numeric_limits<double>::infinity();
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        if (it == own)
            continue;
        const double dx = point.x - it->cell.midX();
        const double dy = point.y - it->cell.midY();
        const double distance = dx * dx + dy * dy;
        // Strictly closer only, so the earlier of two equally near slots wins; the first slot stands
        // in when the distances cannot be compared (a NaN point).
        if (nearest < 0 || distance < best) {
            nearest = position;
            nearestX = it->cell.midX();
            best = distance;
        }
        ++position;
    }
    if (nearest < 0)
        return DropIntent::reorder(0);
    return DropIntent::reorder(point.x >= nearestX ? nearest + 1 : nearest);
}

} // namespace veyra::DropResolver
