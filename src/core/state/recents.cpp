/*
 * Keeps its lists on disk only, with no copy in memory. Apart from `clear`, a change reads the
 * whole list through JsonLists, alters that local copy and writes it back whole, so calls must not
 * overlap or one change would be lost. The band is worked out from pins and recents, filtered by
 * the known paths, and writes nothing.
 */
#include "core/state/recents.h"

#include "core/state/data_folder.h"

#include <algorithm>
#include <limits>

namespace veyra::Recents {
namespace {

std::filesystem::path recentsFile()
{
    return supportRoot() / "recents.json";
}
std::filesystem::path pinnedFile()
{
    return supportRoot() / "pinned.json";
}
std::filesystem::path countsFile()
{
    return supportRoot() / "launch-counts.json";
}

// Erasing first keeps the path from appearing twice: moving c in a, b, c gives c, a, b. When a new
// path makes the list too long, the entries at the end drop off. `path` must not refer into
// `list`, since the erase moves elements while it compares.
void moveToFront(std::vector<std::string>& list, const std::string& path, std::size_t cap)
{
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > cap)
        list.resize(cap);
}

} // namespace

std::filesystem::path supportRoot()
{
    return dataFolder();
}

std::vector<std::string> load()
{
    return JsonLists::readPaths(recentsFile(), recentsCap);
}
std::vector<std::string> loadPinned()
{
    return JsonLists::readPaths(pinnedFile(), pinnedCap);
}
JsonLists::Counts launchCounts()
{
    return JsonLists::readCounts(countsFile(), countsCap);
}

bool isPinned(const std::string& path)
{
    auto pins = loadPinned();
    return std::find(pins.begin(), pins.end(), path) != pins.end();
}

std::vector<std::string> display(const std::unordered_set<std::string>& known, long limit,
    const std::optional<std::vector<std::string>>& pinnedOverride)
{
    if (limit <= 0)
        return {};
    return display(load(), pinnedOverride ? *pinnedOverride : loadPinned(), known, limit);
}

std::vector<std::string> display(const std::vector<std::string>& recents,
    const std::vector<std::string>& pins, const std::unordered_set<std::string>& known, long limit)
{
    if (limit <= 0)
        return {};
    const auto cap = static_cast<std::size_t>(limit);
    std::vector<std::string> pinned;
    for (const auto& path : pins)
        if (known.count(path))
            pinned.push_back(path);

    // Pins alone may fill the band: five known pins and a limit of 3 give the first three pins and
    // no recents.
    std::vector<std::string> result(pinned.begin(), pinned.begin() + std::min(pinned.size(), cap));
    if (result.size() < cap) {
        for (const auto& path : recents) {
            if (result.size() >= cap)
                break;
            if (known.count(path) && std::find(pinned.begin(), pinned.end(), path) == pinned.end()
                && std::find(result.begin(), result.end(), path) == result.end())
                result.push_back(path);
        }
    }
    return result;
}

void remember(const std::string& path)
{
    auto recents = load();
    moveToFront(recents, path, recentsCap);
    JsonLists::writePaths(recentsFile(), recents);

    auto counts = launchCounts();
    // A full table still counts the paths it holds; a new one stops here, with the recents already
    // written.
    if (counts.size() >= countsCap && !counts.count(path))
        return;
    auto& count = counts[path];
    if (count < std::numeric_limits<std::int64_t>::max())
        ++count;
    JsonLists::writeCounts(countsFile(), counts);
}

void pin(const std::string& path)
{
    auto pins = loadPinned();
    moveToFront(pins, path, pinnedCap);
    JsonLists::writePaths(pinnedFile(), pins);
}

void unpin(const std::string& path)
{
    auto pins = loadPinned();
    std::erase(pins, path);
    JsonLists::writePaths(pinnedFile(), pins);
}

void reorderPinned(const std::string& path, long to)
{
    auto pins = loadPinned();
    auto found = std::find(pins.begin(), pins.end(), path);
    if (found == pins.end())
        return;
    pins.erase(found);
    // Clamped after the erase, as the end is then one place earlier: moving a to 2 in a, b, c
    // leaves b, c and gives b, c, a.
    const long index = std::clamp<long>(to, 0, static_cast<long>(pins.size()));
    pins.insert(pins.begin() + index, path);
    JsonLists::writePaths(pinnedFile(), pins);
}

void clear()
{
    JsonLists::writePaths(recentsFile(), {});
    JsonLists::writeCounts(countsFile(), {});
}

} // namespace veyra::Recents
