#pragma once
// The names an app is found by besides the one its tile shows: the other names of its desktop entry
// or bundle, and the words the user added (Aliases). Plain values; any thread.

#include <initializer_list>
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

// A list of other names that copies share: the index, the entries kept for the next scan and the
// search's map hold one list, not a copy each (at tens of thousands of apps that is tens of MiB).
// Reads like a const vector; a change copies the list first unless this copy is its only holder.
class OtherNameList {
public:
    using value_type = OtherName;
    using const_iterator = std::vector<OtherName>::const_iterator;
    using iterator = const_iterator;
    using size_type = std::size_t;

    OtherNameList() = default;
    OtherNameList(std::vector<OtherName> names) // NOLINT(google-explicit-constructor): reads as one
        : list(names.empty() ? nullptr : std::make_shared<const std::vector<OtherName>>(std::move(names)))
    {
    }
    OtherNameList(std::initializer_list<OtherName> names)
        : OtherNameList(std::vector<OtherName>(names))
    {
    }

    const std::vector<OtherName>& items() const { return list ? *list : none(); }
    operator const std::vector<OtherName>&() const { return items(); } // NOLINT(google-explicit-constructor)
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    std::size_t size() const { return list ? list->size() : 0; }
    bool empty() const { return !list || list->empty(); }
    const OtherName& operator[](std::size_t i) const { return (*list)[i]; }

    void push_back(OtherName name)
    {
        auto names = list ? std::vector<OtherName>(*list) : std::vector<OtherName>();
        names.push_back(std::move(name));
        list = std::make_shared<const std::vector<OtherName>>(std::move(names));
    }

    // Whether both hold the very same list (not only equal names).
    bool sharesWith(const OtherNameList& other) const { return list && list == other.list; }

    friend bool operator==(const OtherNameList& a, const OtherNameList& b) { return a.items() == b.items(); }
    friend bool operator==(const OtherNameList& a, const std::vector<OtherName>& b) { return a.items() == b; }

private:
    static const std::vector<OtherName>& none()
    {
        static const std::vector<OtherName> empty;
        return empty;
    }
    std::shared_ptr<const std::vector<OtherName>> list;
};

// An app's other names by its path.
using OtherNames = std::unordered_map<std::string, OtherNameList>;
// The user's words by app path (the form Aliases::load gives).
using AliasWords = std::map<std::string, std::vector<std::string>>;

// The other names of `apps` and the user's `aliases` (app path -> words), for SearchRank::filter.
std::shared_ptr<const OtherNames> otherNamesOf(
    const std::vector<IndexedApp>& apps, const std::map<std::string, std::vector<std::string>>& aliases);

// Every name of `apps`, shown and other, for SearchRank::warm.
std::vector<std::string> allNames(const std::vector<IndexedApp>& apps);

} // namespace SearchRank
} // namespace veyra
