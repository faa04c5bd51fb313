#pragma once
// Durable, atomic replacement of small files, and bounded whole-file reads.
//
// write() puts the bytes in a temporary file beside the target (mode 0600), writes until every byte
// is out, fsyncs it, renames it over the target and fsyncs the folder. Any failure before the rename
// leaves the previous file untouched and removes the temporary file. Thread-safe; blocking.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veyra::AtomicFile {

enum class Step { createTemp, write, fsyncFile, rename, fsyncFolder };

// For tests: called before each step; a non-zero return is taken as that step failing with this
// errno value. An empty hook (the default) injects nothing. Not thread-safe to change while writing.
using FaultHook = std::function<int(Step)>;
void setFaultHook(FaultHook hook);

// True when the new content is in place (the folder's fsync included).
bool write(const std::filesystem::path& target, std::string_view bytes);

// Creates the folder and its parents; false when it does not exist as a folder afterwards.
bool ensureFolder(const std::filesystem::path& folder);

struct ReadResult {
    enum class Status { missing, ok, unreadable };
    Status status = Status::missing;
    std::string bytes; // only with ok
};

// Files larger than this are treated as unreadable rather than loaded.
constexpr std::uintmax_t maxReadBytes = 64u << 20;

ReadResult read(const std::filesystem::path& path, std::uintmax_t limit = maxReadBytes);

// Keeps the file at `path` as "<path>.unreadable", replacing an older such copy. The original's bytes
// are kept even when the process may not read them (a hard link, or a rename as a last resort).
void keepAside(const std::filesystem::path& path);

} // namespace veyra::AtomicFile
