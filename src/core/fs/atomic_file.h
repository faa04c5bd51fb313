#pragma once
// Durable, atomic replacement of small files, and bounded whole-file reads.
//
// write() puts the bytes in a temporary file beside the target, writes until every byte is out, fsyncs
// it, renames it over the target and fsyncs the folder. Any failure before the rename leaves the
// previous file untouched and removes the temporary file. A target that is a symbolic link (a dotfiles
// manager's) is followed unless the caller asks for the link to be replaced (see Links): the file it
// ends at is replaced, in that file's folder, and the link stays.
// The new file keeps the replaced file's permission bits; a new file gets 0600. Thread-safe; blocking.
//
// read() and every other look at a target accept regular files only and never block on one that is
// not (a FIFO in place of a state file is unreadable, not a hang).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veyra::AtomicFile {

enum class Step { createTemp, write, fsyncFile, rename, fsyncFolder };

// For tests: called before each step; a non-zero return is taken as that step failing with this
// errno value. An empty hook (the default) injects nothing. May be changed while another thread
// writes; that write sees the old hook or the new one.
using FaultHook = std::function<int(Step)>;
void setFaultHook(FaultHook hook);

// What a symbolic link at the target means to a write: the user's own file kept elsewhere (a dotfiles
// manager's), or something planted in a place that is ours, which is replaced by a regular file while
// what it points at stays as it was.
enum class Links { follow, replace };

// True when the new content is in place (the folder's fsync included).
bool write(const std::filesystem::path& target, std::string_view bytes, Links links = Links::follow);

// Creates the folder and its parents; false when it does not exist as a folder afterwards.
bool ensureFolder(const std::filesystem::path& folder);

// Why the last write() or ensureFolder() of this thread failed, as an errno value; 0 when it
// succeeded. Writers built on these read it to say why a save did not land, and note with
// setLastError() a failure of their own that comes before either (content that cannot be encoded).
int lastError();
void setLastError(int error);

struct ReadResult {
    enum class Status { missing, ok, unreadable };
    Status status = Status::missing;
    std::string bytes; // only with ok
};

// Files larger than this are treated as unreadable rather than loaded.
constexpr std::uintmax_t maxReadBytes = 64u << 20;

ReadResult read(const std::filesystem::path& path, std::uintmax_t limit = maxReadBytes);

// Keeps the file at `path` (its link target, when it is a link) as "<file>.unreadable", replacing an
// older such copy, and returns the copy's path (empty when nothing could be kept). The original's bytes
// are kept even when the process may not read them (a hard link, or a rename as a last resort).
std::filesystem::path keepAside(const std::filesystem::path& path);

// The file a write to `path` replaces: `path` with its symbolic links followed (at most
// `maxLinkHops`), also when the last one dangles; `path` itself when it is no link.
constexpr int maxLinkHops = 40;
std::filesystem::path resolveLinks(const std::filesystem::path& path);

// Removes the temporary files that interrupted writes to `target` left beside it (".<name>.XXXXXX",
// regular files owned by this user), and the staged name of an interrupted keepAside() while it still
// names the target or its copy. Only safe while no other write to `target` is under way: call it at
// start, once this process is the only writer.
void removeStaleTemporaries(const std::filesystem::path& target);

} // namespace veyra::AtomicFile
