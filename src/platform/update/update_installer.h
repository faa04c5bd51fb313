#pragma once
// The install step of an update, once the archive is downloaded: check its signature, unpack it into
// "extract" in the work folder, find the new bundle in it and swap it in for the running one. Starting
// the new copy is the updater's part. Main thread (everything here is synchronous file work).

#include "platform/update/archive_extractor.h"
#include "platform/update/bundle_swap.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

// An install failure: the domain "AppUpdater", a code and the text shown after "安装更新失败：".
struct UpdateError {
    static constexpr const char* domain = "AppUpdater";
    static constexpr int unpackFailed = 2; // "解压失败"
    static constexpr int bundleMissing = 3; // "压缩包里没有找到 Veyra.app"
    static constexpr int notAuthentic = 4; // a missing or wrong signature
    static constexpr int otherFailure = 1; // a folder that could not be made, a swap that failed

    int code = otherFailure;
    std::string description;
};

class UpdateInstaller {
public:
    static constexpr const char* bundleName = "Veyra.app";

    struct Options {
        std::string installedBundle; // the running bundle's own path: the one that is replaced
        std::vector<std::string> publicKeys; // trusted Ed25519 keys, base64
        ArchiveLimits limits;
        // Set before the running bundle is touched, cleared again when the swap fails.
        std::function<void(bool)> setReplacingSelf;
        BundleSwap::StepCheck swapCheck; // tests only
    };

    explicit UpdateInstaller(Options options);

    // Installs `zip` (in `workDir`) signed by `signature`. Absent on success: the new version is in
    // place of the old one. On failure the old bundle is untouched.
    std::optional<UpdateError> install(const std::string& zip, const std::string& workDir,
        const std::optional<std::string>& signature) const;

    // The new bundle in an unpacked tree: "Veyra.app" right inside `dir` when it is a folder, else the
    // first folder named exactly "Veyra.app" met walking the tree depth first in name order, skipping
    // hidden entries and never following links; absent when there is none.
    static std::optional<std::string> findAppBundle(const std::string& dir);

    const Options& options() const { return opts; }

private:
    Options opts;
};

} // namespace veyra
