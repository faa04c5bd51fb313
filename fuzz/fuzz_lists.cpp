// Readers of the path lists (recents, pins, hidden) and of the launch counts.
#include "core/fs/state_file.h"
#include "core/state/json_lists.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto document = veyra::StateFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document)
        return 0;
    // Whatever is read may be written back: the writer must take every document the reader accepts.
    (void)veyra::StateFile::encode(*document);
    if (auto paths = veyra::JsonLists::decodePaths(*document)) {
        auto again = veyra::JsonLists::decodePaths(nlohmann::json(*paths));
        if (!again || *again != *paths)
            std::abort();
    }
    if (auto counts = veyra::JsonLists::decodeCounts(*document)) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [k, v] : *counts)
            object[k] = v;
        auto again = veyra::JsonLists::decodeCounts(object);
        if (!again || *again != *counts)
            std::abort();
    }
    return 0;
}
