#pragma once
// What a file looked like when it was read: enough to tell, without reading it again, whether it is
// still the same file with the same contents. A plain value.

#include <cstdint>

namespace veyra {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    // Modification and status-change times in nanoseconds since the epoch; the status change catches
    // a file replaced by a rename that kept the old modification time (cp -p, package managers).
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace veyra
