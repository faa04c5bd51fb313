/*
 * Checks where the data and config folders are placed for different environments, and what a start
 * clears out of them. The XDG variables come first, then the home, and without a home a folder in
 * the shared temporary directory, which is used under its plain name only if it is private to the
 * user. The tests set the process's environment before each call, so the order of setting and
 * asking matters.
 */
#include "core/state/data_folder.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace veyra {
namespace {

// A null pointer means that the variable is unset, an empty string that it is set to nothing.
struct EnvCase {
    const char* xdgData;
    const char* xdgConfig;
    const char* home;
    const char* expectedData;
    const char* expectedConfig;
};

void setOrUnset(const char* name, const char* value)
{
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

TEST(DataFolderTest, FollowsTheXdgVariablesThenTheHome)
{
    // A relative or empty variable is passed over as if it were unset. An absolute one is tidied
    // first: "/x/data/../d/" becomes /x/d before the name is added.
    const EnvCase cases[] = {
        { "/x/data", "/x/config", "/home/u", "/x/data/Vorela", "/x/config/Vorela" },
        { nullptr, nullptr, "/home/u", "/home/u/.local/share/Vorela", "/home/u/.config/Vorela" },
        { "relative/data", "", "/home/u", "/home/u/.local/share/Vorela", "/home/u/.config/Vorela" },
        { "/x/data/../d/", nullptr, "/home/u", "/x/d/Vorela", "/home/u/.config/Vorela" },
    };
    ::unsetenv("TMPDIR");
    for (const auto& c : cases) {
        setOrUnset("XDG_DATA_HOME", c.xdgData);
        setOrUnset("XDG_CONFIG_HOME", c.xdgConfig);
        setOrUnset("HOME", c.home);
        // The guard is needed because streaming a null char pointer is undefined.
        EXPECT_EQ(dataFolder(), std::filesystem::path(c.expectedData)) << (c.xdgData ? c.xdgData : "-");
        EXPECT_EQ(configFolder(), std::filesystem::path(c.expectedConfig));
    }
}

// Without a home the files go to the shared temporary folder: "Vorela" only when it is ours and private.
TEST(DataFolderTest, TheNoHomeFallbackIsOursAndPrivateOrPerUser)
{
    // prepare receives the path of "Vorela" in a fresh temporary folder and sets up what is found
    // there. shared says whether that folder is used or the one with the user's number in its
    // name.
    struct FallbackCase {
        const char* name;
        std::function<void(const std::filesystem::path&)> prepare;
        bool shared;
    };
    const FallbackCase cases[] = {
        { "missing: made private", [](const std::filesystem::path&) {}, true },
        { "ours and private",
            [](const std::filesystem::path& f) {
                std::filesystem::create_directory(f);
                ::chmod(f.c_str(), 0700);
            },
            true },
        { "ours but open to others",
            [](const std::filesystem::path& f) {
                // The mode is set with chmod because the one given at creation is narrowed by the
                // umask.
                std::filesystem::create_directory(f);
                ::chmod(f.c_str(), 0777);
            },
            false },
        { "a link to our private folder",
            [](const std::filesystem::path& f) {
                std::filesystem::create_directory(f.string() + "-real");
                ::chmod((f.string() + "-real").c_str(), 0700);
                // The link is turned down although its target would do: whoever owns the link
                // could point it elsewhere later.
                std::filesystem::create_directory_symlink(f.string() + "-real", f);
            },
            false },
        { "a file", [](const std::filesystem::path& f) { testing::writeText(f, "x"); }, false },
        { "another user's",
            [](const std::filesystem::path& f) {
                std::filesystem::create_directory(f);
                ::chmod(f.c_str(), 0700);
                // Only root can give a folder away. For other users it stays their own private
                // one, so the case then expects the plain name.
                if (::geteuid() == 0)
                    (void)!::chown(f.c_str(), 65534, 65534);
            },
            ::geteuid() != 0 },
    };
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "", 1);
    for (const auto& c : cases) {
        ::unsetenv("TMPDIR");
        // Made while TMPDIR is unset, so that its place doesn't depend on the folder of the round
        // before.
        testing::TempDir tmp;
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        c.prepare(tmp / "Vorela");
        // For user 1000 the second form is "Vorela-1000".
        const auto expected = c.shared ? tmp / "Vorela" : tmp / ("Vorela-" + std::to_string(::geteuid()));
        EXPECT_EQ(dataFolder(), expected) << c.name;
        // Without a home both kinds of file share one folder. This second call also has to accept
        // what the first one may have created.
        EXPECT_EQ(configFolder(), expected) << c.name;
    }
    ::unsetenv("TMPDIR");
}

// 400 SIGKILLs during saves left 111 ".layout.json.XXXXXX" files; a start removes them.
TEST(DataFolderTest, AStartRemovesTheTemporariesOfInterruptedSaves)
{
    testing::TempUserFolders folders;
    const auto data = folders.data(), config = folders.config();
    for (const auto& name : { ".layout.json.Ab12Cd", ".recents.json.000000", ".launch-counts.json.zzzzzz" })
        testing::writeText(data / name, "partial");
    testing::writeText(config / ".settings.json.q1w2e3", "partial");
    testing::writeText(data / "layout.json", "[]");
    // The ending looks like that of a temporary, but .notes.txt is none of the program's files, so
    // it has to stay.
    testing::writeText(data / ".notes.txt.Ab12Cd", "someone else's");
    removeStaleTemporaries();
    std::vector<std::string> left;
    for (const auto& folder : { data, config })
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> { ".notes.txt.Ab12Cd", "layout.json" }));
}

} // namespace
} // namespace veyra
