#include "platform/update/update_installer.h"

#include "core/update/update_decision.h"
#include "core/update/update_version.h"
#include "platform/bundles/info_plist.h"
#include "platform/update/update_relaunch.h"
#include "platform/update/update_signature.h"

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace veyra {

namespace fs = std::filesystem;

namespace {
constexpr const char* incompleteReason = "新版本不完整，无法启动";
constexpr const char* silentReason = "新版本没有回应";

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

std::string trimmed(const QByteArray& bytes)
{
    return bytes.trimmed().toStdString();
}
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

std::optional<std::string> UpdateInstaller::checkAnswers(
    const std::string& bundle, const std::string& version, int timeoutMs)
{
    const std::string exe = UpdateRelaunch::executableOf(bundle);
    std::error_code ec;
    // The program must be a file of the bundle itself, not a link pointing elsewhere.
    if (!fs::is_regular_file(fs::symlink_status(exe, ec)) || ::access(exe.c_str(), X_OK) != 0)
        return std::string(incompleteReason);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(exe), { QStringLiteral("--version") });
    if (!process.waitForStarted(timeoutMs))
        return std::string(incompleteReason);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::string(silentReason);
    }
    const std::string answer = trimmed(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
        || answer != "veyra " + version)
        return std::string(incompleteReason);
    return std::nullopt;
}

std::optional<UpdateError> UpdateInstaller::install(const std::string& zip, const std::string& workDir,
    const UpdateRelease& release, Installed* installed) const
{
    // Nothing of the archive is read, let alone unpacked, before it is known to come from us, as the
    // version announced.
    if (release.olderSignatureOnly && !release.signature)
        return UpdateError { UpdateError::notAuthentic, UpdateSignature::versionNotSignedReason };
    if (auto reason = UpdateSignature::check(zip, release.version, release.signature, opts.publicKeys))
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

    // The signature vouches for the archive as this version; the bundle inside must say so too, and
    // must be newer than what runs: an update never goes back.
    const std::string announced = UpdateVersion::normalized(release.version);
    std::string inside;
    if (const auto plist = InfoPlist::read(*found))
        inside = UpdateVersion::normalized(plist->string("CFBundleShortVersionString").value_or(""));
    if (inside != announced)
        return UpdateError { UpdateError::wrongVersion,
            "更新包里的版本是 " + (inside.empty() ? std::string("（未知）") : inside) + "，不是公布的 "
                + announced };
    const std::string running = UpdateVersion::normalized(opts.runningVersion);
    if (!UpdateVersion::isNewer(inside, running))
        return UpdateError { UpdateError::wrongVersion,
            "更新包的版本 " + inside + " 不比当前版本 " + running + " 新" };
    // A bundle that cannot start would leave nothing running once the old copy quits.
    if (auto reason = checkAnswers(*found, announced, opts.versionAnswerTimeoutMs))
        return UpdateError { UpdateError::incomplete, *reason };

    if (opts.setReplacingSelf)
        opts.setReplacingSelf(true);
    const auto outcome = BundleSwap::replace(opts.installedBundle, *found, opts.swapCheck, true);
    if (!outcome.replaced) {
        if (opts.setReplacingSelf)
            opts.setReplacingSelf(false);
        return UpdateError { UpdateError::otherFailure, outcome.error };
    }
    if (installed)
        installed->previous = outcome.leftover;
    return std::nullopt;
}

} // namespace veyra
