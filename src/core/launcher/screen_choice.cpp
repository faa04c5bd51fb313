/*
 * Hashes a screen's identity strings into the number it is remembered by, and turns a placement
 * setting into an index among such numbers.
 */
#include "core/launcher/screen_choice.h"

#include <algorithm>

namespace veyra {

namespace {
constexpr std::uint32_t fnvOffset = 2166136261u;
constexpr std::uint32_t fnvPrime = 16777619u;

void mix(std::uint32_t& hash, const std::string& text)
{
    // Unsigned, so that bytes above 127 are not sign-extended and hash alike whether or not plain
    // char is signed. Any change to these steps changes the numbers already remembered.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= fnvPrime;
    }
    // A separator keeps ("ab", "c") apart from ("a", "bc").
    hash ^= 0x1f;
    hash *= fnvPrime;
}
} // namespace

std::uint32_t ScreenChoice::screenNumber(const ScreenIdentity& screen)
{
    std::uint32_t hash = fnvOffset;
    mix(hash, screen.name);
    mix(hash, screen.manufacturer);
    mix(hash, screen.model);
    mix(hash, screen.serialNumber);
    return hash == 0 ? 1 : hash;
}

std::optional<std::size_t> ScreenChoice::choose(Preferences::ScreenPlacement placement,
    const std::vector<std::uint32_t>& numbers, std::optional<std::size_t> underMouse, std::size_t primary,
    std::uint32_t lastNumber)
{
    if (numbers.empty())
        return std::nullopt;
    // An out-of-range primary becomes index 0, valid since the list is not empty here.
    const std::size_t fallback = primary < numbers.size() ? primary : 0;
    switch (placement) {
    case Preferences::ScreenPlacement::mouse:
        if (underMouse && *underMouse < numbers.size())
            return *underMouse;
        return fallback;
    case Preferences::ScreenPlacement::main:
        return fallback;
    case Preferences::ScreenPlacement::last:
        if (lastNumber != 0) {
            // If two screens share a number, the first in the list is taken.
            auto it = std::find(numbers.begin(), numbers.end(), lastNumber);
            if (it != numbers.end())
                return static_cast<std::size_t>(it - numbers.begin());
        }
        return fallback;
    }
    return fallback;
}

} // namespace veyra
