#pragma once
// Path and name rules of the app index, as plain string operations (no file-system access).

#include <string>
#include <string_view>

namespace veyra::AppPaths {

// Removes "." segments, empty segments and trailing slashes, and resolves ".." against the segment
// before it (".." above the root stays at the root). Links are not resolved. A relative path stays
// relative; an empty one stays empty.
std::string standardized(std::string_view path);

// The last path component ("/a/B.app/" gives "B.app"); the path itself when it has no slash.
std::string lastComponent(std::string_view path);

// Whether the name's extension, ignoring ASCII case, is "app" ("X.APP" yes, ".app" and "app" no).
bool hasAppExtension(std::string_view name);

// The name with a trailing ".app" (any case) removed; other letters keep their case.
std::string withoutAppSuffix(std::string name);

// The nearest enclosing folder whose name has the ".app" extension
// ("/x/Veyra.app/Contents/MacOS/veyra" gives "/x/Veyra.app"), else the executable's own folder.
std::string bundleLocationOf(std::string_view executablePath);

// Whether an app's path is a desktop entry's (the desktop file, "…/x.desktop") rather than a bundle's.
bool isDesktopEntryPath(std::string_view path);

bool isValidUtf8(std::string_view text);

} // namespace veyra::AppPaths
