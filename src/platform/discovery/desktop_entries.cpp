#include "platform/discovery/desktop_entries.h"

#include "core/discovery/app_paths.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>

namespace veyra::DesktopEntries {

namespace {

// Launchers that run the real program: their names say nothing about the app.
constexpr std::string_view wrappers[] = { "env", "sh", "bash", "flatpak", "snap" };

// The names search finds an entry by besides its localized Name, without repeats.
std::vector<SearchRank::OtherName> otherNames(GDesktopAppInfo* info, const char* shown)
{
    using SearchRank::NameKind;
    std::vector<SearchRank::OtherName> out;
    auto add = [&](NameKind kind, const char* text) {
        if (!text || !*text || (shown && std::string_view(text) == shown) || !AppPaths::isValidUtf8(text))
            return;
        if (std::none_of(out.begin(), out.end(), [&](const auto& o) { return o.text == text; }))
            out.push_back({ kind, text });
    };
    auto addList = [&](NameKind kind, char** list) {
        for (char** w = list; w && *w; ++w)
            add(kind, *w);
        g_strfreev(list);
    };
    char* name = g_desktop_app_info_get_string(info, "Name");
    add(NameKind::otherName, name);
    g_free(name);
    add(NameKind::genericName, g_desktop_app_info_get_generic_name(info));
    char* generic = g_desktop_app_info_get_string(info, "GenericName");
    add(NameKind::genericName, generic);
    g_free(generic);
    for (const char* const* w = g_desktop_app_info_get_keywords(info); w && *w; ++w)
        add(NameKind::keyword, *w);
    addList(NameKind::keyword, g_desktop_app_info_get_string_list(info, "Keywords", nullptr));
    if (const char* exe = g_app_info_get_executable(G_APP_INFO(info))) {
        const std::string command = AppPaths::lastComponent(exe);
        if (std::find(std::begin(wrappers), std::end(wrappers), command) == std::end(wrappers))
            add(NameKind::command, command.c_str());
    }
    return out;
}

} // namespace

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
        apps.push_back({ file, name ? name : "", id ? id : "", otherNames(G_DESKTOP_APP_INFO(info), name) });
    }
    g_list_free_full(all, g_object_unref);
    // GIO hands them out in no fixed order; a fixed one keeps equal names in the same place.
    std::sort(apps.begin(), apps.end(), [](const DesktopApp& a, const DesktopApp& b) {
        return a.identifier != b.identifier ? a.identifier < b.identifier : a.path < b.path;
    });
    return apps;
}

} // namespace veyra::DesktopEntries
