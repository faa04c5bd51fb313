#include "platform/discovery/system_app_sources.h"

#include "core/discovery/app_paths.h"
#include "platform/bundles/info_plist.h"
#include "platform/discovery/desktop_entries.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace veyra {

SystemAppSources::SystemAppSources(DiscoveryRoots roots, bool includeDesktopEntries)
    : discoveryRoots(std::move(roots))
    , includeDesktop(includeDesktopEntries)
    , bundles(InfoPlist::userLanguages())
{
}

DiscoveryRoots SystemAppSources::systemRoots()
{
    return DiscoveryRoots::standard(homeFolder());
}

std::string SystemAppSources::homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string SystemAppSources::executablePath()
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::vector<DesktopApp> SystemAppSources::desktopApps() const
{
    if (!includeDesktop)
        return {};
    return DesktopEntries::list();
}

std::string SystemAppSources::ownBundlePath() const
{
    const std::string exe = executablePath();
    return exe.empty() ? std::string() : AppPaths::bundleLocationOf(exe);
}

} // namespace veyra
