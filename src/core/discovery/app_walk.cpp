/*
 * Gathers app locations by recursive descent, adding to one list shared by all roots, so root
 * order and listing order become the order of the results.
 */
#include "core/discovery/app_walk.h"

#include "core/discovery/app_paths.h"

namespace veyra::AppWalk {

namespace {

void walkFolder(
    const std::string& folder, int depth, const DirectoryLister& lister, std::vector<std::string>& found)
{
    // Depths 0, 1 and 2 are listed: "a/b/X.app" under a root is found, "a/b/c/X.app" is not.
    if (depth >= maxDepth)
        return;
    std::vector<DirectoryEntry> entries;
    if (!lister.list(folder, entries))
        return;
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    for (const auto& entry : entries) {
        if (entry.name.empty() || entry.name.front() == '.')
            continue;
        // A name that is not UTF-8 could be neither shown nor stored in the layout file.
        if (!AppPaths::isValidUtf8(entry.name))
            continue;
        std::string path = prefix + entry.name;
        // The name is tested before the kind, so a link or plain file named "X.app" is collected
        // too.
        if (AppPaths::hasAppExtension(entry.name)) {
            found.push_back(std::move(path));
            continue;
        }
        // A link is reported as a link, not as a directory, so linked folders are not entered and
        // cannot lead the walk in circles.
        const EntryKind kind = entry.kind == EntryKind::unknown ? lister.kindAt(path) : entry.kind;
        if (kind == EntryKind::directory)
            walkFolder(path, depth + 1, lister, found);
    }
}

} // namespace

void walk(
    const std::vector<std::string>& roots, const DirectoryLister& lister, std::vector<std::string>& found)
{
    for (const auto& root : roots)
        walkFolder(root, 0, lister, found);
}

} // namespace veyra::AppWalk
