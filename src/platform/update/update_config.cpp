/*
 * Turns the build's settings and the running executable's path into the updater's settings.
 * `settingsFor` gets the site and the keys as arguments, so it can be run with others than the
 * build's. It looks for the bundle around the executable first: without one it returns early, with
 * the build's version and no installer. With one, the keys and the bundle's place decide together
 * whether an installer is added.
 */
#include "platform/update/update_config.h"

#include "core/update/install_location.h"
#include "core/update/update_site.h"
#include "platform/application_info.h"
#include "platform/bundles/info_plist.h"
#include "veyra_update_build.h"

#include <filesystem>

namespace veyra::UpdateConfig {

std::string website()
{
    return UpdateBuild::website;
}

std::vector<std::string> publicKeys()
{
    std::vector<std::string> keys;
    // The array ends at a null pointer. Empty strings are skipped, so a build with nothing but
    // empty keys yields an empty list and thus no installer.
    for (const char* const* key = UpdateBuild::publicKeys; *key; ++key) {
        if (**key)
            keys.emplace_back(*key);
    }
    return keys;
}

std::string buildVersion()
{
    return ApplicationInfo::version;
}

bool runsFromApplicationsFolder(const std::string& bundle, const std::string& home)
{
    namespace fs = std::filesystem;
    if (InstallLocation::isInApplicationsFolder(bundle, home))
        return true;
    // The running executable's path is resolved by the kernel, the home folder's is the one the
    // account is given: a home (or an "Applications") that is a link, or a bundle linked into
    // "~/Applications", must still count. Both sides are compared resolved.
    std::error_code ec;
    const fs::path real = fs::canonical(bundle, ec);
    if (ec)
        return false;
    std::vector<fs::path> folders { "/Applications" };
    // With an empty home the path would be the relative "Applications", looked up in the current
    // working folder.
    if (!home.empty())
        folders.push_back(fs::path(home) / "Applications");
    for (const auto& folder : folders) {
        std::error_code folderError;
        const fs::path realFolder = fs::canonical(folder, folderError);
        if (folderError)
            continue;
        // The closing slash keeps a sibling out: "/Applications-old/Veyra.app" does not begin with
        // "/Applications/".
        const std::string prefix = realFolder.string() + "/";
        if (real.string().compare(0, prefix.size(), prefix) == 0)
            return true;
        std::error_code linkError;
        // Finds a bundle that is linked in under its own name: when "~/Applications/Veyra.app"
        // points to "/opt/Veyra.app", both resolve to the same path and it counts.
        if (fs::canonical(folder / fs::path(bundle).filename(), linkError) == real && !linkError)
            return true;
    }
    return false;
}

AppUpdater::Settings settingsFor(const std::string& executablePath, const std::string& home,
    const std::string& site, const std::vector<std::string>& keys)
{
    AppUpdater::Settings s;
    for (const auto& url : UpdateSite::manifestURLs(site))
        s.manifestURLs.emplace_back(QString::fromStdString(url));
    s.defaultPageURL = QUrl(QString::fromStdString(UpdateSite::defaultPageURL(site)));

    const auto bundle = InstallLocation::bundleOf(executablePath);
    if (!bundle) {
        s.runningVersion = buildVersion();
        return s;
    }
    if (const auto plist = InfoPlist::read(*bundle))
        s.runningVersion = plist->string("CFBundleShortVersionString");
    if (!keys.empty() && runsFromApplicationsFolder(*bundle, home)) {
        UpdateInstaller::Options install;
        install.installedBundle = *bundle;
        // The installer needs a plain string to compare with, so "0" fills in when the bundle's
        // version could not be read.
        install.runningVersion = s.runningVersion.value_or("0");
        install.publicKeys = keys;
        s.installer = std::move(install);
    }
    return s;
}

} // namespace veyra::UpdateConfig
