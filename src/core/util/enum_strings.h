#pragma once
// Stored strings and menu titles of the settings enumerations. Each enumeration specializes
// EnumTraits with its cases in declaration order; the helpers below read that table.

#include <array>
#include <optional>
#include <string_view>

namespace veyra {

template <class E> struct EnumCase {
    E value;
    std::string_view raw;
    std::string_view title;
};

template <class E>
struct EnumTraits; // specialized next to each enumeration: static constexpr std::array cases

template <class E> constexpr auto allCases()
{
    constexpr auto& cases = EnumTraits<E>::cases;
    std::array<E, cases.size()> values {};
    for (std::size_t i = 0; i < cases.size(); ++i)
        values[i] = cases[i].value;
    return values;
}

template <class E> constexpr std::string_view rawValue(E value)
{
    for (const auto& c : EnumTraits<E>::cases)
        if (c.value == value)
            return c.raw;
    return {};
}

template <class E> constexpr std::string_view title(E value)
{
    for (const auto& c : EnumTraits<E>::cases)
        if (c.value == value)
            return c.title;
    return {};
}

// Exact match, no case folding or trimming; absent for text that names no case.
template <class E> constexpr std::optional<E> fromRaw(std::string_view raw)
{
    for (const auto& c : EnumTraits<E>::cases)
        if (c.raw == raw)
            return c.value;
    return std::nullopt;
}

} // namespace veyra
