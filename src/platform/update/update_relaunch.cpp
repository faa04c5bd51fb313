/*
 * Works out which program a bundle starts and launches it as a detached process, or through the
 * caller's `launch` when one is given.
 */
#include "platform/update/update_relaunch.h"

#include "platform/bundles/info_plist.h"

#include <QtCore/QProcess>
#include <QtCore/QString>

namespace veyra::UpdateRelaunch {

namespace {
constexpr const char* defaultExecutable = "veyra";
} // namespace

std::string executableOf(const std::string& bundlePath)
{
    std::string name = defaultExecutable;
    if (const auto plist = InfoPlist::read(bundlePath)) {
        const auto declared = plist->string("CFBundleExecutable");
        // The name must be a single path component: "../x" would lead out of "Contents/MacOS". A
        // rejected or missing one falls back to the default.
        if (declared && !declared->empty() && declared->find('/') == std::string::npos && *declared != ".."
            && *declared != ".")
            name = *declared;
    }
    return bundlePath + "/Contents/MacOS/" + name;
}

bool relaunch(const std::function<void()>& giveUp, const std::string& bundlePath, const Launcher& launch)
{
    // Runs before the launch and is not undone here if that fails.
    if (giveUp)
        giveUp();
    const std::string exe = executableOf(bundlePath);
    if (launch)
        return launch(exe);
    return QProcess::startDetached(QString::fromStdString(exe), {});
}

} // namespace veyra::UpdateRelaunch
