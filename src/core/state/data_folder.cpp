#include "core/state/data_folder.h"

#include "core/fs/atomic_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace veyra {
namespace {

constexpr const char* folderName = "Vorela";
// The files written atomically there, whose temporaries a killed save may leave behind.
constexpr const char* stateFileNames[] = { "layout.json", "layout.json.previous", "hidden.json",
    "recents.json", "pinned.json", "launch-counts.json", "aliases.json" };
// The copy a restore stages beside the previous layout before it puts it in place; its own write
// leaves temporaries like any other.
constexpr const char* stagedSuffix = ".next";
constexpr const char* settingsFileName = "settings.json";
// The mode of the fallback folder in the shared temporary folder.
constexpr mode_t privateMode = 0700;
// How many per-user names are tried when others hold the first ones.
constexpr int fallbackAttempts = 16;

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

// Without a home the files go to the temporary folder, which every user shares: "Vorela" only when it
// is ours and private, else the first name of our own ("Vorela-<uid>", "Vorela-<uid>-1", …) that is
// ours and private too, so a folder or link someone else put there first is never used.
std::filesystem::path privateTemporaryFolder()
{
    const auto shared = temporaryFolder() / folderName;
    if (isPrivateFolderOf(shared, ::geteuid()))
        return shared;
    const std::string own = std::string(folderName) + "-" + std::to_string(::geteuid());
    for (int attempt = 0; attempt < fallbackAttempts; ++attempt) {
        const auto candidate = temporaryFolder() / (attempt == 0 ? own : own + "-" + std::to_string(attempt));
        if (isPrivateFolderOf(candidate, ::geteuid()))
            return candidate;
    }
    // Every name is taken: a folder that cannot be made, so saves fail instead of landing in
    // someone else's.
    return temporaryFolder() / (own + "-unavailable") / folderName;
}

std::filesystem::path underHome(const char* variable, const char* relative)
{
    if (auto base = absoluteFromEnv(variable); !base.empty())
        return (base / folderName).lexically_normal();
    if (auto home = homeFolder(); !home.empty())
        return (home / relative / folderName).lexically_normal();
    return privateTemporaryFolder();
}

} // namespace

bool isPrivateFolderOf(const std::filesystem::path& folder, uid_t user)
{
    ::mkdir(folder.c_str(), privateMode); // fails harmlessly when it exists
    struct stat info { };
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user
        && (info.st_mode & 0777) == privateMode;
}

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

void removeStaleTemporaries()
{
    const auto data = dataFolder();
    for (const char* name : stateFileNames)
        AtomicFile::removeStaleTemporaries(data / name);
    // Staged beside the file the previous layout's link ends at, as the restore does.
    AtomicFile::removeStaleTemporaries(
        AtomicFile::resolveLinks(data / "layout.json.previous").string() + stagedSuffix);
    AtomicFile::removeStaleTemporaries(configFolder() / settingsFileName);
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
