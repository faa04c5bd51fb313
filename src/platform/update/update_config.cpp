#include "platform/update/update_config.h"

#include "core/update/install_location.h"
#include "core/update/update_site.h"
#include "platform/bundles/info_plist.h"
#include "veyra_update_build.h"

namespace veyra::UpdateConfig {

std::string website()
{
    return UpdateBuild::website;
}

std::vector<std::string> publicKeys()
{
    std::vector<std::string> keys;
    for (const char* const* key = UpdateBuild::publicKeys; *key; ++key) {
        if (**key)
            keys.emplace_back(*key);
    }
    return keys;
}

std::string buildVersion()
{
    return UpdateBuild::version;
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
    if (!keys.empty() && InstallLocation::isInApplicationsFolder(*bundle, home)) {
        UpdateInstaller::Options install;
        install.installedBundle = *bundle;
        install.publicKeys = keys;
        s.installer = std::move(install);
    }
    return s;
}

} // namespace veyra::UpdateConfig
