#pragma once
// Words the user added to find an app by ("工作" for 企业微信), held by the Arrangement and stored by
// FileStateStore as "aliases.json" in the data folder: an object from app path to its words. These are
// the pure parts: the words' cleaning and the file's form. Any thread.

#include "core/state/json_lists.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace veyra::Aliases {

// App path -> its words, in the order the user gave them.
using Map = std::map<std::string, std::vector<std::string>>;

// The file's content, cleaned as `parse` cleans words; entries that are not lists of strings, and
// paths that are empty, are skipped. A document that is not an object gives nothing.
Map decode(const nlohmann::json& document);
// The same from the file's text, read without building the document: the words of at most `maxApps`
// apps (the first ones in the file), each cleaned and cut to `maxWords` while it is read. Absent when
// the text is not JSON or not an object.
std::optional<Map> decodeText(std::string_view text);
nlohmann::json encode(const Map& map);
// Whether a file holding `document` (or the text `text`) may be overwritten without keeping it aside.
bool accepts(const nlohmann::json& document);
bool acceptsText(std::string_view text);
// `map` with the apps not in `installed` left out.
Map kept(const Map& map, const std::unordered_set<std::string>& installed);

// What the user typed, as words: split at white space, commas and the Chinese list marks (，、；;),
// each trimmed, repeats dropped, in order. Words longer than `maxWordBytes` are cut at a character
// boundary; at most `maxWords` are kept.
std::vector<std::string> parse(std::string_view text);
// The words for editing again: separated by spaces.
std::string join(const std::vector<std::string>& words);

inline constexpr std::size_t maxWords = 32;
inline constexpr std::size_t maxWordBytes = 256;
// The most apps the file keeps words for.
inline constexpr std::size_t maxApps = JsonLists::appsCap;

} // namespace veyra::Aliases
