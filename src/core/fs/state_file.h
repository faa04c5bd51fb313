#pragma once
// The one road by which the stores read and write the user's JSON files.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>

namespace veyra::StateFile {

// Arrays and objects nested deeper than this make a document unreadable: none of the user's files
// needs more than a few levels, and writing a deep document back would recurse that deep.
constexpr int maxNesting = 64;

// Parses JSON text; absent when it is not JSON (including bytes that are not UTF-8) or nests deeper
// than maxNesting.
std::optional<nlohmann::json> parse(std::string_view bytes);

// The parsed document; absent when the file is missing, unreadable, too large or not JSON
// (including bytes that are not UTF-8).
std::optional<nlohmann::json> readJson(const std::filesystem::path& path);

// Compact JSON text; absent when the value cannot be encoded (a string that is not UTF-8).
std::optional<std::string> encode(const nlohmann::json& value);

// Writes `value` atomically, creating the folder first. When the file already there cannot be read, or
// `accepts` rejects what it holds, it is first kept as "<name>.unreadable", so a file the program could
// not understand is never silently destroyed. Returns whether the write took effect.
bool writeJson(const std::filesystem::path& path, const nlohmann::json& value,
    const std::function<bool(const nlohmann::json&)>& accepts);

} // namespace veyra::StateFile
