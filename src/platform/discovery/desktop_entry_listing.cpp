#include "platform/discovery/desktop_entry_listing.h"

#include "core/discovery/app_paths.h"
#include "platform/discovery/system_app_sources.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace veyra::DesktopEntryListing {

namespace {

constexpr std::string_view desktopSuffix = ".desktop";
constexpr const char* defaultDataDirs = "/usr/local/share:/usr/share";
// Subfolders deeper than this are not desktop-entry vendor folders but something else linked in.
constexpr int maxDepth = 16;

FileStamp stampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return stamp;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

struct Walk {
    std::vector<DesktopFile> files;
    // Each folder is listed once per applications folder, however many links lead to it: a link loop
    // or a lattice of links stays linear.
    std::set<std::pair<dev_t, ino_t>> listed;

    void folder(int fd, const std::string& path, const std::string& prefix, int depth)
    {
        struct stat self { };
        if (::fstat(fd, &self) != 0 || !listed.emplace(self.st_dev, self.st_ino).second) {
            ::close(fd);
            return;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        std::vector<std::pair<std::string, unsigned char>> entries;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            entries.emplace_back(std::string(name), entry->d_type);
        }
        // Bytes order, so which of two files claiming one ID in the same folder wins does not depend
        // on the file system's hash order.
        std::sort(entries.begin(), entries.end());
        for (const auto& [name, type] : entries) {
            // Such a name could be neither shown nor written into the layout file.
            if (!AppPaths::isValidUtf8(name))
                continue;
            const bool desktopName = endsWith(name, desktopSuffix);
            if (!desktopName && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
                continue;
            struct stat st { };
            if (::fstatat(::dirfd(dir), name.c_str(), &st, 0) != 0)
                continue;
            if (desktopName) {
                // A desktop file is whatever has the name; a folder with that name is not entered.
                if (S_ISREG(st.st_mode))
                    files.push_back({ prefix + name, path + "/" + name, stampOf(st) });
                continue;
            }
            if (!S_ISDIR(st.st_mode) || depth >= maxDepth)
                continue;
            const int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child >= 0)
                folder(child, path + "/" + name, prefix + name + "-", depth + 1);
        }
        ::closedir(dir);
    }
};

void addFolder(std::vector<std::string>& out, std::string base)
{
    // Relative entries are invalid in these variables; a program's working folder is no data folder.
    if (base.empty() || base.front() != '/')
        return;
    std::string folder = AppPaths::standardized(base + "/applications");
    if (std::find(out.begin(), out.end(), folder) == out.end())
        out.push_back(std::move(folder));
}

} // namespace

std::vector<std::string> applicationFolders()
{
    std::vector<std::string> out;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') {
        addFolder(out, dataHome);
    } else if (const std::string home = SystemAppSources::homeFolder(); !home.empty()) {
        addFolder(out, home + "/.local/share");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view dirs = dataDirs && *dataDirs ? dataDirs : defaultDataDirs;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        addFolder(out, std::string(dirs.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

std::vector<DesktopFile> list(const std::vector<std::string>& folders)
{
    std::vector<DesktopFile> out;
    std::unordered_set<std::string> claimed;
    for (const auto& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        Walk walk;
        walk.folder(fd, AppPaths::standardized(folder), "", 0);
        for (auto& file : walk.files)
            if (claimed.insert(file.identifier).second)
                out.push_back(std::move(file));
    }
    std::sort(out.begin(), out.end(),
        [](const DesktopFile& a, const DesktopFile& b) { return a.identifier < b.identifier; });
    return out;
}

} // namespace veyra::DesktopEntryListing
