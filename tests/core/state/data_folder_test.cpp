#include "core/state/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veyra {
namespace {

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
    const EnvCase cases[] = {
        { "/x/data", "/x/config", "/home/u", "/x/data/Vorela", "/x/config/Vorela" },
        { nullptr, nullptr, "/home/u", "/home/u/.local/share/Vorela", "/home/u/.config/Vorela" },
        { "relative/data", "", "/home/u", "/home/u/.local/share/Vorela", "/home/u/.config/Vorela" },
        { "/x/data/../d/", nullptr, "/home/u", "/x/d/Vorela", "/home/u/.config/Vorela" },
        { nullptr, nullptr, "", "/tmp/Vorela", "/tmp/Vorela" },
    };
    ::unsetenv("TMPDIR");
    for (const auto& c : cases) {
        setOrUnset("XDG_DATA_HOME", c.xdgData);
        setOrUnset("XDG_CONFIG_HOME", c.xdgConfig);
        setOrUnset("HOME", c.home);
        EXPECT_EQ(dataFolder(), std::filesystem::path(c.expectedData)) << (c.xdgData ? c.xdgData : "-");
        EXPECT_EQ(configFolder(), std::filesystem::path(c.expectedConfig));
    }
}

} // namespace
} // namespace veyra
