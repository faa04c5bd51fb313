#pragma once
// Moving a file or folder to the user's Trash (the freedesktop Trash, through GIO). The grid takes a
// `Trash::Function` so tests can stand in a fake. Any thread (the call blocks briefly).

#include <functional>
#include <string>

namespace veyra::Trash {

// Moves `path` to the Trash. On failure returns false and sets `error` to a readable reason; nothing
// has been moved then.
using Function = std::function<bool(const std::string& path, std::string& error)>;

bool moveToTrash(const std::string& path, std::string& error);

} // namespace veyra::Trash
