#pragma once
// What an update interrupted by a kill or a crash leaves behind: its work folder
// "<temp>/veyra-update-<UUID>" and a hidden copy ".Veyra.app.update-<UUID>" beside the bundle (half
// copied, or the old version kept while the new one starts). Nothing else ever removes them, so the
// next start does. Only what is provably an update's own goes: the exact name with a UUID as this
// program writes it, a real folder (not a link) owned by this user, and nothing in it (the folder or its
// direct entries) changed within `minimumAge`, so an update under way in another process is left
// alone. Main thread, at start-up.

#include <chrono>
#include <string>
#include <vector>

namespace veyra::UpdateLeftovers {

inline constexpr std::chrono::seconds defaultMinimumAge { 30 * 60 };

// Removes the stale work folders in `temporaryFolder` and, when `bundle` is given, the stale hidden
// copies beside it; answers what it removed. `now` is the time to measure the age against.
std::vector<std::string> removeStale(const std::string& temporaryFolder, const std::string& bundle,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now(),
    std::chrono::seconds minimumAge = defaultMinimumAge);

} // namespace veyra::UpdateLeftovers
