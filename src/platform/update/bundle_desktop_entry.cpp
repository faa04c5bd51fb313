#include "platform/update/bundle_desktop_entry.h"

#include "core/fs/atomic_file.h"
#include "core/state/data_folder.h"
#include "core/update/install_location.h"

#include <cstdlib>

namespace veyra::BundleDesktopEntry {

namespace fs = std::filesystem;

namespace {
constexpr const char* bundleIcon = "/Contents/Resources/veyra.svg";

fs::path dataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    return homeFolder() / ".local/share";
}
} // namespace

std::string path()
{
    return (dataHome() / "applications" / InstallLocation::desktopFileId).string();
}

bool write(const std::string& bundlePath, const std::string& executablePath)
{
    const std::string icon = bundlePath + bundleIcon;
    std::error_code ec;
    const std::string text = InstallLocation::desktopEntry(
        bundlePath, executablePath, fs::is_regular_file(icon, ec) ? icon : "");
    const fs::path target = path();
    // The entry's path is ours (our desktop ID): a link planted there is replaced, never followed, so
    // no start writes into the file it points at; and only a regular file of ours counts as written.
    if (fs::is_regular_file(fs::symlink_status(target, ec))) {
        const auto current = AtomicFile::read(target);
        if (current.status == AtomicFile::ReadResult::Status::ok && current.bytes == text)
            return true;
    }
    return AtomicFile::ensureFolder(target.parent_path())
        && AtomicFile::write(target, text, AtomicFile::Links::replace);
}

} // namespace veyra::BundleDesktopEntry
