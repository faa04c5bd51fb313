/*
 * Decides from gathered facts whether an app may be removed and by what means. A path without the
 * desktop suffix goes to the bundle rule; a desktop entry is offered to the Flatpak, snap and
 * AppImage rules in turn, and the first that accepts it wins. A rule that cannot confirm its
 * conditions returns nothing, so an app none accepts is not removable. The identifier checks run
 * before an ID is placed in a command's arguments.
 */
#include "core/arrange/removal_rule.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace veyra::RemovalRule {

namespace {

constexpr std::size_t flatpakIDMaxLength = 255;
constexpr std::size_t flatpakIDMinElements = 3;
constexpr std::size_t snapNameMaxLength = 40;
constexpr std::size_t snapKeyMaxLength = 10;

// "/a/b" gives "/a" and "/a" gives "/"; a path without a slash gives an empty string, which never
// equals a folder the caller has checked to be non-empty.
std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Only the text is lowered, so the suffix must be passed in lower case. The cast matters because
// std::tolower is undefined for negative char values.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
        [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

// Plain ASCII ranges, so the answer does not depend on the locale.
bool isLowerAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

Removal trash(std::vector<std::string> paths)
{
    Removal removal;
    removal.trashPaths = std::move(paths);
    return removal;
}

std::optional<Removal> planBundle(const RemovalFacts& facts, const RemovalPlaces& places)
{
    if (!facts.file)
        return std::nullopt;
    const std::string& real = facts.file->realPath;
    // The Trash receives the bundle's real location, so the rule is asked of that location too: a
    // link in ~/Applications to a bundle elsewhere is not the user's bundle in ~/Applications.
    if (facts.hasStoreReceipt && !facts.path.starts_with(systemPrefix) && !real.starts_with(systemPrefix))
        return trash({ real });
    if (facts.file->ownedByUser && isInside(facts.path, places.homeApplications)
        && isInside(real, places.homeApplications))
        return trash({ real });
    return std::nullopt;
}

std::optional<Removal> planFlatpak(const RemovalFacts& facts, const RemovalPlaces& places)
{
    // The emptiness test keeps an entry with no known folder from matching an installation that is
    // not on this machine.
    const bool user = !places.userFlatpakExports.empty() && facts.entryFolder == places.userFlatpakExports;
    const bool system
        = !places.systemFlatpakExports.empty() && facts.entryFolder == places.systemFlatpakExports;
    if (!(user || system) || !places.flatpak || !facts.flatpakID || !isFlatpakID(*facts.flatpakID))
        return std::nullopt;
    Removal removal;
    removal.method = RemovalMethod::flatpakUninstall;
    removal.program = *places.flatpak;
    // --noninteractive: there is no terminal to answer flatpak's own questions; the system
    // installation still asks for authentication through polkit.
    removal.arguments
        = { "uninstall", user ? "--user" : "--system", "--app", "--noninteractive", *facts.flatpakID };
    return removal;
}

std::optional<Removal> planSnap(const RemovalFacts& facts, const RemovalPlaces& places)
{
    if (places.snapEntries.empty() || facts.entryFolder != places.snapEntries || !places.snap
        || !facts.snapInstance || !isSnapInstance(*facts.snapInstance))
        return std::nullopt;
    Removal removal;
    removal.method = RemovalMethod::snapRemove;
    removal.program = *places.snap;
    removal.arguments = { "remove", *facts.snapInstance };
    return removal;
}

std::optional<Removal> planAppImage(const RemovalFacts& facts, const RemovalPlaces& places)
{
    // The entry's real file must sit directly in the folder too, so a link there to a desktop file
    // elsewhere is refused.
    if (places.userEntries.empty() || facts.entryFolder != places.userEntries || !facts.file
        || !facts.file->isRegularFile || parentOf(facts.file->realPath) != places.userEntries)
        return std::nullopt;
    if (!facts.execProgram || !facts.execProgram->starts_with('/') || !facts.execFile)
        return std::nullopt;
    const FileFacts& image = *facts.execFile;
    // Both the name Exec gives and the file it reaches must be an AppImage: a link called
    // "x.AppImage" to a system program is not one.
    if (!endsWithIgnoringCase(*facts.execProgram, appImageSuffix)
        || !endsWithIgnoringCase(image.realPath, appImageSuffix) || !image.isRegularFile
        || !image.ownedByUser)
        return std::nullopt;
    // Real paths, so the files themselves are moved rather than a link that Exec names.
    return trash({ image.realPath, facts.file->realPath });
}

} // namespace

bool isInside(const std::string& path, const std::string& folder)
{
    // The root already ends in the separator, so the general test below would look for a second
    // slash and fail.
    if (folder == "/")
        return path.size() > 1 && path.starts_with('/');
    // Rules out the folder itself, with or without a trailing slash.
    if (folder.empty() || path.size() <= folder.size() + 1)
        return false;
    // The slash check keeps "/home/u/Applications2/x" from counting as inside
    // "/home/u/Applications".
    return path.starts_with(folder) && path[folder.size()] == '/';
}

bool isFlatpakID(const std::string& id)
{
    if (id.empty() || id.size() > flatpakIDMaxLength)
        return false;
    std::size_t elements = 0;
    std::size_t start = 0;
    // The bound includes the end so that a trailing dot yields one more, empty element: "a.b.c."
    // is refused, while "a.b.c" ends the loop with three.
    while (start <= id.size()) {
        const auto dot = std::min(id.find('.', start), id.size());
        const std::string_view element(id.data() + start, dot - start);
        if (element.empty() || std::isdigit(static_cast<unsigned char>(element.front()))
            || element.front() == '-')
            return false;
        for (const char c : element)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
                return false;
        ++elements;
        start = dot + 1;
    }
    return elements >= flatpakIDMinElements;
}

bool isSnapInstance(const std::string& name)
{
    const auto underscore = name.find('_');
    // Without an underscore, find returns npos and the minimum makes the whole name the snap part.
    const std::string_view snap(name.data(), std::min(underscore, name.size()));
    if (snap.empty() || snap.size() > snapNameMaxLength || snap.front() == '-' || snap.back() == '-'
        || snap.find("--") != std::string_view::npos)
        return false;
    bool letter = false;
    for (const char c : snap) {
        if (!isLowerAlnum(c) && c != '-')
            return false;
        letter = letter || (c >= 'a' && c <= 'z');
    }
    // Digits and hyphens alone are not enough: "123" is refused, "a123" passes.
    if (!letter)
        return false;
    if (underscore == std::string::npos)
        return true;
    // The key starts after the first underscore, so "foo_" fails as empty and "foo_a_b" fails on
    // its second underscore.
    const std::string_view key = std::string_view(name).substr(underscore + 1);
    return !key.empty() && key.size() <= snapKeyMaxLength
        && std::all_of(key.begin(), key.end(), isLowerAlnum);
}

std::optional<Removal> plan(const RemovalFacts& facts, const RemovalPlaces& places)
{
    if (facts.path.empty() || !facts.path.starts_with('/'))
        return std::nullopt;
    // The suffix match is case-sensitive, and any other absolute path is judged as a bundle.
    if (!facts.path.ends_with(desktopEntrySuffix))
        return planBundle(facts, places);
    // An entry is judged by where it was found: an X-Flatpak key outside an installation's exports,
    // or an X-SnapInstanceName outside snapd's folder, is just a key someone wrote.
    if (auto flatpak = planFlatpak(facts, places))
        return flatpak;
    if (auto snap = planSnap(facts, places))
        return snap;
    return planAppImage(facts, places);
}

} // namespace veyra::RemovalRule
