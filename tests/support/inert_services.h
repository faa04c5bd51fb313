#pragma once
// Services that do nothing, for launchers whose apps come from elsewhere (a fixed scan, a test's
// index): sources that find no app, and an opener that opens nothing and says it did.

#include "core/discovery/app_sources.h"
#include "platform/workspace/app_opener.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace veyra::testing {

class NoSources : public AppSources {
public:
    const DirectoryLister& lister() const override { std::abort(); }
    DiscoveryRoots roots() const override { return {}; }
    BundleFacts bundleFacts(const std::string&) const override { return {}; }
    std::vector<DesktopApp> desktopApps() const override { return {}; }
    std::string ownBundlePath() const override { return {}; }
};

class NoOpener : public AppOpener {
public:
    bool open(const std::string&) override { return true; }
    void reveal(const std::string&) override { }
};

} // namespace veyra::testing
