/*
 * Checks the nesting limit that StateFile::parse() puts on JSON. nested() builds brackets of a
 * given depth, and the table places them at the cap, beyond it, and inside strings, where they
 * must not count.
 */
#include "core/fs/state_file.h"

#include <gtest/gtest.h>

#include <string>

namespace veyra {
namespace {

// nested(2) gives "[[]]"; `inner` goes between the innermost pair.
std::string nested(int depth, const std::string& inner = "")
{
    return std::string(static_cast<std::size_t>(depth), '[') + inner
        + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(StateFileTest, NestingDeeperThanTheCapIsNoJson)
{
    struct DepthCase {
        const char* name;
        std::string text;
        bool parses;
    };
    const int cap = StateFile::maxNesting;
    // The object around nested(cap) makes cap + 1 levels. The last row opens three arrays side by
    // side, so a closing bracket has to lower the depth again.
    const DepthCase cases[] = {
        { "at the cap", nested(cap), true },
        { "one deeper", nested(cap + 1), false },
        { "objects count too", std::string("{\"a\":") + nested(cap) + "}", false },
        { "60,000 levels", nested(60000), false },
        { "brackets in strings do not count", "[\"" + std::string(1000, '[') + "\"]", true },
        { "an escaped quote does not end the string", "[\"\\\"" + std::string(1000, '{') + "\"]", true },
        { "wide is not deep", "[" + std::string(1000, ' ') + "[],[],[]]", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateFile::parse(c.text).has_value(), c.parses) << c.name;
}

} // namespace
} // namespace veyra
