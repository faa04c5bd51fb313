/*
 * Supplies the standard search places and a default batch read built on the single-bundle one.
 */
#include "core/discovery/app_sources.h"

#include "core/discovery/app_paths.h"

namespace veyra {

namespace {
constexpr const char* finderPath = "/System/Library/CoreServices/Finder.app";
}

DiscoveryRoots DiscoveryRoots::standard(const std::string& home)
{
    DiscoveryRoots roots;
    roots.walked.push_back("/Applications");
    // Order decides which copy AppIndex::collect keeps of a repeated identifier: the first. An
    // empty home would only name "/Applications" again.
    if (!home.empty())
        roots.walked.push_back(AppPaths::standardized(home + "/Applications"));
    roots.walked.push_back("/System/Applications");
    roots.appended.push_back(finderPath);
    return roots;
}

std::vector<BundleFacts> AppSources::bundleFactsForAll(const std::vector<std::string>& paths) const
{
    std::vector<BundleFacts> out;
    out.reserve(paths.size());
    for (const auto& path : paths)
        out.push_back(bundleFacts(path));
    return out;
}

} // namespace veyra
