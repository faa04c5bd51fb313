#pragma once
// Directory listing straight from the directory: one readdir pass per folder, entry types from d_type,
// lstat only when the file system does not report a type. Entries come sorted by their bytes: the
// order readdir gives is the file system's hash order, and the first of two copies of an app must not
// depend on it. Any thread.

#include "core/discovery/directory_lister.h"

namespace veyra {

class PosixDirectoryLister final : public DirectoryLister {
public:
    bool list(const std::string& folder, std::vector<DirectoryEntry>& entries) const override;
    EntryKind kindAt(const std::string& path) const override;
};

} // namespace veyra
