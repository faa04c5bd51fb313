#include "shell/check_mode.h"

#include "core/state/preferences.h"
#include "platform/discovery/system_app_sources.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace veyra::CheckMode {

namespace {
constexpr const char* option = "--check";

// A name may hold a line break (a desktop entry's "Name=A\nB"); the report is one app a line, so each
// break shows as a space. Tabs and other characters stay as written.
std::string oneLine(const std::string& name)
{
    // NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR in UTF-8.
    static const std::string_view unicodeBreaks[] = { "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9" };
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (c == '\r' || c == '\n' || c == '\v' || c == '\f') {
            out += ' ';
            i += (c == '\r' && i + 1 < name.size() && name[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        bool replaced = false;
        for (const auto breakText : unicodeBreaks) {
            if (std::string_view(name).substr(i, breakText.size()) == breakText) {
                out += ' ';
                i += breakText.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += name[i++];
    }
    return out;
}
} // namespace

bool requested(int argc, const char* const* argv)
{
    for (int i = 0; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

void print(const AppIndex& index, std::ostream& out)
{
    const auto& apps = index.apps();
    out << "apps " << apps.size() << '\n';
    const std::size_t shown = std::min(apps.size(), maxNames);
    for (std::size_t i = 0; i < shown; ++i)
        out << oneLine(apps[i].name) << '\n';
    out.flush();
}

int run(std::ostream& out)
{
    // Read without registering defaults: an unset key reads as its default.
    const bool includeDesktop = Preferences::includeDesktopEntries();
    AppIndex index(std::make_shared<SystemAppSources>(SystemAppSources::systemRoots(), includeDesktop));
    index.scan();
    print(index, out);
    return 0;
}

} // namespace veyra::CheckMode
