#pragma once
// The small JSON files of the user state: arrays of paths and an object of launch counts.
//
// Every read keeps at most a cap of entries, and keeps only those while it reads: the rest of a file
// that holds more is still read to check its shape (a file of another shape reads as empty, as
// before), but costs no memory. The next write holds what was read.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra::JsonLists {

using Counts = std::map<std::string, std::int64_t>;

// The most apps a file keeps one entry each for (hidden apps, launch counts, aliases): far more apps
// than a machine has installed, so only a file filled by something else reaches it.
inline constexpr std::size_t appsCap = 100'000;
// No cap, for a decoder whose caller keeps everything it is given.
inline constexpr std::size_t noCap = SIZE_MAX;

// Decoders: absent unless the document has exactly that shape.
std::optional<std::vector<std::string>> decodePaths(const nlohmann::json& document);
std::optional<Counts> decodeCounts(const nlohmann::json& document);
// The same from the file's text, keeping the first `cap` paths (the first `cap` distinct paths of the
// counts, a later count of one of them replacing its earlier one, as a JSON object reads).
std::optional<std::vector<std::string>> decodePaths(std::string_view text, std::size_t cap);
std::optional<Counts> decodeCounts(std::string_view text, std::size_t cap);

// Empty when the file is missing, unreadable or of another shape; at most `cap` entries.
std::vector<std::string> readPaths(const std::filesystem::path& file, std::size_t cap);
Counts readCounts(const std::filesystem::path& file, std::size_t cap = appsCap);

// Atomic; whether the write took effect (AtomicFile::lastError() says why not). A file of the wrong
// shape is kept aside before it is replaced; one of the right shape that held more than its cap is
// not: what was read of it is what it holds from now on.
bool writePaths(const std::filesystem::path& file, const std::vector<std::string>& paths);
bool writeCounts(const std::filesystem::path& file, const Counts& counts);

} // namespace veyra::JsonLists
