#pragma once
// Everything the app index asks of the outside world, behind one port: where to look, how to list a
// folder, what a bundle declares, and which desktop applications the desktop would show. The real one
// lives in platform/discovery; tests build their own.

#include "core/discovery/directory_lister.h"
#include "core/search/search_names.h"

#include <optional>
#include <string>
#include <vector>

namespace veyra {

struct DiscoveryRoots {
    // Folders walked, in order of precedence.
    std::vector<std::string> walked;
    // Single locations appended after the walk, in order, when something is there.
    std::vector<std::string> appended;

    // "/Applications", "<home>/Applications", "/System/Applications", then the Finder. An empty home
    // leaves its folder out.
    static DiscoveryRoots standard(const std::string& home);
};

// What a bundle declares about itself; both absent for an item that is not a readable bundle.
struct BundleFacts {
    std::optional<std::string> identifier;
    // The name it declares for the user's language, if any.
    std::optional<std::string> localizedName;
};

// A desktop application as the desktop lists it.
struct DesktopApp {
    std::string path; // the desktop file's absolute path
    std::string name; // its Name for the user's language
    std::string identifier; // its desktop-file ID ("org.example.Editor.desktop")
    std::string icon {}; // its Icon value as written: a theme name or an absolute path; may be empty
    // Its untranslated Name, GenericName and Keywords (localized and not) and its executable's name.
    SearchRank::OtherNameList otherNames = {};
};

// Implementations are safe to call from any thread at once, and hold no state that changes results
// (caches only).
class AppSources {
public:
    virtual ~AppSources() = default;

    virtual const DirectoryLister& lister() const = 0;
    virtual DiscoveryRoots roots() const = 0;
    virtual BundleFacts bundleFacts(const std::string& path) const = 0;
    // The facts of several bundles, in the order given. By default one bundleFacts call each; a source
    // may read them side by side.
    virtual std::vector<BundleFacts> bundleFactsForAll(const std::vector<std::string>& paths) const;
    // Empty when desktop entries are left out.
    virtual std::vector<DesktopApp> desktopApps() const = 0;
    // Where the running program's own bundle is: the ".app" folder that holds its executable, else
    // the executable's folder. Standardized.
    virtual std::string ownBundlePath() const = 0;
};

} // namespace veyra
