/*
 * Lets discovery code run against folders, bundle facts and desktop entries held in maps. A test
 * fills `tree`, `facts` and `desktop` first, then hands FakeSources over as an AppSources, whose
 * const methods look things up in those maps. The counters are mutable atomics so that const
 * lookups can count calls, even from several threads; the maps have no lock and must not change
 * during a lookup.
 */
#pragma once
// An in-memory file tree and bundle table standing in for the file system.

#include "core/discovery/app_sources.h"

#include <atomic>
#include <map>

namespace veyra::test {

class FakeLister final : public DirectoryLister {
public:
    // Adds `path` and every folder above it (as directories, in the order first seen).
    void add(const std::string& path, EntryKind kind = EntryKind::directory, bool reportKind = true)
    {
        // For "/a/b.app" the parent is "/a", which is added first; its own parent is "/", where
        // the recursion ends. A path therefore has to start with a slash.
        const auto slash = path.rfind('/');
        const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
        if (parent != "/" && !kinds.count(parent))
            add(parent);
        // The first call for a path fixes its kind; a repeat changes nothing and adds no second
        // listing entry.
        if (kinds.count(path))
            return;
        kinds[path] = kind;
        // With reportKind false the listing says unknown while kindAt() still gives the real kind,
        // so the code under test has to ask for it.
        folders[parent].push_back({ path.substr(slash + 1), reportKind ? kind : EntryKind::unknown });
    }
    void makeUnlistable(const std::string& folder) { unlistable.push_back(folder); }

    bool list(const std::string& folder, std::vector<DirectoryEntry>& entries) const override
    {
        ++listCalls;
        for (const auto& u : unlistable)
            if (u == folder)
                return false;
        auto k = kinds.find(folder);
        if (k == kinds.end() || k->second != EntryKind::directory)
            return false;
        // A folder without children has no record here: the call succeeds and leaves `entries` as
        // it was.
        auto it = folders.find(folder);
        if (it != folders.end())
            entries = it->second;
        return true;
    }
    EntryKind kindAt(const std::string& path) const override
    {
        ++kindCalls;
        auto it = kinds.find(path);
        return it == kinds.end() ? EntryKind::missing : it->second;
    }

    mutable std::atomic<int> listCalls { 0 };
    mutable std::atomic<int> kindCalls { 0 };

private:
    std::map<std::string, EntryKind> kinds;
    std::map<std::string, std::vector<DirectoryEntry>> folders;
    std::vector<std::string> unlistable;
};

class FakeSources final : public AppSources {
public:
    FakeSources() { discoveryRoots = DiscoveryRoots::standard("/home/u"); }

    // A bundle folder at `path` declaring `identifier` (and a localized name, if given).
    void bundle(const std::string& path, std::optional<std::string> identifier = std::nullopt,
        std::optional<std::string> localizedName = std::nullopt)
    {
        tree.add(path);
        facts[path] = { std::move(identifier), std::move(localizedName) };
    }

    const DirectoryLister& lister() const override { return tree; }
    DiscoveryRoots roots() const override { return discoveryRoots; }
    BundleFacts bundleFacts(const std::string& path) const override
    {
        ++factCalls;
        auto it = facts.find(path);
        return it == facts.end() ? BundleFacts {} : it->second;
    }
    std::vector<DesktopApp> desktopApps() const override { return desktop; }
    std::string ownBundlePath() const override { return own; }

    FakeLister tree;
    DiscoveryRoots discoveryRoots;
    std::map<std::string, BundleFacts> facts;
    std::vector<DesktopApp> desktop;
    std::string own = "/Applications/Veyra.app";
    mutable std::atomic<int> factCalls { 0 };
};

} // namespace veyra::test
