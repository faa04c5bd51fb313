/*
 * Deletes what interrupted updates left, in up to two folders. `removeStale` works out one cutoff
 * and gives `sweep` a name test for each folder; `sweep` gathers the matching names and asks
 * `isOursAndStale` about each before deleting it. Errors are not reported: the entry concerned is
 * passed over, and the answer lists only paths whose removal succeeded.
 */
#include "platform/update/update_leftovers.h"

#include "core/util/uuid.h"
#include "platform/update/bundle_swap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace veyra::UpdateLeftovers {

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

constexpr std::string_view workPrefix = "veyra-update-";

// Fractions of a second are dropped, so a change can look up to a second older than it is.
Clock::time_point modified(const struct stat& info)
{
    return Clock::time_point(std::chrono::seconds(info.st_mtim.tv_sec));
}

// A real folder of ours whose newest change (of the folder or of an entry right inside it) is older
// than `cutoff`.
bool isOursAndStale(const fs::path& path, Clock::time_point cutoff)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // With `now` at 12:00 and a minimum age of 30 minutes the cutoff is 11:30: a change at 11:31
    // keeps the folder, one at 11:30 sharp does not.
    if (modified(info) > cutoff)
        return false;
    std::error_code ec;
    // Writing into an existing file leaves the folder's own time unchanged, so the entries' times
    // are needed to notice a file that is still growing.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat entry { };
        if (::lstat(it->path().c_str(), &entry) == 0 && modified(entry) > cutoff)
            return false;
    }
    // A folder that could not be listed to the end is kept, as a recent entry may have gone
    // unseen.
    return !ec;
}

void sweep(const fs::path& folder, Clock::time_point cutoff, const auto& isOurName,
    std::vector<std::string>& removed)
{
    std::error_code ec;
    // Gathered before anything is deleted, because removing entries during a listing leaves open
    // what the iterator still returns.
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isOurName(it->path().filename().string()))
            candidates.push_back(it->path());
    }
    for (const auto& path : candidates) {
        if (!isOursAndStale(path, cutoff))
            continue;
        std::error_code removeError;
        fs::remove_all(path, removeError);
        if (!removeError)
            removed.push_back(path.string());
    }
}
} // namespace

std::vector<std::string> removeStale(const std::string& temporaryFolder, const std::string& bundle,
    Clock::time_point now, std::chrono::seconds minimumAge)
{
    const auto cutoff = now - minimumAge;
    std::vector<std::string> removed;
    if (!temporaryFolder.empty()) {
        sweep(
            temporaryFolder, cutoff,
            [](const std::string& name) {
                // The length test demands something after the 13 characters of the prefix, so the
                // bare prefix never matches.
                return name.size() > workPrefix.size() && name.compare(0, workPrefix.size(), workPrefix) == 0
                    && Uuid::isUuid(std::string_view(name).substr(workPrefix.size()));
            },
            removed);
    }
    if (!bundle.empty()) {
        const fs::path at(bundle);
        const std::string bundleName = at.filename().string();
        sweep(
            at.parent_path(), cutoff,
            [&bundleName](const std::string& name) { return BundleSwap::isStagingName(name, bundleName); },
            removed);
    }
    return removed;
}

} // namespace veyra::UpdateLeftovers
