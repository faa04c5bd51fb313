#pragma once
// The small JSON files of the user state: arrays of paths and an object of launch counts.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veyra::JsonLists {

using Counts = std::map<std::string, std::int64_t>;

// Decoders: absent unless the document has exactly that shape.
std::optional<std::vector<std::string>> decodePaths(const nlohmann::json& document);
std::optional<Counts> decodeCounts(const nlohmann::json& document);

// Empty when the file is missing, unreadable or of another shape.
std::vector<std::string> readPaths(const std::filesystem::path& file);
Counts readCounts(const std::filesystem::path& file);

// Atomic; whether the write took effect (AtomicFile::lastError() says why not). A file of the wrong
// shape is kept aside before it is replaced.
bool writePaths(const std::filesystem::path& file, const std::vector<std::string>& paths);
bool writeCounts(const std::filesystem::path& file, const Counts& counts);

} // namespace veyra::JsonLists
