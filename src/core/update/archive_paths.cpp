/*
 * Checks archive names and link targets by splitting them at the slashes and judging the segments,
 * without looking at the disk. An entry name is rebuilt from its segments, while a link target is
 * only accepted or refused.
 */
#include "core/update/archive_paths.h"

#include <vector>

namespace veyra::ArchivePaths {

namespace {
// Drops empty and "." segments, so "a//./b/" gives a and b. The views point into the text of
// `path`, which must outlive them.
std::vector<std::string_view> segments(std::string_view path)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const auto part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            out.push_back(part);
        start = end + 1;
    }
    return out;
}
} // namespace

std::optional<std::string> safeEntryPath(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string out;
    for (const auto part : segments(name)) {
        if (part == "..")
            return std::nullopt;
        if (!out.empty())
            out += '/';
        out += part;
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

bool linkStaysInside(std::string_view entryPath, std::string_view target)
{
    if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos)
        return false;
    // The link lives in its entry's folder: that many real folders lie between it and the top.
    const std::size_t depth = segments(entryPath).size() - (entryPath.empty() ? 0 : 1);
    std::size_t climbs = 0;
    bool descended = false;
    for (const auto part : segments(target)) {
        if (part == "..") {
            if (descended)
                return false;
            ++climbs;
        } else {
            descended = true;
        }
    }
    // For a link at "a/b/link" the depth is 2: "../../c" climbs 2 and passes, "../../../c" climbs
    // 3 and is refused.
    return climbs <= depth;
}

} // namespace veyra::ArchivePaths
