#include "platform/update/work_directory.h"

#include "core/util/uuid.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace veyra::WorkDirectory {

namespace {
constexpr const char* namePrefix = "veyra-update-";
constexpr mode_t privateMode = 0700;
} // namespace

Made create(const std::string& parent)
{
    const std::string base = parent.empty() ? std::filesystem::temp_directory_path().string() : parent;
    const std::string path = base + "/" + namePrefix + Uuid::make();
    // mkdir itself refuses a name that exists, a link included: there is no moment in which the folder
    // is someone else's.
    if (::mkdir(path.c_str(), privateMode) != 0)
        return { {}, std::strerror(errno) };
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || ::chmod(path.c_str(), privateMode) != 0)
        return { {}, std::strerror(errno ? errno : EPERM) };
    return { path, {} };
}

void remove(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

} // namespace veyra::WorkDirectory
