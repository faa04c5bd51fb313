#include "platform/update/bundle_swap.h"

#include "core/util/uuid.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace veyra::BundleSwap {

namespace fs = std::filesystem;

namespace {
constexpr const char* refused = "refused";

void removeQuietly(const std::string& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
}
} // namespace

std::string stagingPathFor(const std::string& installed, const std::string& unique)
{
    const fs::path at(installed);
    // Hidden, so the app index never lists the half-copied bundle.
    return (at.parent_path() / ("." + at.filename().string() + ".update-" + unique)).string();
}

Outcome replace(const std::string& installed, const std::string& newBundle, const StepCheck& check)
{
    const auto allowed = [&](Step step) { return !check || check(step); };
    Outcome outcome;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(installed, ec))) {
        outcome.error = "not an installed bundle: " + installed;
        return outcome;
    }
    const std::string staging = stagingPathFor(installed, Uuid::make());

    fs::copy(newBundle, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec || !allowed(Step::copy)) {
        outcome.error = ec ? ec.message() : refused;
        removeQuietly(staging);
        return outcome;
    }

    if (!allowed(Step::exchange)) {
        outcome.error = refused;
        removeQuietly(staging);
        return outcome;
    }
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) != 0) {
        outcome.error = std::strerror(errno);
        removeQuietly(staging);
        return outcome;
    }
    outcome.replaced = true;

    // From here on the new version is in place; an old copy that stays behind is only untidy.
    if (allowed(Step::removeOld))
        fs::remove_all(staging, ec);
    if (fs::exists(fs::symlink_status(staging, ec)))
        outcome.leftover = staging;
    return outcome;
}

} // namespace veyra::BundleSwap
