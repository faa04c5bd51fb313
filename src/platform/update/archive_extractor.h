#pragma once
// Unpacks an update archive (zip, or any format libarchive reads) into a folder, writing nothing
// outside it: entry names are checked before anything is written (no "..", no absolute paths), links
// must stay inside, only folders, regular files and links are made (no devices, FIFOs or sockets), and
// the entries' count and their unpacked bytes are bounded, so an archive bomb stops early. Any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace veyra {

struct ArchiveLimits {
    // Far above a Veyra bundle (a few thousand files, some tens of megabytes), far below harm.
    std::uint64_t maxEntries = 20000;
    std::uint64_t maxTotalBytes = 2ULL << 30;
};

namespace ArchiveExtractor {

// Unpacks `archivePath` into the existing folder `destination`. Absent on success, else the reason.
// What was written before a failure stays in `destination`; the caller removes the folder.
std::optional<std::string> extract(
    const std::string& archivePath, const std::string& destination, const ArchiveLimits& limits = {});

} // namespace ArchiveExtractor
} // namespace veyra
