/*
 * Keeps no list in memory: hiding or unhiding loads the file, edits the vector and writes it back,
 * so two overlapping calls would lose one edit.
 */
#include "core/state/hidden_apps.h"

#include "core/state/json_lists.h"
#include "core/state/recents.h"

namespace veyra::HiddenApps {

std::filesystem::path fileURL()
{
    return Recents::supportRoot() / "hidden.json";
}

std::vector<std::string> load()
{
    return JsonLists::readPaths(fileURL(), hiddenCap);
}

void hide(const std::string& path)
{
    auto hidden = load();
    // Erasing first keeps each path unique: hiding b in [a, b] gives [b, a].
    std::erase(hidden, path);
    hidden.insert(hidden.begin(), path);
    if (hidden.size() > hiddenCap)
        hidden.resize(hiddenCap);
    JsonLists::writePaths(fileURL(), hidden);
}

void unhide(const std::string& path)
{
    auto hidden = load();
    std::erase(hidden, path);
    JsonLists::writePaths(fileURL(), hidden);
}

void unhideAll()
{
    JsonLists::writePaths(fileURL(), {});
}

void prune(const std::unordered_set<std::string>& installed)
{
    std::vector<std::string> kept;
    for (const auto& path : load())
        if (installed.count(path))
            kept.push_back(path);
    // Filtering keeps the order, so the lists differ only when a path was dropped.
    if (kept != load())
        JsonLists::writePaths(fileURL(), kept);
}

} // namespace veyra::HiddenApps
