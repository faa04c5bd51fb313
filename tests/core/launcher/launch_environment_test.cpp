/*
 * Checks how the environment for child processes is derived by comparing the current entries with
 * those remembered at the start. forChildren() gives the full list, sinceStart() the same
 * difference as a set of changes.
 */
#include "core/launcher/launch_environment.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using Entries = std::vector<std::string>;
using LaunchEnvironment::Changes;

// Children used to lose the user's QT_SCALE_FACTOR, QT_FONT_DPI and QT_STYLE_OVERRIDE: they get the
// environment Veyra was started with, minus only what Veyra set or changed for itself.
TEST(LaunchEnvironmentTest, ChildrenGetTheEnvironmentVeyraWasStartedWith)
{
    // In changes, the first part names variables to remove and the second holds those to set back,
    // with their old values.
    struct EnvCase {
        const char* name;
        Entries start;
        Entries current;
        Entries child;
        Changes changes;
    };
    const Entries user { "HOME=/home/u", "QT_SCALE_FACTOR=2", "QT_FONT_DPI=120", "QT_STYLE_OVERRIDE=fusion",
        "QT_IM_MODULE=fcitx" };
    // An entry splits at its first '=', so "OPTS=a=b" is the variable OPTS with the value "a=b".
    const EnvCase cases[] = {
        { "nothing changed: the user's Qt settings stay", user, user, user, {} },
        { "a variable Veyra set goes", { "HOME=/h" }, { "HOME=/h", "QT_QPA_PLATFORM=offscreen" },
            { "HOME=/h" }, { { "QT_QPA_PLATFORM" }, {} } },
        { "a variable Veyra changed gets its old value", { "QT_QPA_PLATFORM=xcb", "A=1" },
            { "QT_QPA_PLATFORM=offscreen", "A=1" }, { "QT_QPA_PLATFORM=xcb", "A=1" },
            { {}, { { "QT_QPA_PLATFORM", "xcb" } } } },
        { "a variable Veyra removed comes back", { "A=1", "QT_SCALE_FACTOR=2" }, { "A=1" },
            { "A=1", "QT_SCALE_FACTOR=2" }, { {}, { { "QT_SCALE_FACTOR", "2" } } } },
        { "a value with '=' in it", { "OPTS=a=b" }, { "OPTS=a=c" }, { "OPTS=a=b" },
            { {}, { { "OPTS", "a=b" } } } },
        { "empty", {}, {}, {}, {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LaunchEnvironment::forChildren(c.current, c.start), c.child) << c.name;
        EXPECT_EQ(LaunchEnvironment::sinceStart(c.current, c.start), c.changes) << c.name;
    }
}

TEST(LaunchEnvironmentTest, TheStartIsTakenOnce)
{
    const char* first[] = { "A=1", nullptr };
    const char* second[] = { "B=2", nullptr };
    // The start is kept for the whole process, not per test, so an earlier rememberStart()
    // anywhere in the same run would make this test fail.
    LaunchEnvironment::rememberStart(first);
    LaunchEnvironment::rememberStart(second);
    ASSERT_TRUE(LaunchEnvironment::start());
    EXPECT_EQ(*LaunchEnvironment::start(), Entries { "A=1" });
}

} // namespace
} // namespace veyra
