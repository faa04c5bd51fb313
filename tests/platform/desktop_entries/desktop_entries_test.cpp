/*
 * Checks which desktop entries are listed from a system and a user's fixture folder, what names
 * they carry, and how they merge with application bundles into one index. Most tests first key the
 * list by identifier, so they do not depend on the order in which entries are found.
 */
#include "platform/discovery/desktop_entries.h"

#include "core/discovery/app_index.h"
#include "platform/discovery/system_app_sources.h"
#include "support/bundle_tree.h"

#include <gtest/gtest.h>

#include <map>

using namespace veyra;

namespace {

// Both paths end in a slash because file names are appended to them directly.
const std::string system = VEYRA_FIXTURES "/desktop/system/applications/";
const std::string home = VEYRA_FIXTURES "/desktop/home/applications/";

// The map sorts by identifier and keeps the first entry if one occurs twice.
std::map<std::string, DesktopApp> byId(const std::vector<DesktopApp>& apps)
{
    std::map<std::string, DesktopApp> out;
    for (const auto& app : apps)
        out.emplace(app.identifier, app);
    return out;
}

TEST(DesktopEntries, ListsWhatTheDesktopWouldShow)
{
    const auto apps = byId(DesktopEntries::list());
    std::vector<std::string> ids;
    for (const auto& [id, app] : apps)
        ids.push_back(id);
    // An exact comparison, so an entry that should stay hidden fails the test just as a missing
    // one does.
    EXPECT_EQ(ids,
        (std::vector<std::string> { "app-2.desktop", "local.qol.vorela.desktop", "org.example.Editor.desktop",
            "shadowed.desktop", "sub-nested.desktop" }));
}

TEST(DesktopEntries, PathIsTheDesktopFileAndNameIsLocalized)
{
    const auto apps = byId(DesktopEntries::list());
    ASSERT_TRUE(apps.count("org.example.Editor.desktop"));
    const auto& editor = apps.at("org.example.Editor.desktop");
    EXPECT_EQ(editor.path, system + "org.example.Editor.desktop");
    EXPECT_EQ(editor.name, "编辑器");
    ASSERT_TRUE(apps.count("sub-nested.desktop"));
    // The identifier is the path below the applications folder with slashes turned into dashes:
    // sub/nested.desktop becomes sub-nested.desktop.
    EXPECT_EQ(apps.at("sub-nested.desktop").path, system + "sub/nested.desktop");
}

TEST(DesktopEntries, EveryOtherNameOfAnEntry)
{
    using SearchRank::NameKind;
    const auto apps = byId(DesktopEntries::list());
    ASSERT_TRUE(apps.count("org.example.Editor.desktop"));
    // The untranslated Name, GenericName and Keywords localized then not (repeats once), the command.
    EXPECT_EQ(apps.at("org.example.Editor.desktop").otherNames,
        (std::vector<SearchRank::OtherName> { { NameKind::otherName, "Editor" },
            { NameKind::genericName, "文本编辑器" }, { NameKind::genericName, "Text Editor" },
            { NameKind::keyword, "文本" }, { NameKind::keyword, "记事本" }, { NameKind::keyword, "text" },
            { NameKind::keyword, "plain" }, { NameKind::command, "true" } }));
}

TEST(DesktopEntries, TheUsersFolderShadowsTheSystemOnes)
{
    const auto apps = byId(DesktopEntries::list());
    ASSERT_TRUE(apps.count("shadowed.desktop"));
    // Path and name are both checked, so the entry must come from the user's file as a whole.
    EXPECT_EQ(apps.at("shadowed.desktop").path, home + "shadowed.desktop");
    EXPECT_EQ(apps.at("shadowed.desktop").name, "Shadowed Home");
}

TEST(DesktopEntries, JoinTheBundlesUnlessLeftOut)
{
    test::BundleTree tree("desktop-collect");
    tree.bundle("Applications/Editor.app", std::string("org.example.Editor.desktop"));
    tree.bundle("Applications/Zeta.app", std::string("org.example.zeta"));
    DiscoveryRoots roots;
    roots.walked = { tree.path("Applications") };

    auto names = [](const std::vector<IndexedApp>& apps) {
        std::vector<std::string> out;
        for (const auto& app : apps)
            out.push_back(app.name);
        return out;
    };
    // The bundle claims the editor's identifier first, so the desktop entry of that ID is left out; Veyra's
    // own entry (the package's, or the one its bundle writes) is never listed.
    const auto with = AppIndex::collect("", SystemAppSources(roots, true));
    // Of the five listed entries, Veyra's own and the editor's drop out, leaving three; the two
    // bundles bring it back to five.
    EXPECT_EQ(
        names(with), (std::vector<std::string> { "App 2", "Editor", "Nested", "Shadowed Home", "Zeta" }));
    // With desktop entries switched off, only the two bundles remain.
    const auto without = AppIndex::collect("", SystemAppSources(roots, false));
    EXPECT_EQ(names(without), (std::vector<std::string> { "Editor", "Zeta" }));
}

} // namespace
