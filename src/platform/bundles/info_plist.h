#pragma once
// The string values of a bundle's property lists: "Contents/Info.plist" and the localized
// "InfoPlist.strings" beside it. Reads XML and binary property lists (libplist) and, for the strings
// files, the old text form ("key" = "value";) in UTF-8 or UTF-16. Any thread; no state of its own.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

class InfoPlist {
public:
    // Files larger than this read as absent: no bundle needs more, and a huge file is not parsed.
    static constexpr std::size_t maxFileBytes = 4 * 1024 * 1024;
    // Deeper arrays and dictionaries read as absent: libplist parses them by recursion, and a small
    // file nested a hundred thousand levels deep would overflow the stack.
    static constexpr int maxNestingDepth = 256;
    // Binary property lists whose objects, expanded for every reference to them, would make more nodes
    // than this read as absent too.
    static constexpr std::uint64_t maxNodes = 1 << 20;

    // "<bundlePath>/Contents/Info.plist". Absent when the file is missing, unreadable, not a regular
    // file, larger than maxFileBytes, or not a property list whose top level is a dictionary.
    static std::optional<InfoPlist> read(const std::string& bundlePath);
    // The same for a property list file at any path.
    static std::optional<InfoPlist> readFile(const std::string& filePath);
    // The same for bytes already in memory (XML or binary); absent also when nested deeper than
    // maxNestingDepth or, binary, expanding to more than maxNodes.
    static std::optional<InfoPlist> parse(std::string_view bytes);

    // The localized "InfoPlist.strings" of the first of `languages` (such as "zh_CN", "zh-Hans", "zh")
    // whose "<bundlePath>/Contents/Resources/<language>.lproj/InfoPlist.strings" can be read, in any
    // of the forms above. Absent when none can.
    static std::optional<InfoPlist> readLocalized(
        const std::string& bundlePath, const std::vector<std::string>& languages);
    // One strings file at any path, in any of the forms above.
    static std::optional<InfoPlist> readStringsFile(const std::string& filePath);
    // The path of the strings file readLocalized looks at for one language.
    static std::string localizedStringsPath(const std::string& bundlePath, const std::string& language);
    // The old text form of a strings file, UTF-8 or UTF-16 (with or without a byte-order mark).
    // Absent when the text does not follow the form.
    static std::optional<InfoPlist> parseStrings(std::string_view bytes);

    // The value of a top-level key as UTF-8; absent when the key is missing or its value is not a
    // string.
    std::optional<std::string> string(const char* key) const;

    // The candidate ".lproj" names for the user's language, best first, from LANGUAGE, LC_ALL,
    // LC_MESSAGES and LANG ("zh_CN.UTF-8" gives "zh_CN", "zh-CN", "zh-Hans", "zh"). The C and POSIX
    // locales, or none at all, give English.
    static std::vector<std::string> userLanguages();
    // The same for one locale name.
    static std::vector<std::string> languagesFor(std::string_view locale);

private:
    std::map<std::string, std::string, std::less<>> strings;
};

} // namespace veyra
