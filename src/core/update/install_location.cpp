/*
 * Works out from path text where the program is installed and writes the desktop entry that starts
 * it. `bundleOf` finds the bundle around an executable, `isInApplicationsFolder` tells whether a
 * bundle lies in one of two Applications folders, and `desktopEntry` builds the entry as text,
 * escaping the paths put into it. Nothing here writes a file.
 */
#include "core/update/install_location.h"

#include "core/discovery/app_paths.h"

namespace veyra::InstallLocation {

namespace {
constexpr std::string_view macOSFolder = "/Contents/MacOS/";

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// A string value of a desktop entry: backslashes, line breaks and tabs escaped.
std::string entryValue(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One argument of an Exec line: in double quotes, with the characters that are special inside them
// escaped by a backslash, and "%" doubled, since field codes begin with it.
std::string execArgument(std::string_view path)
{
    std::string out = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}
} // namespace

std::optional<std::string> bundleOf(std::string_view executablePath)
{
    const std::string exe = AppPaths::standardized(executablePath);
    const auto at = exe.rfind(macOSFolder);
    // The executable must sit directly in the folder: "/opt/X.app/Contents/MacOS/x" leaves
    // "/opt/X.app", while a further slash or an empty name after the folder gives nothing. The
    // npos test has to come first, as the others add to `at`.
    if (at == std::string::npos || exe.find('/', at + macOSFolder.size()) != std::string::npos
        || at + macOSFolder.size() == exe.size())
        return std::nullopt;
    std::string bundle = exe.substr(0, at);
    if (!AppPaths::hasAppExtension(AppPaths::lastComponent(bundle)))
        return std::nullopt;
    return bundle;
}

bool isInApplicationsFolder(std::string_view bundlePath, std::string_view home)
{
    const std::string path = AppPaths::standardized(bundlePath);
    // The closing slash keeps a sibling such as "/ApplicationsOld/X.app" from matching.
    if (startsWith(path, "/Applications/"))
        return true;
    const std::string homeApps = AppPaths::standardized(home) + "/Applications/";
    return !home.empty() && startsWith(path, homeApps);
}

std::string desktopEntry(
    std::string_view bundlePath, std::string_view executablePath, std::string_view iconPath)
{
    std::string out = "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Version=1.4\n"
                      "Name=Veyra\n"
                      "GenericName=Application Launcher\n"
                      "GenericName[zh_CN]=应用启动器\n"
                      "Comment=Full-screen application launcher\n"
                      "Categories=Utility;\n"
                      "StartupNotify=false\n";
    // Two layers of escaping, in this order: the argument is quoted first, then the result is
    // escaped as a string value, since a reader undoes them the other way round. A "$" in the path
    // becomes "\$" and then "\\$"; a single backslash ends up as four.
    out += "Exec=" + entryValue(execArgument(executablePath)) + "\n";
    if (!iconPath.empty())
        out += "Icon=" + entryValue(iconPath) + "\n";
    // Written unescaped by the Exec rules, because this is a plain string value and not a command
    // line.
    out += "X-Veyra-Bundle=" + entryValue(bundlePath) + "\n";
    return out;
}

} // namespace veyra::InstallLocation
