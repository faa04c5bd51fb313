/*
 * Checks that identifiers are upper-case hex digits grouped 8-4-4-4-12, with the version and
 * variant bits fixed.
 */
#include "core/util/uuid.h"

#include <gtest/gtest.h>

#include <regex>

namespace veyra {
namespace {

TEST(UuidTest, FormatSetsVersionAndVariantInUpperCase)
{
    std::array<std::uint8_t, 16> bytes {};
    // All ones show bits being cleared, F to 4 and F to B; all zeros show them being set, 0 to 4
    // and 0 to 8.
    bytes.fill(0xFF);
    EXPECT_EQ(Uuid::format(bytes), "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");
    bytes.fill(0x00);
    EXPECT_EQ(Uuid::format(bytes), "00000000-0000-4000-8000-000000000000");
}

TEST(UuidTest, FreshIdentifiersAreCanonicalAndDiffer)
{
    const std::regex canonical("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    const auto a = Uuid::make();
    const auto b = Uuid::make();
    EXPECT_TRUE(std::regex_match(a, canonical)) << a;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace veyra
