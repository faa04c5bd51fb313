#pragma once
// Recently launched and pinned applications and launch counts: "recents.json", "pinned.json" and
// "launch-counts.json" in the data folder. Stateless: each call reads the files it needs and each change
// rewrites one whole file, so the next call sees it at once. Main thread.

#include "core/state/json_lists.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace veyra::Recents {

// The most entries each file keeps; a longer file is read up to them (JsonLists).
inline constexpr std::size_t recentsCap = 24;
inline constexpr std::size_t pinnedCap = 16;
inline constexpr std::size_t countsCap = JsonLists::appsCap;

std::filesystem::path supportRoot();

std::vector<std::string> load();
std::vector<std::string> loadPinned();
JsonLists::Counts launchCounts();
bool isPinned(const std::string& path);

// The band's paths: known pins first in pin order (`pinnedOverride` stands in for the pins while one
// is dragged), then known recents that are not pinned, at most `limit` in all. Reads nothing for a
// limit of 0 or less.
std::vector<std::string> display(const std::unordered_set<std::string>& known, long limit,
    const std::optional<std::vector<std::string>>& pinnedOverride = std::nullopt);
// The same over lists already read, touching no file.
std::vector<std::string> display(const std::vector<std::string>& recents,
    const std::vector<std::string>& pinned, const std::unordered_set<std::string>& known, long limit);

// One launch: the path moves to the front of the recents and its count grows by one (it stays at the
// largest 64-bit value once there; a path without a count gets none once countsCap paths have one).
void remember(const std::string& path);
void pin(const std::string& path);
void unpin(const std::string& path);
// Moves a pinned path to `to` (clamped, counted without it); nothing is written when it is not pinned.
void reorderPinned(const std::string& path, long to);
// Empties the recents and the counts; pins stay.
void clear();

} // namespace veyra::Recents
