/*
 * Decides from paths alone whether a program started from an app bundle should first be moved into
 * an Applications folder. The bundle is found by walking three levels up from the executable, then
 * compared as text with the two accepted folders, so links are not resolved and the disk is not
 * touched.
 */
#include "core/shell/bundle_location.h"

#include <string>

namespace veyra::BundleLocation {

namespace fs = std::filesystem;

namespace {
bool endsWithApp(const std::string& name)
{
    // A bare ".app" has no name before the ending and is refused; the check also keeps the
    // subtraction below from wrapping.
    if (name.size() <= 4)
        return false;
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ending == ".app";
}

// Whether `path` lies strictly inside `folder`; both are normalised absolute paths.
bool inside(const fs::path& path, const fs::path& folder)
{
    const std::string p = path.string();
    std::string f = folder.string();
    // Without the slash, "/Applications2/X.app" would count as inside "/Applications".
    if (!f.empty() && f.back() != '/')
        f += '/';
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}
} // namespace

std::optional<fs::path> enclosingBundle(const fs::path& executable)
{
    if (!executable.is_absolute())
        return std::nullopt;
    const fs::path exe = executable.lexically_normal();
    const fs::path macos = exe.parent_path();
    const fs::path contents = macos.parent_path();
    const fs::path bundle = contents.parent_path();
    if (macos.filename() != "MacOS" || contents.filename() != "Contents" || !endsWithApp(bundle.filename()))
        return std::nullopt;
    return bundle;
}

bool mustDragIntoApplications(const fs::path& executable, const fs::path& home)
{
    const auto bundle = enclosingBundle(executable);
    if (!bundle)
        return false;
    if (inside(*bundle, "/Applications"))
        return false;
    if (home.is_absolute() && inside(*bundle, (home.lexically_normal() / "Applications").lexically_normal()))
        return false;
    return true;
}

} // namespace veyra::BundleLocation
