#pragma once

#include "core/search/search_names.h"

#include <optional>
#include <string>
#include <vector>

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
    // The other names search finds it by (a desktop entry's untranslated Name, GenericName, Keywords
    // and command; a bundle's file name when it shows another name), without repeats or the name.
    SearchRank::OtherNameList otherNames = {};
};

} // namespace veyra
