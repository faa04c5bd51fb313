#pragma once
// The list of installed applications the launcher shows, in name order, and the name of any app path.
//
// `collect` is a pure function of what its sources report: it keeps no state and may run on any thread.
// An AppIndex object is read and replaced on the main thread only; it has no lock.

#include "core/discovery/app_sources.h"
#include "core/discovery/indexed_app.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace veyra {

// One scan of the installed applications, as a rescan hands it on: the apps in index order, and
// whether it left desktop entries out on purpose (the setting), which makes their absence the user's
// wish rather than a scan that could not see them.
struct AppScan {
    AppScan(std::vector<IndexedApp> found = {}, bool leftOut = false)
        : apps(std::move(found))
        , desktopEntriesLeftOut(leftOut)
    {
    }

    std::vector<IndexedApp> apps;
    bool desktopEntriesLeftOut = false;
};

class AppIndex {
public:
    // An empty index that will ask `sources` for scans and for names of paths it does not hold.
    explicit AppIndex(std::shared_ptr<const AppSources> sources);

    // Walks the roots, appends the extra locations and the desktop apps, drops `excluding`, repeated
    // paths and repeated identifiers (the first one wins; an absent identifier never repeats), names
    // each entry and sorts by name in the environment's collation.
    static std::vector<IndexedApp> collect(const std::string& excluding, const AppSources& sources);

    // replace(collect(own bundle path)).
    void scan();
    // Takes the list as it is (no sorting, no de-duplication); its paths must be distinct.
    void replace(std::vector<IndexedApp> apps);

    const std::vector<IndexedApp>& apps() const { return entries; }
    std::vector<std::string> sortedPaths() const;
    // The indexed name, without touching the file system; for any other path, the name its bundle
    // declares or its last path component, without ".app". Never empty for a non-empty path.
    std::string name(const std::string& path) const;

    // The name rule of the index: the declared name when there is one, else the file name, without a
    // trailing ".app".
    static std::string displayName(const std::string& path, const BundleFacts& facts);

private:
    std::shared_ptr<const AppSources> sources;
    std::vector<IndexedApp> entries;
    std::unordered_map<std::string, std::size_t> byPath;
};

} // namespace veyra
