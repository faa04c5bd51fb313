#include "core/catalog/store.h"

#include "core/fs/state_file.h"
#include "core/state/data_folder.h"

#include <nlohmann/json.hpp>

namespace veyra::Store {

std::filesystem::path fileURL()
{
    return dataFolder() / "layout.json";
}

Layout load()
{
    auto document = StateFile::readJson(fileURL());
    if (!document)
        return {};
    return decodeLayout(*document).value_or(Layout {});
}

void save(const Layout& nodes)
{
    StateFile::writeJson(fileURL(), encodeLayout(nodes),
        [](const nlohmann::json& current) { return decodeLayout(current).has_value(); });
}

} // namespace veyra::Store
