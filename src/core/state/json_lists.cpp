#include "core/state/json_lists.h"

#include "core/fs/state_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace veyra::JsonLists {

std::optional<std::vector<std::string>> decodePaths(const nlohmann::json& document)
{
    if (!document.is_array())
        return std::nullopt;
    std::vector<std::string> paths;
    paths.reserve(document.size());
    for (const auto& element : document) {
        if (!element.is_string())
            return std::nullopt;
        paths.push_back(element.get<std::string>());
    }
    return paths;
}

std::optional<Counts> decodeCounts(const nlohmann::json& document)
{
    if (!document.is_object())
        return std::nullopt;
    Counts counts;
    for (const auto& [path, value] : document.items()) {
        std::int64_t count = 0;
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            count = value.get<std::int64_t>();
        } else if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            count = static_cast<std::int64_t>(u);
        } else if (value.is_number_float()) {
            // A whole number written with a fraction part ("3.0") still reads as that integer.
            double d = value.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18)
                return std::nullopt;
            count = static_cast<std::int64_t>(d);
        } else {
            return std::nullopt;
        }
        counts[path] = count;
    }
    return counts;
}

std::vector<std::string> readPaths(const std::filesystem::path& file)
{
    auto document = StateFile::readJson(file);
    if (!document)
        return {};
    return decodePaths(*document).value_or(std::vector<std::string> {});
}

Counts readCounts(const std::filesystem::path& file)
{
    auto document = StateFile::readJson(file);
    if (!document)
        return {};
    return decodeCounts(*document).value_or(Counts {});
}

bool writePaths(const std::filesystem::path& file, const std::vector<std::string>& paths)
{
    return StateFile::writeJson(file, nlohmann::json(paths),
        [](const nlohmann::json& current) { return decodePaths(current).has_value(); });
}

bool writeCounts(const std::filesystem::path& file, const Counts& counts)
{
    auto object = nlohmann::json::object();
    for (const auto& [path, count] : counts)
        object[path] = count;
    return StateFile::writeJson(
        file, object, [](const nlohmann::json& current) { return decodeCounts(current).has_value(); });
}

} // namespace veyra::JsonLists
