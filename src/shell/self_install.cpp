#include "shell/self_install.h"

#include "core/state/data_folder.h"
#include "core/update/install_location.h"
#include "platform/discovery/system_app_sources.h"
#include "platform/update/update_config.h"
#include "platform/update/update_relaunch.h"
#include "platform/workspace/app_opener.h"
#include "ui/update/update_alerts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QDesktopServices>

namespace veyra::SelfInstall {

std::optional<std::string> runningBundle()
{
    return InstallLocation::bundleOf(SystemAppSources::executablePath());
}

bool mustMoveFirst()
{
    const auto bundle = runningBundle();
    return bundle && !InstallLocation::isInApplicationsFolder(*bundle, homeFolder().string());
}

std::unique_ptr<AppUpdater> makeUpdater(std::function<void()> giveUpInstance, AppOpener& opener,
    std::function<void(bool)> setReplacingSelf,
    std::function<void(const UpdateAlert&, std::function<void(int)>)> showAlert)
{
    auto settings = UpdateConfig::settingsFor(SystemAppSources::executablePath(), homeFolder().string(),
        UpdateConfig::website(), UpdateConfig::publicKeys());
    if (settings.installer)
        settings.installer->setReplacingSelf = std::move(setReplacingSelf);
    AppUpdater::Services services;
    services.showAlert = showAlert ? std::move(showAlert) : UpdateAlerts::show;
    services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services.relaunch = [giveUp = std::move(giveUpInstance), &opener](const std::string& bundle) {
        // The new copy starts like any bundle the launcher opens: without this process's Qt variables.
        UpdateRelaunch::relaunch(
            giveUp, bundle, [&opener, bundle](const std::string&) { return opener.open(bundle); });
    };
    services.quit = [] { QCoreApplication::quit(); };
    return std::make_unique<AppUpdater>(std::move(settings), std::move(services));
}

} // namespace veyra::SelfInstall
