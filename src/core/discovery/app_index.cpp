#include "core/discovery/app_index.h"

#include "core/discovery/app_collation.h"
#include "core/discovery/app_paths.h"
#include "core/discovery/app_walk.h"
#include "core/update/install_location.h"
#include "core/util/text.h"

#include <algorithm>
#include <unordered_set>

namespace veyra {

namespace {
constexpr const char* finderPath = "/System/Library/CoreServices/Finder.app";
}

AppIndex::AppIndex(std::shared_ptr<const AppSources> sources)
    : sources(std::move(sources))
{
}

std::string AppIndex::displayName(const std::string& path, const BundleFacts& facts)
{
    if (facts.localizedName && !trimWhitespace(*facts.localizedName).empty())
        return AppPaths::withoutAppSuffix(*facts.localizedName);
    return AppPaths::withoutAppSuffix(AppPaths::lastComponent(path));
}

std::vector<IndexedApp> AppIndex::collect(const std::string& excluding, const AppSources& sources)
{
    const DiscoveryRoots roots = sources.roots();
    const DirectoryLister& lister = sources.lister();
    std::vector<std::string> found;
    AppWalk::walk(roots.walked, lister, found);
    // Outside the roots, only what exists joins: on this desktop the Finder is usually not there.
    for (const auto& location : roots.appended)
        if (lister.kindAt(location) != EntryKind::missing)
            found.push_back(location);

    // A path seen twice is the same bundle with the same identifier, so repeats can go before the
    // facts are read; that lets the sources read all the facts in one batch.
    std::unordered_set<std::string> seenPaths;
    std::vector<std::string> locations;
    std::vector<std::string> paths;
    for (const auto& location : found) {
        std::string path = AppPaths::standardized(location);
        if (path == excluding || !seenPaths.insert(path).second)
            continue;
        locations.push_back(location);
        paths.push_back(std::move(path));
    }
    std::vector<BundleFacts> facts = sources.bundleFactsForAll(locations);
    facts.resize(locations.size());

    std::unordered_set<std::string> seenIdentifiers;
    std::vector<IndexedApp> result;
    result.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto& identifier = facts[i].identifier;
        if (identifier && !seenIdentifiers.insert(*identifier).second)
            continue;
        std::string name = displayName(paths[i], facts[i]);
        // A bundle that shows a localized name is also found by its file name.
        std::string stem = AppPaths::withoutAppSuffix(AppPaths::lastComponent(paths[i]));
        auto& app = result.emplace_back(std::move(paths[i]), std::move(name), std::move(identifier));
        if (!stem.empty() && stem != app.name)
            app.otherNames.push_back({ SearchRank::NameKind::otherName, std::move(stem) });
    }

    // Desktop applications follow the bundles and share their de-duplication, so a bundle and a
    // desktop entry with the same identifier show once.
    for (auto& app : sources.desktopApps()) {
        std::string path = AppPaths::standardized(app.path);
        if (path.empty() || path == excluding || seenPaths.count(path))
            continue;
        // Veyra's own entry (the one a bundle writes for itself, or the package's) is Veyra, which
        // leaves itself out of its grid as it does its bundle.
        if (app.identifier == InstallLocation::desktopFileId)
            continue;
        if (!app.identifier.empty() && !seenIdentifiers.insert(app.identifier).second)
            continue;
        seenPaths.insert(path);
        std::string name = app.name.empty() ? AppPaths::lastComponent(path) : std::move(app.name);
        std::optional<std::string> identifier;
        if (!app.identifier.empty())
            identifier = std::move(app.identifier);
        auto& indexed = result.emplace_back(std::move(path), std::move(name), std::move(identifier));
        // The entry's list is shared as it is unless it repeats the shown name.
        const auto& others = app.otherNames;
        if (std::none_of(
                others.begin(), others.end(), [&](const auto& o) { return o.text == indexed.name; })) {
            indexed.otherNames = others;
        } else {
            std::vector<SearchRank::OtherName> kept;
            for (const auto& other : others)
                if (other.text != indexed.name)
                    kept.push_back(other);
            indexed.otherNames = std::move(kept);
        }
    }

    AppCollation::sortByName(result, AppCollation::environmentLocale());
    return result;
}

void AppIndex::scan()
{
    replace(collect(sources->ownBundlePath(), *sources));
}

void AppIndex::replace(std::vector<IndexedApp> apps)
{
    entries = std::move(apps);
    byPath.clear();
    byPath.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        byPath.insert_or_assign(entries[i].path, i);
}

std::vector<std::string> AppIndex::sortedPaths() const
{
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (const auto& app : entries)
        paths.push_back(app.path);
    return paths;
}

std::string AppIndex::name(const std::string& path) const
{
    if (auto it = byPath.find(path); it != byPath.end())
        return entries[it->second].name;
    // Only a bundle has facts to read; anything else (a desktop entry the index no longer has, in a
    // saved layout of a hundred thousand) is named from its path without touching the disk.
    if (!sources || !AppPaths::hasAppExtension(AppPaths::lastComponent(path)))
        return displayName(path, {});
    return displayName(path, sources->bundleFacts(path));
}

} // namespace veyra
