/*
 * Checks the rule that decides whether an app bundle can be deleted, first against a fixed set of
 * receipt paths through an injected lookup, then against real files in a temporary folder. The
 * first test covers the rule's cases without touching the disk, and the second covers the default
 * lookup.
 */
#include "core/arrange/deletability.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

namespace veyra {
namespace {

TEST(DeletabilityTest, OnlyBundlesWithAReceiptOutsideTheSystemFolder)
{
    const std::set<std::string> files {
        "/Applications/Store.app/Contents/_MASReceipt/receipt",
        "/System/Applications/Mail.app/Contents/_MASReceipt/receipt",
        "/usr/share/applications/x.desktop/Contents/_MASReceipt/receipt",
        "/opt/Slash.app/Contents/_MASReceipt/receipt",
    };
    // Matching is by exact string, so "/opt/Slash.app/" passes only if the trailing slash does not
    // turn into a double slash in the receipt path.
    auto exists = [&](const std::string& p) { return files.count(p) > 0; };
    struct Case {
        const char* path;
        bool deletable;
    };
    const Case cases[] = {
        { "/Applications/Store.app", true },
        { "/Applications/Plain.app", false },
        { "/System/Applications/Mail.app", false },
        { "/usr/share/applications/x.desktop", false },
        { "/opt/Slash.app/", true },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Deletability::isDeletable(c.path, exists), c.deletable) << c.path;
}

TEST(DeletabilityTest, AsksTheFileSystemByDefault)
{
    testing::TempDir dir;
    const auto app = dir / "Store.app";
    // The same path is asked before and after the receipt is written, so only the receipt can
    // change the answer.
    EXPECT_FALSE(Deletability::isDeletable(app.string()));
    testing::writeText(app / "Contents/_MASReceipt/receipt", "r");
    EXPECT_TRUE(Deletability::isDeletable(app.string()));
}

} // namespace
} // namespace veyra
