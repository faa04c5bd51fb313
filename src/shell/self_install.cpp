/*
 * Works out from the executable's path which bundle is running and what that means for moving it,
 * for clearing update leftovers and for updating it. The move test and the clean-up both go
 * through runningBundle(), while makeUpdater() gives the path itself to UpdateConfig and then
 * fills the updater's services with callbacks. Nothing is kept here between calls.
 */
#include "shell/self_install.h"

#include "core/state/data_folder.h"
#include "core/update/install_location.h"
#include "platform/discovery/system_app_sources.h"
#include "platform/update/update_config.h"
#include "platform/update/update_leftovers.h"
#include "platform/update/update_relaunch.h"
#include "platform/workspace/app_opener.h"
#include "ui/update/update_alerts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QDesktopServices>

#include <filesystem>

namespace veyra::SelfInstall {

std::optional<std::string> runningBundle()
{
    return InstallLocation::bundleOf(SystemAppSources::executablePath());
}

bool mustMoveFirst()
{
    const auto bundle = runningBundle();
    // Outside a bundle the && stops before the dereference, so such a copy is not asked to move.
    return bundle && !UpdateConfig::runsFromApplicationsFolder(*bundle, homeFolder().string());
}

void removeUpdateLeftovers()
{
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    const auto bundle = runningBundle();
    // A failed temp lookup sets ec instead of throwing and goes on as an empty path, as a missing
    // bundle does, so neither stops the call.
    UpdateLeftovers::removeStale(ec ? std::string() : temp.string(), bundle.value_or(std::string()));
}

std::unique_ptr<AppUpdater> makeUpdater(std::function<void()> giveUpInstance, AppOpener& opener,
    std::function<void(bool)> setReplacingSelf, UpdaterHooks hooks)
{
    auto settings = UpdateConfig::settingsFor(SystemAppSources::executablePath(), homeFolder().string(),
        UpdateConfig::website(), UpdateConfig::publicKeys());
    if (settings.installer)
        settings.installer->setReplacingSelf = std::move(setReplacingSelf);
    AppUpdater::Services services;
    services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Holds `opener` by reference, so the opener must outlive the returned updater; `giveUp` is
    // owned by the closure.
    services.relaunch = [giveUp = std::move(giveUpInstance), &opener](const std::string& bundle) {
        // The new copy starts like any bundle the launcher opens: without this process's Qt variables.
        UpdateRelaunch::relaunch(
            giveUp, bundle, [&opener, bundle](const std::string&) { return opener.open(bundle); });
    };
    services.quit = [] { QCoreApplication::quit(); };
    if (hooks.ask)
        services.ask = std::move(hooks.ask);
    else
        services.ask = UpdateAlerts::show;
    if (hooks.inform)
        services.inform = std::move(hooks.inform);
    else
        services.inform = [](const UpdateAlert& alert) { UpdateAlerts::inform(alert); };
    services.tookOver = std::move(hooks.tookOver);
    services.reclaim = std::move(hooks.reclaim);
    return std::make_unique<AppUpdater>(std::move(settings), std::move(services));
}

} // namespace veyra::SelfInstall
