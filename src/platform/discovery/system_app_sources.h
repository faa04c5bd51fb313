#pragma once
// The app index's sources on this desktop: the application folders through POSIX listings, bundle
// property lists through libplist (cached), desktop entries through GIO. Any thread once built; build
// it on the main thread, where settings may be read.

#include "core/discovery/app_sources.h"
#include "core/discovery/index_cache.h"
#include "platform/discovery/bundle_facts_reader.h"
#include "platform/discovery/posix_directory_lister.h"

#include <atomic>
#include <mutex>

namespace veyra {

class SystemAppSources final : public AppSources {
public:
    // `includeDesktopEntries` false leaves desktop applications out.
    SystemAppSources(DiscoveryRoots roots, bool includeDesktopEntries);

    // The setting as the owner read it (on the main thread); scans started from then on follow it.
    void setIncludeDesktopEntries(bool include) { includeDesktop = include; }
    bool includesDesktopEntries() const { return includeDesktop; }

    // The standard roots for the current user's home folder.
    static DiscoveryRoots systemRoots();
    // HOME, else the password database's entry; empty when neither knows.
    static std::string homeFolder();
    // The running executable (/proc/self/exe); empty when it cannot be read.
    static std::string executablePath();

    const DirectoryLister& lister() const override { return posixLister; }
    DiscoveryRoots roots() const override { return discoveryRoots; }
    BundleFacts bundleFacts(const std::string& path) const override { return bundles.read(path); }
    // Reads on a few threads at once when there are many: parsing dominates a first scan.
    std::vector<BundleFacts> bundleFactsForAll(const std::vector<std::string>& paths) const override;
    std::vector<DesktopApp> desktopApps() const override;
    std::string ownBundlePath() const override;

    const BundleFactsReader& bundleReader() const { return bundles; }

    // What the desktop files said at the last scan (or in a saved index), so the next scan reads
    // only the files that changed.
    void seedDesktopEntries(std::vector<CachedDesktopEntry> entries);
    std::vector<CachedDesktopEntry> desktopEntries() const;
    // DesktopEntries::context of the folders scanned now.
    static std::string desktopContext();

private:
    DiscoveryRoots discoveryRoots;
    std::atomic<bool> includeDesktop;
    PosixDirectoryLister posixLister;
    BundleFactsReader bundles;
    mutable std::mutex entriesLock;
    mutable std::vector<CachedDesktopEntry> lastEntries;
};

} // namespace veyra
