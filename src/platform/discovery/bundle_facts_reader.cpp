/*
 * Turns a bundle path into its identifier and localized name, parsing property lists only when
 * file stamps differ from the cached ones. read() takes stamps, answers from the cache on a match,
 * and otherwise parses and stores a new entry. The mutex guards the cache but is not held while
 * parsing, so two threads may parse the same bundle and the last to store wins.
 */
#include "platform/discovery/bundle_facts_reader.h"

#include "core/discovery/app_paths.h"
#include "platform/bundles/info_plist.h"

#include <sys/stat.h>

namespace veyra {

namespace {
constexpr const char* infoPlistPath = "/Contents/Info.plist";
constexpr const char* resourcesPath = "/Contents/Resources";
constexpr const char* identifierKey = "CFBundleIdentifier";
constexpr const char* displayNameKey = "CFBundleDisplayName";
constexpr const char* bundleNameKey = "CFBundleName";

std::int64_t nanoseconds(const timespec& t)
{
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
} // namespace

// A capacity of 0 becomes 1; otherwise read() would erase begin() of an empty map.
BundleFactsReader::BundleFactsReader(std::vector<std::string> languages, std::size_t capacity)
    : languages(std::move(languages))
    , capacity(capacity > 0 ? capacity : 1)
{
}

// A failed stat gives the default stamp, and two of those compare equal, so a missing file stays
// cached as missing until it appears.
BundleFactsReader::FileStamp BundleFactsReader::stamp(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return { true, std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_size),
        nanoseconds(st.st_mtim), nanoseconds(st.st_ctim) };
}

BundleFacts BundleFactsReader::read(const std::string& bundlePath) const
{
    // The stamps cost two stats; a parse costs tens of microseconds, so a rescan over unchanged
    // bundles is mostly the walk. A new localized folder changes the Resources folder's time.
    Entry fresh;
    // Stamped before parsing: a file changed meanwhile is stored under its older stamp, so the
    // next read parses again.
    fresh.info = stamp(bundlePath + infoPlistPath);
    fresh.resources = stamp(bundlePath + resourcesPath);
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(bundlePath); it != cache.end()) {
            const Entry& old = it->second;
            if (old.info == fresh.info && old.resources == fresh.resources
                && (old.stringsPath.empty() || stamp(old.stringsPath) == old.strings))
                return old.facts;
        }
    }

    if (fresh.info.exists)
        if (auto info = InfoPlist::read(bundlePath))
            fresh.facts.identifier = info->string(identifierKey);
    if (fresh.resources.exists) {
        for (const auto& language : languages) {
            const std::string path = InfoPlist::localizedStringsPath(bundlePath, language);
            const FileStamp strings = stamp(path);
            if (!strings.exists)
                continue;
            auto list = InfoPlist::readStringsFile(path);
            if (!list)
                continue;
            fresh.stringsPath = path;
            fresh.strings = strings;
            fresh.facts.localizedName = list->string(displayNameKey);
            if (!fresh.facts.localizedName)
                fresh.facts.localizedName = list->string(bundleNameKey);
            // A strings file saved in a legacy encoding would show as garbage; the file name is better.
            if (fresh.facts.localizedName && !AppPaths::isValidUtf8(*fresh.facts.localizedName))
                fresh.facts.localizedName.reset();
            // The first file that parses ends the search, even when it yields no usable name.
            break;
        }
    }

    std::lock_guard lock(mutex);
    // Replacing a known bundle evicts nothing. With capacity 2 and two bundles held, a third path
    // first drops one.
    if (cache.size() >= capacity && !cache.count(bundlePath))
        cache.erase(cache.begin());
    cache.insert_or_assign(bundlePath, fresh);
    return fresh.facts;
}

std::size_t BundleFactsReader::cachedCount() const
{
    std::lock_guard lock(mutex);
    return cache.size();
}

} // namespace veyra
