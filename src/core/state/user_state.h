#pragma once
// The user's state as plain values: everything the launcher keeps of the user in memory, the parts it
// is saved and reported in, and a save that did not land. Read and written through a StateStore; any
// thread.

#include "core/catalog/node.h"
#include "core/grid/grid_settings.h"
#include "core/launcher/launcher_settings.h"
#include "core/state/aliases.h"
#include "core/state/json_lists.h"

#include <filesystem>
#include <string>
#include <vector>

namespace veyra {

// One piece of the user's state, as a bit, so a set of them is one `StateParts` value.
enum class StatePart : unsigned {
    layout = 1u << 0, // "layout.json"
    hidden = 1u << 1, // "hidden.json"
    recents = 1u << 2, // "recents.json"
    pinned = 1u << 3, // "pinned.json"
    counts = 1u << 4, // "launch-counts.json"
    settings = 1u << 5, // the grid's and the launcher's keys of the settings file
    aliases = 1u << 6, // "aliases.json"
};
using StateParts = unsigned;
inline constexpr unsigned statePartCount = 7;
inline constexpr StateParts allStateParts = (1u << statePartCount) - 1;

constexpr StateParts operator|(StatePart a, StatePart b)
{
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
constexpr StateParts operator|(StateParts a, StatePart b)
{
    return a | static_cast<unsigned>(b);
}
constexpr bool has(StateParts parts, StatePart part)
{
    return (parts & static_cast<unsigned>(part)) != 0;
}

// Everything of the user's, in memory. A file that is missing or cannot be read gives its empty value
// (the settings their registered defaults).
struct UserState {
    Layout layout;
    std::vector<std::string> hidden; // most recently hidden first
    std::vector<std::string> recents; // most recent first
    std::vector<std::string> pinned; // band order
    JsonLists::Counts counts;
    GridSettings settings;
    LauncherSettings launcher; // saved and reported with `settings`
    Aliases::Map aliases; // the words the user added to find apps by, by path

    bool operator==(const UserState&) const = default;
};

// A save that did not land: the file it was for and why, as an errno value.
struct SaveProblem {
    std::filesystem::path file;
    int error = 0;
    bool operator==(const SaveProblem&) const = default;
};

} // namespace veyra
