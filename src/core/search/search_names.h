#pragma once
// The names an app is found by besides the one its tile shows: the other names of its desktop entry
// or bundle, and the words the user added (Aliases). Plain values; any thread.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace veyra {

struct IndexedApp;

namespace SearchRank {

// The kinds of name, in the order their matches rank within a tier.
enum class NameKind {
    shown, // the display name, the tile's title
    alias, // a word the user added
    otherName, // the untranslated Name of a desktop entry, the file name of a bundle
    genericName, // GenericName, localized and not
    keyword, // one of Keywords, localized and not
    command // the executable's file name
};

struct OtherName {
    NameKind kind;
    std::string text;

    friend bool operator==(const OtherName&, const OtherName&) = default;
};

// An app's other names by its path.
using OtherNames = std::unordered_map<std::string, std::vector<OtherName>>;
// The user's words by app path (the form Aliases::load gives).
using AliasWords = std::map<std::string, std::vector<std::string>>;

// The other names of `apps` and the user's `aliases` (app path -> words), for SearchRank::filter.
std::shared_ptr<const OtherNames> otherNamesOf(
    const std::vector<IndexedApp>& apps, const std::map<std::string, std::vector<std::string>>& aliases);

// Every name of `apps`, shown and other, for SearchRank::warm.
std::vector<std::string> allNames(const std::vector<IndexedApp>& apps);

} // namespace SearchRank
} // namespace veyra
