/*
 * Derives the manifest addresses, in a fixed order, and the default page from one base address.
 */
#include "core/update/update_site.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(UpdateSiteTest, AddressesFromTheBase)
{
    // Any number of trailing slashes gives the same addresses, without doubled slashes in the
    // middle.
    for (const char* site :
        { "https://veyra.example", "https://veyra.example/", "https://veyra.example//" }) {
        EXPECT_EQ(UpdateSite::manifestURLs(site),
            (std::vector<std::string> {
                "https://veyra.example/latest.json", "https://veyra.example/downloads/latest.json" }))
            << site;
        EXPECT_EQ(UpdateSite::defaultPageURL(site), "https://veyra.example/") << site;
    }
}

TEST(UpdateSiteTest, AnEmptyBaseMeansNoUpdater)
{
    // A base of only a slash counts as empty too, and yields no addresses.
    EXPECT_TRUE(UpdateSite::manifestURLs("").empty());
    EXPECT_TRUE(UpdateSite::manifestURLs("/").empty());
    EXPECT_EQ(UpdateSite::defaultPageURL(""), "");
}

} // namespace
} // namespace veyra
