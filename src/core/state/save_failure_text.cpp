/*
 * Turns an errno value into a sentence for the user, grouping codes that mean the same to them.
 */
#include "core/state/save_failure_text.h"

#include <cerrno>
#include <cstring>

namespace veyra::SaveFailureText {

std::string reason(int error)
{
    switch (error) {
    case ENOSPC:
        return "磁盘已满";
    case EDQUOT:
        return "超出了磁盘配额";
    case EROFS:
        return "磁盘是只读的";
    case EACCES:
    case EPERM:
        return "没有写入的权限";
    case EIO:
        return "磁盘读写出错";
    case ENOENT:
    case ENOTDIR:
        return "保存的文件夹无法建立";
    case EILSEQ:
        return "内容无法编码";
    case EMFILE:
    case ENFILE:
        return "打开的文件太多";
    default:
        // Copied into the returned string at once, since a later strerror call may overwrite the
        // text it points to.
        return std::strerror(error);
    }
}

std::string hint(int error)
{
    return std::string(hintStart) + reason(error);
}

} // namespace veyra::SaveFailureText
