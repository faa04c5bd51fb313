#pragma once
// The identifier and localized name of bundles, read from their property lists and kept while the
// files stay the same. Thread-safe: collect may run on any thread, several at once.

#include "core/discovery/app_sources.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace veyra {

class BundleFactsReader {
public:
    // Beyond this many bundles the cache forgets an arbitrary one per new bundle.
    static constexpr std::size_t maxCachedBundles = 8192;

    // `languages`: the ".lproj" names to look in for a localized name, best first. `capacity`: how
    // many bundles the cache holds at most.
    explicit BundleFactsReader(std::vector<std::string> languages, std::size_t capacity = maxCachedBundles);

    // "CFBundleIdentifier" of Contents/Info.plist, and "CFBundleDisplayName" (else "CFBundleName") of
    // the first readable localized InfoPlist.strings. A bundle's results are read again when its
    // Info.plist, its Resources folder or the strings file used changes size, time or identity.
    BundleFacts read(const std::string& bundlePath) const;

    std::size_t cachedCount() const;

private:
    struct FileStamp {
        bool exists = false;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0, changed = 0; // nanoseconds
        bool operator==(const FileStamp&) const = default;
    };
    struct Entry {
        FileStamp info, resources, strings;
        std::string stringsPath; // empty when no localized strings file was read
        BundleFacts facts;
    };
    static FileStamp stamp(const std::string& path);

    std::vector<std::string> languages;
    std::size_t capacity;
    mutable std::mutex mutex;
    mutable std::unordered_map<std::string, Entry> cache;
};

} // namespace veyra
