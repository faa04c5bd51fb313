#include "core/catalog/scan_guard.h"

#include <unistd.h>

#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace veyra::ScanGuard {
namespace {

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

bool canListFolder(const std::string& folder)
{
    const auto listable = [](const std::string& path) {
        std::error_code ec;
        return std::filesystem::is_directory(path, ec) && ::access(path.c_str(), R_OK | X_OK) == 0;
    };
    if (listable(folder))
        return true;
    // A folder that is gone from a folder that can be listed was removed (a vendor's subfolder, an
    // emptied ~/Applications): the scan saw all there is, nothing. Keeping its apps would leave tiles
    // that open nothing, for good.
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(folder, ec);
    const std::string parent = parentOf(folder);
    return status.type() == std::filesystem::file_type::not_found && !parent.empty() && listable(parent);
}

std::vector<std::string> trusted(const std::vector<std::string>& found, const std::vector<std::string>& known,
    const FolderCheck& canList, const LeftOut& leftOut)
{
    std::vector<std::string> result = found;
    const std::unordered_set<std::string> seen(found.begin(), found.end());
    std::unordered_set<std::string> foldersWithFinds;
    for (const auto& path : found)
        foldersWithFinds.insert(parentOf(path));
    // One look at the file system per folder, however many apps it held.
    std::unordered_map<std::string, bool> listable;
    std::unordered_set<std::string> kept;
    for (const auto& path : known) {
        if (seen.count(path) || kept.count(path) || (leftOut && leftOut(path)))
            continue;
        bool keep = found.empty();
        if (!keep) {
            const std::string folder = parentOf(path);
            if (!foldersWithFinds.count(folder)) {
                auto it = listable.find(folder);
                if (it == listable.end())
                    it = listable.emplace(folder, canList(folder)).first;
                keep = !it->second;
            }
        }
        if (keep) {
            kept.insert(path);
            result.push_back(path);
        }
    }
    return result;
}

} // namespace veyra::ScanGuard
