/*
 * Checks how version strings are tidied and ordered. Comparing goes part by part, by value where
 * the parts are numbers, and isNewer must agree with the sign of compare.
 */
#include "core/update/update_version.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(UpdateVersionTest, Normalized)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "v1.2.0", "1.2.0" },
        { "V1.2.0", "1.2.0" },
        { "  \n v2.0\t\n", "2.0" },
        { "\u30001.0\u3000", "1.0" }, // ideographic spaces
        { "vv1", "v1" }, // only the first letter goes
        { "1.0v", "1.0v" },
        { "", "" },
        { "v", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateVersion::normalized(c.in), c.out) << c.in;
}

TEST(UpdateVersionTest, Order)
{
    // a, b, sign of compare(a, b)
    const struct {
        // Leading zeros do not count, so 1.02 equals 1.2. When one version runs out first the
        // longer one is greater, which also puts 1.0.0-beta above 1.0.0. A number sorts below a
        // letter.
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        { "1.10", "1.9", 1 },
        { "1.9", "1.10", -1 },
        { "1.2.0", "1.2.0", 0 },
        { "1.02", "1.2", 0 },
        { "1.2.0", "1.2", 1 },
        { "2", "10", -1 },
        { "0.1.0", "0", 1 },
        { "1.0.0-beta", "1.0.0", 1 },
        { "1.0.10", "1.0.9", 1 },
        { "100000000000000000000001", "99999999999999999999999", 1 }, // beyond 64 bits
        { "1.0", "1.a", -1 },
        { "", "0", -1 },
        { "", "", 0 },
    };
    for (const auto& c : cases) {
        const int r = UpdateVersion::compare(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since just its sign is checked.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(UpdateVersion::isNewer(c.a, c.b), c.sign > 0) << c.a << " vs " << c.b;
    }
}

} // namespace
} // namespace veyra
