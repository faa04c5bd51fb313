/*
 * Swaps one bundle folder for another by copying first and exchanging the names last, so a failure
 * up to the exchange costs only the copy. Nothing is remembered between calls: `replace` reports
 * the hidden path in `leftover`, and that string is what `restore` or `discard` needs later.
 * `isStagingName` recognises the names `stagingPathFor` builds, so the two must change together.
 */
#include "platform/update/bundle_swap.h"

#include "core/util/uuid.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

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

// For "/Applications/Veyra.app" and the unique part "U" this gives
// "/Applications/.Veyra.app.update-U". It must stay in the same parent folder, since a rename
// cannot cross file systems.
std::string stagingPathFor(const std::string& installed, const std::string& unique)
{
    const fs::path at(installed);
    // Hidden, so the app index never lists the half-copied bundle.
    return (at.parent_path() / ("." + at.filename().string() + ".update-" + unique)).string();
}

Outcome replace(
    const std::string& installed, const std::string& newBundle, const StepCheck& check, bool keepOld)
{
    const auto allowed = [&](Step step) { return !check || check(step); };
    Outcome outcome;
    std::error_code ec;
    // The status is taken without following links: a link here is refused, because the exchange
    // would move the link itself and not the folder behind it. A missing path ends here too.
    if (!fs::is_directory(fs::symlink_status(installed, ec))) {
        outcome.error = "not an installed bundle: " + installed;
        return outcome;
    }
    const std::string staging = stagingPathFor(installed, Uuid::make());

    // A copy that fails midway can leave a partial tree, hence the removal below on either kind of
    // failure.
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
        // The reason is read before the clean-up, whose own system calls may overwrite errno.
        outcome.error = std::strerror(errno);
        removeQuietly(staging);
        return outcome;
    }
    outcome.replaced = true;

    // From here on the new version is in place; an old copy that stays behind is only untidy.
    if (keepOld) {
        // "Now": the copy is in use, whatever age its files have.
        ::utimensat(AT_FDCWD, staging.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
        outcome.leftover = staging;
        return outcome;
    }
    if (allowed(Step::removeOld))
        fs::remove_all(staging, ec);
    // What is still on disk decides, not the error code, so a refused removal and a failed one are
    // reported alike.
    if (fs::exists(fs::symlink_status(staging, ec)))
        outcome.leftover = staging;
    return outcome;
}

std::string restore(const std::string& installed, const std::string& previous)
{
    std::error_code ec;
    if (previous.empty() || !fs::is_directory(fs::symlink_status(previous, ec)))
        return "no previous version kept";
    // Both names must exist for an exchange; when it fails, neither has moved and `previous` can
    // still be used.
    if (::renameat2(AT_FDCWD, previous.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) != 0)
        return std::strerror(errno);
    // The new version now sits under the hidden name.
    removeQuietly(previous);
    return {};
}

void discard(const std::string& previous)
{
    if (!previous.empty())
        removeQuietly(previous);
}

bool isStagingName(const std::string& name, const std::string& bundleName)
{
    const std::string prefix = "." + bundleName + ".update-";
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0
        && Uuid::isUuid(name.substr(prefix.size()));
}

} // namespace veyra::BundleSwap
