/*
 * Reads one folder in a single pass into name and kind pairs, and answers separately what a single
 * path is. The pass itself never stats: an entry without a type is handed on as unknown, which
 * kindAt can settle.
 */
#include "platform/discovery/posix_directory_lister.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veyra {

bool PosixDirectoryLister::list(const std::string& folder, std::vector<DirectoryEntry>& entries) const
{
    entries.clear();
    // O_DIRECTORY makes a root that is a plain file fail here instead of at readdir.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    // fdopendir takes over the descriptor only on success, when closedir releases it; on failure
    // it is still ours to close.
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Drops exactly "." and "..": ".config" and "..a" stay in.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        EntryKind kind = EntryKind::other;
        switch (entry->d_type) {
        case DT_DIR:
            kind = EntryKind::directory;
            break;
        case DT_LNK:
            kind = EntryKind::symbolicLink;
            break;
        case DT_UNKNOWN:
            kind = EntryKind::unknown;
            break;
        default:
            break;
        }
        entries.push_back({ name, kind });
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
        [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

EntryKind PosixDirectoryLister::kindAt(const std::string& path) const
{
    struct stat st { };
    // ENOTDIR means a parent is no folder, so nothing can be there; a failure such as denied
    // access does not prove absence.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? EntryKind::missing : EntryKind::other;
    if (S_ISLNK(st.st_mode))
        return EntryKind::symbolicLink;
    if (S_ISDIR(st.st_mode))
        return EntryKind::directory;
    return EntryKind::other;
}

} // namespace veyra
