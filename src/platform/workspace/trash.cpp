#include "platform/workspace/trash.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace veyra::Trash {

namespace fs = std::filesystem;

namespace {

constexpr const char* infoGroup = "Trash Info";
constexpr const char* infoSuffix = ".trashinfo";

bool gioTrash(const std::string& path, std::string& error)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GError* failure = nullptr;
    const bool moved = g_file_trash(file, nullptr, &failure);
    if (!moved)
        error = failure && failure->message ? failure->message : "the file could not be moved to the Trash";
    if (failure)
        g_error_free(failure);
    g_object_unref(file);
    return moved;
}

struct Entry {
    fs::path file; // in the Trash's "files"
    fs::path info; // in its "info"
};

// The Trash folders a file of this volume may have gone to: the home Trash (as the environment names
// it now, and as GLib took it at its first look) and the two kinds of Trash at the volume's top.
std::vector<fs::path> trashFolders(const fs::path& folder, dev_t device)
{
    std::vector<fs::path> out;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        out.push_back(fs::path(xdg) / "Trash");
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        out.push_back(fs::path(home) / ".local/share/Trash");
    const fs::path glib = fs::path(g_get_user_data_dir()) / "Trash";
    if (out.empty() || out.front() != glib)
        out.push_back(glib);
    fs::path top = folder;
    struct stat s { };
    while (top.has_parent_path() && top.parent_path() != top && ::lstat(top.parent_path().c_str(), &s) == 0
        && s.st_dev == device)
        top = top.parent_path();
    const std::string uid = std::to_string(::getuid());
    out.push_back(top / ".Trash" / uid);
    out.push_back(top / (".Trash-" + uid));
    return out;
}

// GIO names the entry after the file ("Tool.AppImage", "Tool.2.AppImage", ...), so only names that
// begin like it are looked at; the inode says which one it is.
std::optional<Entry> findEntry(const fs::path& original, const Identity& before)
{
    const std::string name = original.filename().string();
    const std::string stem = name.substr(0, name.find('.'));
    for (const auto& trash : trashFolders(original.parent_path(), static_cast<dev_t>(before.device))) {
        std::error_code ec;
        for (fs::directory_iterator it(trash / "files", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string candidate = it->path().filename().string();
            if (candidate.rfind(stem, 0) != 0)
                continue;
            struct stat s { };
            if (::lstat(it->path().c_str(), &s) == 0 && s.st_dev == before.device && s.st_ino == before.inode)
                return Entry { it->path(), trash / "info" / (candidate + infoSuffix) };
        }
    }
    return std::nullopt;
}

// Moves the entry's file back to `path`, never over anything that took its place, and removes the
// entry's info file.
bool restore(const Entry& entry, const std::string& path, std::string& error)
{
    if (::renameat2(AT_FDCWD, entry.file.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info { };
    if (::lstat(entry.info.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(entry.info.c_str());
    return true;
}

bool isRestorable(const fs::path& info)
{
    GKeyFile* keys = g_key_file_new();
    bool ok = g_key_file_load_from_file(keys, info.c_str(), G_KEY_FILE_NONE, nullptr);
    if (ok) {
        gchar* path = g_key_file_get_string(keys, infoGroup, "Path", nullptr);
        ok = path && *path;
        g_free(path);
    }
    g_key_file_free(keys);
    return ok;
}

} // namespace

bool moveToTrash(const std::string& path, std::string& error)
{
    return moveToTrashWith(path, error, gioTrash);
}

std::optional<Identity> identityOf(const std::string& path)
{
    struct stat s { };
    if (path.empty() || ::lstat(path.c_str(), &s) != 0)
        return std::nullopt;
    return Identity { static_cast<unsigned long long>(s.st_dev), static_cast<unsigned long long>(s.st_ino) };
}

bool moveToTrashWith(const std::string& path, std::string& error, const Function& move)
{
    if (path.empty()) {
        error = "empty path";
        return false;
    }
    const auto before = identityOf(path);
    if (!before) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!move || !move(path, error))
        return false;
    const auto entry = findEntry(path, *before);
    if (!entry || isRestorable(entry->info))
        return true;
    // The Trash could not note where the file came from: back it goes, and the removal fails.
    const std::string why = "The Trash could not record where " + path + " came from (the disk may be full)";
    std::string failure;
    if (!restore(*entry, path, failure)) {
        error = why + ", and it could not be put back (" + failure + "): it is in " + entry->file.string();
        return false;
    }
    error = why + "; it was left in place.";
    return false;
}

bool putBack(const std::string& path, const Identity& identity, std::string& error)
{
    const auto entry = findEntry(path, identity);
    if (!entry) {
        error = path + " is not in the Trash";
        return false;
    }
    return restore(*entry, path, error);
}

} // namespace veyra::Trash
