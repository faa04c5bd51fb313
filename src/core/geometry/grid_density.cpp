#include "core/geometry/grid_density.h"

#include <algorithm>

namespace veyra {

namespace {

// Page areas in square points where automatic density steps up.
constexpr double standardFromArea = 1'600'000;
constexpr double spaciousFromArea = 2'800'000;

} // namespace

GridDensity resolvedDensity(Size page, GridDensity preference)
{
    if (preference != GridDensity::automatic)
        return preference;
    // std::max keeps its first argument on NaN, so a NaN side also counts as one point.
    const double area = std::max(1.0, page.width) * std::max(1.0, page.height);
    if (area < standardFromArea)
        return GridDensity::compact;
    if (area < spaciousFromArea)
        return GridDensity::standard;
    return GridDensity::spacious;
}

} // namespace veyra
