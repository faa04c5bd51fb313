#include "platform/update/update_installer.h"

#include "core/update/update_decision.h"
#include "platform/update/update_signature.h"

#include <algorithm>
#include <filesystem>

namespace veyra {

namespace fs = std::filesystem;

namespace {
bool isRealFolder(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

std::optional<std::string> walk(const fs::path& dir, int depthLeft)
{
    if (depthLeft < 0)
        return std::nullopt;
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    // Listing order is the file system's; sorting makes the first match the same on every machine.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const std::string name = entry.filename().string();
        if (name.empty() || name.front() == '.' || !isRealFolder(entry))
            continue;
        if (name == UpdateInstaller::bundleName)
            return entry.string();
        if (auto found = walk(entry, depthLeft - 1))
            return found;
    }
    return std::nullopt;
}

// Deep enough for any archive layout, shallow enough that a crafted tree cannot exhaust the stack.
constexpr int maxSearchDepth = 64;
} // namespace

UpdateInstaller::UpdateInstaller(Options options)
    : opts(std::move(options))
{
}

std::optional<std::string> UpdateInstaller::findAppBundle(const std::string& dir)
{
    const fs::path direct = fs::path(dir) / bundleName;
    if (isRealFolder(direct))
        return direct.string();
    return walk(dir, maxSearchDepth);
}

std::optional<UpdateError> UpdateInstaller::install(
    const std::string& zip, const std::string& workDir, const std::optional<std::string>& signature) const
{
    // Nothing of the archive is read, let alone unpacked, before it is known to come from us.
    if (auto reason = UpdateSignature::check(zip, signature, opts.publicKeys))
        return UpdateError { UpdateError::notAuthentic, *reason };

    const fs::path extract = fs::path(workDir) / "extract";
    std::error_code ec;
    fs::create_directories(extract, ec);
    if (ec)
        return UpdateError { UpdateError::otherFailure, ec.message() };
    if (ArchiveExtractor::extract(zip, extract.string(), opts.limits))
        return UpdateError { UpdateError::unpackFailed, UpdateTexts::unpackFailed };

    const auto found = findAppBundle(extract.string());
    if (!found)
        return UpdateError { UpdateError::bundleMissing, UpdateTexts::bundleMissing };

    if (opts.setReplacingSelf)
        opts.setReplacingSelf(true);
    const auto outcome = BundleSwap::replace(opts.installedBundle, *found, opts.swapCheck);
    if (!outcome.replaced) {
        if (opts.setReplacingSelf)
            opts.setReplacingSelf(false);
        return UpdateError { UpdateError::otherFailure, outcome.error };
    }
    return std::nullopt;
}

} // namespace veyra
