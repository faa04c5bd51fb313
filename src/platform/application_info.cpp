#include "platform/application_info.h"

#include "core/discovery/app_paths.h"
#include "platform/discovery/system_app_sources.h"

#include <QCoreApplication>

#include <filesystem>

namespace veyra::ApplicationInfo {

void applyToApplication()
{
    QCoreApplication::setApplicationName(QString::fromUtf8(name));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(version));
}

} // namespace veyra::ApplicationInfo

namespace veyra::ApplicationInfo {

std::string bundlePathOf(const std::string& executablePath)
{
    const std::filesystem::path exe(AppPaths::standardized(executablePath));
    const auto macos = exe.parent_path();
    const auto contents = macos.parent_path();
    const auto bundle = contents.parent_path();
    if (exe.is_absolute() && macos.filename() == "MacOS" && contents.filename() == "Contents"
        && AppPaths::hasAppExtension(bundle.filename().string()))
        return bundle.string();
    return {};
}

std::string bundlePath()
{
    return bundlePathOf(SystemAppSources::executablePath());
}

} // namespace veyra::ApplicationInfo
