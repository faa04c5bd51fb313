/*
 * Merges the names the index holds with the user's words into one map by path, and separately
 * flattens the indexed names alone into a plain list.
 */
#include "core/search/search_names.h"

#include "core/discovery/indexed_app.h"

namespace veyra::SearchRank {

std::shared_ptr<const OtherNames> otherNamesOf(const std::vector<IndexedApp>& apps, const AliasWords& aliases)
{
    auto out = std::make_shared<OtherNames>();
    out->reserve(apps.size());
    for (const auto& app : apps)
        if (!app.otherNames.empty())
            out->emplace(app.path, app.otherNames); // shares the index's list
    // A path absent from `apps` gets an entry too, holding just the user's words.
    for (const auto& [path, words] : aliases) {
        if (words.empty())
            continue;
        // The user's words rank before the entry's own names.
        std::vector<OtherName> names;
        for (const auto& word : words)
            names.push_back({ NameKind::alias, word });
        if (const auto it = out->find(path); it != out->end()) {
            // Copies the names into a new list, so the one shared with the index stays unchanged:
            // words [x] and names [n] give [x, n].
            names.insert(names.end(), it->second.begin(), it->second.end());
            it->second = std::move(names);
        } else {
            out->emplace(path, std::move(names));
        }
    }
    return out;
}

std::vector<std::string> allNames(const std::vector<IndexedApp>& apps)
{
    std::vector<std::string> names;
    names.reserve(apps.size());
    // Repeated names stay in, and the user's words are not included.
    for (const auto& app : apps) {
        names.push_back(app.name);
        for (const auto& other : app.otherNames)
            names.push_back(other.text);
    }
    return names;
}

} // namespace veyra::SearchRank
