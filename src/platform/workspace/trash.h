#pragma once
// Moving a file or folder to the user's Trash (the freedesktop Trash, through GIO). The grid takes a
// `Trash::Function` so tests can stand in a fake. Any thread (the call blocks briefly).

#include <functional>
#include <optional>
#include <string>

namespace veyra::Trash {

// Moves `path` to the Trash. On failure returns false and sets `error` to a readable reason; nothing
// has been moved then.
using Function = std::function<bool(const std::string& path, std::string& error)>;

// A move counts only when the Trash can give the file back: once GIO is done, the entry it made is
// looked up (by the file's device and inode, in the home Trash and in the Trash of the file's own
// volume) and its info file must be a "[Trash Info]" with a Path. GIO on a full disk leaves that file
// empty and still answers success; the file is then moved back to `path`, the broken info file
// removed, and the move fails. An entry that cannot be found at all is taken on GIO's word.
bool moveToTrash(const std::string& path, std::string& error);

// The same with `move` in GIO's place (for tests: a move that leaves the Trash as a full disk does).
bool moveToTrashWith(const std::string& path, std::string& error, const Function& move);

// What a file is whatever its name (its device and inode), which a move into the Trash keeps.
struct Identity {
    unsigned long long device = 0, inode = 0;
};
std::optional<Identity> identityOf(const std::string& path);

// Moves the file of `identity`, trashed from `path` a moment ago, back to `path` (unless something
// took that place since) and removes its info file; false with a reason when it cannot.
bool putBack(const std::string& path, const Identity& identity, std::string& error);

} // namespace veyra::Trash
