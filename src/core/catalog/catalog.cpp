/*
 * Rearranges a layout by editing a copy or building a new list, so the caller's layout is never
 * touched and a request naming an unknown key or folder returns it as it was. Positions found in
 * the input are carried to the copy as offsets, and any iterator or reference is used up or looked
 * up again once entries shift. Fitting a saved layout to the installed applications rebuilds the
 * list and lets each path in once.
 */
#include "core/catalog/catalog.h"

#include "core/util/text.h"

#include <algorithm>
#include <unordered_map>

namespace veyra::Catalog {
namespace {

// The count itself is allowed, because inserting there appends: with 3 entries, 7 becomes 3 and -1
// becomes 0.
long clampIndex(long index, std::size_t count)
{
    return std::clamp<long>(index, 0, static_cast<long>(count));
}

Layout::const_iterator findKey(const Layout& nodes, const std::string& key)
{
    return std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.key() == key; });
}

Layout::iterator findFolder(Layout& nodes, const std::string& id)
{
    return std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) {
        const auto* f = n.asFolder();
        return f && f->id == id;
    });
}

bool contains(const std::vector<std::string>& paths, const std::string& path)
{
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

} // namespace

Layout reorder(const Layout& nodes, const std::string& draggingKey, long insertAt)
{
    auto found = findKey(nodes, draggingKey);
    if (found == nodes.end())
        return nodes;
    Layout result = nodes;
    // The iterator found belongs to the input, so only its offset is valid in the copy.
    auto position = result.begin() + (found - nodes.begin());
    Node moved = std::move(*position);
    result.erase(position);
    // The size is taken after the erase, so the index counts the remaining entries: moving A in
    // [A, B, C] to 1 gives [B, A, C], and to 2 or more gives [B, C, A].
    result.insert(result.begin() + clampIndex(insertAt, result.size()), std::move(moved));
    return result;
}

Layout merge(const Layout& nodes, const std::string& draggingKey, const std::string& ontoKey,
    const std::string& newFolderID)
{
    if (draggingKey == ontoKey)
        return nodes;
    auto dragged = findKey(nodes, draggingKey);
    if (dragged == nodes.end() || !dragged->isApp())
        return nodes;
    const std::string path = dragged->asApp()->path;
    auto target = findKey(nodes, ontoKey);
    if (target == nodes.end())
        return nodes;

    Layout result = nodes;
    Node& onto = result[static_cast<std::size_t>(target - nodes.begin())];
    if (auto* folder = onto.asFolder()) {
        if (!contains(folder->paths, path))
            folder->paths.push_back(path);
    } else {
        // The new folder is complete before it is assigned, so the target's path is read while the
        // target is still an application.
        onto = Node::folder(newFolderID, uniqueFolderName(nodes), { onto.asApp()->path, path });
    }
    // Erasing comes last because it shifts the entries and would leave the reference to the target
    // pointing elsewhere. It also runs when the folder already had the path, so the top-level
    // entry goes either way.
    std::erase_if(result, [&](const Node& n) { return n.key() == draggingKey; });
    return result;
}

std::string uniqueFolderName(const Layout& nodes, const std::string& base)
{
    std::unordered_set<std::string> names;
    for (const auto& node : nodes)
        if (const auto* f = node.asFolder())
            names.insert(f->name);
    if (!names.count(base))
        return base;
    // Ends because the set of names is finite: with the base and "base 2" taken, the result is
    // "base 3".
    for (std::size_t n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!names.count(candidate))
            return candidate;
    }
}

Layout insert(const std::string& path, const std::string& folderID, long at, const Layout& nodes)
{
    Layout result = nodes;
    // Checked before anything is erased, otherwise an unknown folder would cost the application
    // its top-level entry.
    if (findFolder(result, folderID) == result.end())
        return nodes;
    std::erase_if(result, [&](const Node& n) { return n.asApp() && n.asApp()->path == path; });
    // Looked up again because the erase may have moved the folder; it is still there, since only
    // application entries were erased.
    auto* folder = findFolder(result, folderID)->asFolder();
    // A path that is already a member keeps its place and the index is ignored.
    if (!contains(folder->paths, path))
        folder->paths.insert(folder->paths.begin() + clampIndex(at, folder->paths.size()), path);
    return result;
}

Layout remove(const std::string& path, const Layout& nodes)
{
    Layout result;
    result.reserve(nodes.size());
    for (const auto& node : nodes) {
        if (const auto* a = node.asApp()) {
            if (a->path != path)
                result.push_back(node);
            continue;
        }
        FolderEntry folder = *node.asFolder();
        std::erase(folder.paths, path);
        // The size is tested for every folder, whether or not it held the path, so a folder that
        // already had a single member dissolves too.
        if (folder.paths.size() == 1)
            result.push_back(Node::app(folder.paths.front()));
        else if (folder.paths.size() > 1)
            result.push_back(Node::folder(folder.id, folder.name, std::move(folder.paths)));
    }
    return result;
}

Layout eject(const std::string& path, const std::string& folderID, const Layout& nodes)
{
    Layout result = nodes;
    auto position = findFolder(result, folderID);
    if (position == result.end() || !contains(position->asFolder()->paths, path))
        return nodes;
    auto* folder = position->asFolder();
    std::erase(folder->paths, path);
    // The folder's slot is rewritten before the insert, which may reallocate and invalidate the
    // iterator. Ejecting a from [a, b] leaves b in the slot with a after it; ejecting the only
    // member turns the slot into that application.
    if (folder->paths.empty()) {
        *position = Node::app(path);
    } else if (folder->paths.size() == 1) {
        *position = Node::app(folder->paths.front());
        result.insert(position + 1, Node::app(path));
    } else {
        result.insert(position + 1, Node::app(path));
    }
    return result;
}

Layout rename(const std::string& folderID, const std::string& name, const Layout& nodes)
{
    const std::string trimmed = trimWhitespace(name);
    if (trimmed.empty())
        return nodes;
    Layout result = nodes;
    for (auto& node : result)
        if (auto* f = node.asFolder(); f && f->id == folderID)
            f->name = trimmed;
    return result;
}

Layout reconcile(const Layout& saved, const std::vector<std::string>& found,
    const std::unordered_set<std::string>& excluding)
{
    // Occurrences of each path still available, so "remove its first occurrence" is a decrement.
    std::unordered_map<std::string, std::size_t> available;
    for (const auto& path : found)
        if (!excluding.count(path))
            ++available[path];
    // Shared by both passes, so the first place a path has in the saved layout wins. With [a,
    // folder(a, b, c)] saved and a, b, d found, a stays, the folder keeps only b and dissolves
    // into it, and d is appended: [a, b, d].
    std::unordered_set<std::string> used;
    auto take = [&](const std::string& path) {
        if (used.count(path))
            return false;
        auto it = available.find(path);
        if (it == available.end() || it->second == 0)
            return false;
        --it->second;
        used.insert(path);
        return true;
    };

    Layout result;
    for (const auto& node : saved) {
        if (const auto* a = node.asApp()) {
            if (take(a->path))
                result.push_back(node);
            continue;
        }
        const auto* folder = node.asFolder();
        std::vector<std::string> kept;
        for (const auto& member : folder->paths)
            if (take(member))
                kept.push_back(member);
        if (kept.size() == 1)
            result.push_back(Node::app(kept.front()));
        else if (kept.size() > 1)
            result.push_back(Node::folder(folder->id, folder->name, std::move(kept)));
    }
    for (const auto& path : found) {
        if (excluding.count(path) || used.count(path))
            continue;
        used.insert(path);
        result.push_back(Node::app(path));
    }
    return result;
}

std::vector<std::string> apps(const Layout& nodes)
{
    std::vector<std::string> paths;
    for (const auto& node : nodes) {
        if (const auto* a = node.asApp())
            paths.push_back(a->path);
        else
            paths.insert(paths.end(), node.asFolder()->paths.begin(), node.asFolder()->paths.end());
    }
    return paths;
}

} // namespace veyra::Catalog
