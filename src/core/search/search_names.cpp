#include "core/search/search_names.h"

#include "core/discovery/indexed_app.h"

namespace veyra::SearchRank {

std::shared_ptr<const OtherNames> otherNamesOf(const std::vector<IndexedApp>& apps, const AliasWords& aliases)
{
    auto out = std::make_shared<OtherNames>();
    for (const auto& [path, words] : aliases)
        for (const auto& word : words)
            (*out)[path].push_back({ NameKind::alias, word });
    for (const auto& app : apps)
        if (!app.otherNames.empty()) {
            auto& names = (*out)[app.path];
            names.insert(names.end(), app.otherNames.begin(), app.otherNames.end());
        }
    return out;
}

std::vector<std::string> allNames(const std::vector<IndexedApp>& apps)
{
    std::vector<std::string> names;
    names.reserve(apps.size());
    for (const auto& app : apps) {
        names.push_back(app.name);
        for (const auto& other : app.otherNames)
            names.push_back(other.text);
    }
    return names;
}

} // namespace veyra::SearchRank
