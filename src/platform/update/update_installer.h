#pragma once
// The install step of an update, once the archive is downloaded: check its signature, unpack it into
// "extract" in the work folder, find the new bundle in it, make sure it is the version announced, newer
// than the running one and able to start, and swap it in for the running one. Starting the new copy is
// the updater's part. Main thread (everything here is synchronous file work).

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
    static constexpr int wrongVersion = 5; // not the version announced, or not newer than the running one
    static constexpr int incomplete = 6; // the new bundle lacks its program, or it does not answer
    static constexpr int otherFailure = 1; // a folder that could not be made, a swap that failed

    int code = otherFailure;
    std::string description;
};

// What the manifest announced for the archive.
struct UpdateRelease {
    std::string version; // normalized
    std::optional<std::string> signature; // the release signature
    bool olderSignatureOnly = false; // only a signature of the archive's bytes: refused
};

class UpdateInstaller {
public:
    static constexpr const char* bundleName = "Veyra.app";
    // How long the new copy's "--version" may take before it counts as not answering.
    static constexpr int versionAnswerTimeoutMs = 15000;

    struct Options {
        std::string installedBundle; // the running bundle's own path: the one that is replaced
        std::string runningVersion; // what the running copy is; the new one must be newer
        std::vector<std::string> publicKeys; // trusted Ed25519 keys, base64
        ArchiveLimits limits;
        // Set before the running bundle is touched, cleared again when the swap fails.
        std::function<void(bool)> setReplacingSelf;
        BundleSwap::StepCheck swapCheck; // tests only
        int versionAnswerTimeoutMs = UpdateInstaller::versionAnswerTimeoutMs;
    };

    struct Installed {
        // The old version under its hidden name beside the new one, kept until the new copy has taken
        // over (BundleSwap::restore puts it back, BundleSwap::discard removes it); empty when it could
        // not be kept.
        std::string previous;
    };

    explicit UpdateInstaller(Options options);

    // Installs `zip` (in `workDir`) as announced by `release`. On success the new version is in place
    // of the old one, and the old one is kept beside it (see Installed). On failure the old bundle is
    // untouched.
    std::optional<UpdateError> install(const std::string& zip, const std::string& workDir,
        const UpdateRelease& release, Installed* installed = nullptr) const;

    // The new bundle in an unpacked tree: "Veyra.app" right inside `dir` when it is a folder, else the
    // first folder named exactly "Veyra.app" met walking the tree depth first in name order, skipping
    // hidden entries and never following links; absent when there is none.
    static std::optional<std::string> findAppBundle(const std::string& dir);

    // Why `bundle` cannot become the running Veyra `version`: its program is missing or not executable,
    // or its "--version" does not print "veyra <version>" within `timeoutMs`. Absent when it answers.
    static std::optional<std::string> checkAnswers(
        const std::string& bundle, const std::string& version, int timeoutMs);

    const Options& options() const { return opts; }

private:
    Options opts;
};

} // namespace veyra
