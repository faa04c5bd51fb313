/*
 * Builds the ordered list of folders to watch from the bundle roots and three environment values.
 * dataFolders() settles the data folders, and make() hangs the applications and icon folders off
 * them. Both drop relative paths and repeats, comparing standardized paths, so the earliest
 * mention of a folder decides its place.
 */
#include "core/discovery/watch_plan.h"

#include "core/discovery/app_paths.h"

#include <algorithm>
#include <unordered_set>

namespace veyra::WatchPlan {

namespace {
constexpr const char* defaultDataDirs = "/usr/local/share:/usr/share";
constexpr const char* pixmapFolder = "/usr/share/pixmaps";

// Relative folders would be watched relative to wherever Veyra was started; the desktop ignores them.
bool isAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::vector<std::string> splitColons(const std::string& text)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // The <= lets an empty text or a trailing colon run one more round, which adds nothing. For
    // "/a::/b" the parts span 0 to 2 and 4 to 6; the empty one at 3 is skipped.
    while (start <= text.size()) {
        const auto end = std::min(text.find(':', start), text.size());
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}
} // namespace

std::vector<std::string> dataFolders(const Environment& env)
{
    std::vector<std::string> candidates;
    // A relative data home counts as unset and falls back to the home folder; with neither
    // absolute, the list starts with the data dirs.
    if (isAbsolute(env.dataHome))
        candidates.push_back(env.dataHome);
    else if (isAbsolute(env.home))
        candidates.push_back(env.home + "/.local/share");
    for (auto& dir : splitColons(env.dataDirs.empty() ? std::string(defaultDataDirs) : env.dataDirs))
        candidates.push_back(std::move(dir));

    std::vector<std::string> folders;
    std::unordered_set<std::string> seen;
    for (const auto& candidate : candidates) {
        if (!isAbsolute(candidate))
            continue;
        auto path = AppPaths::standardized(candidate);
        if (seen.insert(path).second)
            folders.push_back(std::move(path));
    }
    return folders;
}

std::vector<WatchRoot> make(const std::vector<std::string>& bundleRoots, const Environment& env)
{
    std::vector<WatchRoot> roots;
    std::unordered_set<std::string> seen;
    // The first add of a folder also fixes its levels and kind; a later one with other values is
    // dropped.
    auto add = [&](const std::string& path, int levels, WatchRoot::Kind kind) {
        if (!isAbsolute(path))
            return;
        auto clean = AppPaths::standardized(path);
        if (seen.insert(clean).second)
            roots.push_back({ std::move(clean), levels, kind });
    };
    for (const auto& root : bundleRoots)
        add(root, bundleLevels, WatchRoot::Kind::bundles);
    const auto data = dataFolders(env);
    for (const auto& folder : data)
        add(folder + "/applications", desktopEntryLevels, WatchRoot::Kind::desktopEntries);
    if (isAbsolute(env.home))
        add(env.home + "/.icons", iconThemeLevels, WatchRoot::Kind::icons);
    for (const auto& folder : data)
        add(folder + "/icons", iconThemeLevels, WatchRoot::Kind::icons);
    add(pixmapFolder, 1, WatchRoot::Kind::icons);
    return roots;
}

} // namespace veyra::WatchPlan
