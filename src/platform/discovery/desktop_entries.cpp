#include "platform/discovery/desktop_entries.h"

#include "core/discovery/app_paths.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>

namespace veyra::DesktopEntries {

std::vector<DesktopApp> list()
{
    std::vector<DesktopApp> apps;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        auto* info = static_cast<GAppInfo*>(item->data);
        if (!G_IS_DESKTOP_APP_INFO(info) || !g_app_info_should_show(info))
            continue;
        const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
        const char* id = g_app_info_get_id(info);
        const char* name = g_app_info_get_name(info);
        if (!file || !*file || !AppPaths::isValidUtf8(file))
            continue;
        apps.push_back({ file, name ? name : "", id ? id : "" });
    }
    g_list_free_full(all, g_object_unref);
    // GIO hands them out in no fixed order; a fixed one keeps equal names in the same place.
    std::sort(apps.begin(), apps.end(), [](const DesktopApp& a, const DesktopApp& b) {
        return a.identifier != b.identifier ? a.identifier < b.identifier : a.path < b.path;
    });
    return apps;
}

} // namespace veyra::DesktopEntries
