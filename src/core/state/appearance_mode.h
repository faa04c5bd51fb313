#pragma once

#include "core/util/enum_strings.h"

namespace veyra {

// Light, dark, or whatever the desktop uses, for the launcher window only.
enum class AppearanceMode { system, dark, light };

template <> struct EnumTraits<AppearanceMode> {
    static constexpr std::array<EnumCase<AppearanceMode>, 3> cases { {
        { AppearanceMode::system, "system", "跟随系统" },
        { AppearanceMode::dark, "dark", "深色" },
        { AppearanceMode::light, "light", "浅色" },
    } };
};

} // namespace veyra
