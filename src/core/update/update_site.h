#pragma once
// The addresses the updater uses, made from the product website's base address (a build setting: a
// scheme and a host, "https://veyra.example"). An empty base means the build has no updater.

#include <string>
#include <string_view>
#include <vector>

namespace veyra::UpdateSite {

// The base without trailing slashes; empty when the base is empty.
std::string base(std::string_view website);

// base + "/latest.json", then base + "/downloads/latest.json", tried in this order; empty for an empty
// base.
std::vector<std::string> manifestURLs(std::string_view website);

// The website's root, ending in "/"; empty for an empty base.
std::string defaultPageURL(std::string_view website);

} // namespace veyra::UpdateSite
