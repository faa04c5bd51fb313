#include "platform/workspace/trash.h"

#include <gio/gio.h>

namespace veyra::Trash {

bool moveToTrash(const std::string& path, std::string& error)
{
    if (path.empty()) {
        error = "empty path";
        return false;
    }
    GFile* file = g_file_new_for_path(path.c_str());
    GError* failure = nullptr;
    const bool moved = g_file_trash(file, nullptr, &failure);
    if (!moved)
        error = failure && failure->message ? failure->message : "the file could not be moved to the Trash";
    if (failure)
        g_error_free(failure);
    g_object_unref(file);
    return moved;
}

} // namespace veyra::Trash
