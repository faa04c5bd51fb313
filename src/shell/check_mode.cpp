#include "shell/check_mode.h"

#include "core/state/preferences.h"
#include "platform/discovery/system_app_sources.h"

#include <algorithm>
#include <cstring>

namespace veyra::CheckMode {

namespace {
constexpr const char* option = "--check";
}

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
        out << apps[i].name << '\n';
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
