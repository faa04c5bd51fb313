#pragma once

#include "core/geometry/rect.h"
#include "core/util/enum_strings.h"

namespace veyra {

// The density setting of the grid; its raw strings are what the settings store holds.
enum class GridDensity { automatic, compact, standard, spacious };

template <> struct EnumTraits<GridDensity> {
    static constexpr std::array<EnumCase<GridDensity>, 4> cases { {
        { GridDensity::automatic, "automatic", "自动（按屏幕）" },
        { GridDensity::compact, "compact", "紧凑" },
        { GridDensity::standard, "standard", "标准" },
        { GridDensity::spacious, "spacious", "宽松" },
    } };
};

// The density a page of this size is laid out with: any preference but `automatic` is returned as it
// is; `automatic` picks compact, standard or spacious by the page's area (each side counted as at least
// one point). Never returns `automatic`.
GridDensity resolvedDensity(Size page, GridDensity preference);

} // namespace veyra
