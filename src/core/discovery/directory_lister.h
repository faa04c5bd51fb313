#pragma once
// The narrow view of the file system the app walk needs: one listing per folder, with the entry types
// the directory itself reports, and a type lookup for entries it could not report.

#include <string>
#include <vector>

namespace veyra {

enum class EntryKind {
    directory,
    symbolicLink,
    other, // a file, a device, or an entry whose type could not be read
    missing, // nothing at that path (only from kindAt)
    unknown, // the listing does not know; ask kindAt (only in listings)
};

struct DirectoryEntry {
    std::string name; // one path component, never "." or ".."
    EntryKind kind = EntryKind::unknown;
};

// Implementations are safe to call from any thread at once.
class DirectoryLister {
public:
    virtual ~DirectoryLister() = default;

    // The immediate entries of `folder` in listing order, hidden ones included. Returns false, leaving
    // `entries` empty, when the folder cannot be listed (missing, unreadable, not a folder).
    virtual bool list(const std::string& folder, std::vector<DirectoryEntry>& entries) const = 0;

    // What is at `path` itself (a final symbolic link is not followed).
    virtual EntryKind kindAt(const std::string& path) const = 0;
};

} // namespace veyra
