/*
 * Judges the path's text first and asks `exists` only for a path that passes, so system apps and
 * desktop entries cost no lookup.
 */
#include "core/arrange/deletability.h"

#include <string_view>
#include <sys/stat.h>

namespace veyra::Deletability {

bool fileExists(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0;
}

bool isDeletable(const std::string& path, const FileExists& exists)
{
    const std::string_view p = path;
    if (p.empty() || p.starts_with(systemPrefix) || p.ends_with(desktopEntrySuffix))
        return false;
    std::string receipt = path;
    // A bundle path may already end in a slash.
    if (receipt.back() != '/')
        receipt += '/';
    receipt += receiptPath;
    return exists && exists(receipt);
}

} // namespace veyra::Deletability
