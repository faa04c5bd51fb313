/*
 * Takes paths and names apart as text alone, so a path need not exist to get a result. The
 * extension rules share one suffix check, and the bundle search standardizes its path first, then
 * climbs it a folder at a time with the other helpers.
 */
#include "core/discovery/app_paths.h"

#include <unicode/utf8.h>

#include <vector>

namespace veyra::AppPaths {

namespace {
constexpr std::string_view appExtension = ".app";

// Folds only A to Z by hand, so the answer does not vary with the C locale.
bool endsWithAppIgnoringCase(std::string_view text)
{
    if (text.size() < appExtension.size())
        return false;
    const auto tail = text.substr(text.size() - appExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != appExtension[i])
            return false;
    }
    return true;
}
} // namespace

std::string standardized(std::string_view path)
{
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const auto part = path.substr(start, end - start);
        // "/a/../../b" gives "/b": the first ".." removes "a" and the second has nothing left to
        // remove. The relative "a/../../b" keeps that second one and gives "../b", and a kept ".."
        // is not removed by a later one.
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out(absolute ? 1 : 0, '/');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.push_back('/');
        out.append(parts[i].data(), parts[i].size());
    }
    return out;
}

std::string lastComponent(std::string_view path)
{
    // Stopping at one character keeps the root, so "/" and "//" both give "/" instead of an empty
    // name.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

bool hasAppExtension(std::string_view name)
{
    // The extension is what follows the last dot, and a leading dot starts no extension.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    return name.size() - dot == appExtension.size() && endsWithAppIgnoringCase(name);
}

bool isDesktopEntryPath(std::string_view path)
{
    constexpr std::string_view suffix = ".desktop";
    const std::string name = lastComponent(path);
    // The size must exceed the suffix, so a file named just ".desktop" does not count. Case
    // matters here, unlike for ".app".
    return name.size() > suffix.size() && name.ends_with(suffix) && !hasAppExtension(name);
}

std::string withoutAppSuffix(std::string name)
{
    // A leading dot is no exception here, so ".app" becomes empty although hasAppExtension rejects
    // it.
    if (endsWithAppIgnoringCase(name))
        name.resize(name.size() - appExtension.size());
    return name;
}

std::string bundleLocationOf(std::string_view executablePath)
{
    std::string folder = standardized(executablePath);
    const auto slash = folder.rfind('/');
    // A bare "veyra" gives "." and "/veyra" gives "/"; both are one character long, so the climb
    // below is skipped and they are returned.
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash == 0 ? 1 : slash);
    // The climb starts at the folder, so the executable's own name is not tested, and with nested
    // bundles the innermost wins.
    for (std::string candidate = folder; candidate.size() > 1;) {
        if (hasAppExtension(lastComponent(candidate)))
            return candidate;
        const auto up = candidate.rfind('/');
        if (up == std::string::npos)
            break;
        candidate.resize(up == 0 ? 1 : up);
    }
    return folder;
}

bool isValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // Moves i past the sequence it reads and sets c negative when that sequence is malformed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

} // namespace veyra::AppPaths
