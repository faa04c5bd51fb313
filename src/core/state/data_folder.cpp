#include "core/state/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace veyra {
namespace {

constexpr const char* folderName = "Vorela";

// XDG variables count only when they hold an absolute path.
std::filesystem::path absoluteFromEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    return std::filesystem::path(value);
}

std::filesystem::path temporaryFolder()
{
    auto tmp = absoluteFromEnv("TMPDIR");
    return tmp.empty() ? std::filesystem::path("/tmp") : tmp;
}

std::filesystem::path underHome(const char* variable, const char* relative)
{
    if (auto base = absoluteFromEnv(variable); !base.empty())
        return (base / folderName).lexically_normal();
    if (auto home = homeFolder(); !home.empty())
        return (home / relative / folderName).lexically_normal();
    return temporaryFolder() / folderName;
}

} // namespace

std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"))
        return home[0] == '/' ? std::filesystem::path(home) : std::filesystem::path();
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return std::filesystem::path(found->pw_dir);
    return {};
}

std::filesystem::path dataFolder()
{
    return underHome("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path configFolder()
{
    return underHome("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path cacheFolder()
{
    return underHome("XDG_CACHE_HOME", ".cache");
}

} // namespace veyra
