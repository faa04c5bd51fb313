#pragma once

#include <optional>
#include <string>

namespace veyra {

// One application the launcher can show. A plain value; no equality or ordering of its own.
struct IndexedApp {
    IndexedApp(std::string path, std::string name, std::optional<std::string> bundleID = std::nullopt)
        : path(std::move(path))
        , name(std::move(name))
        , bundleID(std::move(bundleID))
    {
    }

    // Absolute and standardized (no "." or ".." segments, links not resolved): the app's identity.
    std::string path;
    // The user-visible name, without a trailing ".app".
    std::string name;
    // The bundle identifier (a desktop entry's desktop-file ID); absent when the item declares none.
    std::optional<std::string> bundleID;
};

} // namespace veyra
