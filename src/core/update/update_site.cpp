/*
 * Builds the updater's addresses from the website's base, which every function first strips of
 * trailing slashes.
 */
#include "core/update/update_site.h"

namespace veyra::UpdateSite {

std::string base(std::string_view website)
{
    // A base made only of slashes ends up empty, and so counts as no updater.
    while (!website.empty() && website.back() == '/')
        website.remove_suffix(1);
    return std::string(website);
}

std::vector<std::string> manifestURLs(std::string_view website)
{
    const std::string root = base(website);
    if (root.empty())
        return {};
    return { root + "/latest.json", root + "/downloads/latest.json" };
}

std::string defaultPageURL(std::string_view website)
{
    const std::string root = base(website);
    return root.empty() ? root : root + "/";
}

} // namespace veyra::UpdateSite
