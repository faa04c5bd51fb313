/*
 * Checks how a reader turns a bundle folder into an identifier and a localized name, and how long
 * it may go on using what it has read. The identifier comes from Contents/Info.plist, the name
 * from the InfoPlist.strings of one of the languages the reader was built with. What is absent or
 * unusable gives an empty value instead of an error. Reads go through a bounded cache shared by
 * threads, so the later tests change files under a live reader and then read more bundles than the
 * cache may hold.
 */
#include "platform/discovery/bundle_facts_reader.h"

#include "support/bundle_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace veyra;
using Format = test::BundleTree::Format;

namespace {

TEST(BundleFactsReader, ReadsIdentifierAndLocalizedName)
{
    test::BundleTree tree("facts");
    const auto xml = tree.bundle("X.app", std::string("com.example.x"), Format::xml, std::string("记事本"));
    const auto bin = tree.bundle("B.app", std::string("com.example.b"), Format::binary);
    const auto none = tree.bundle("N.app", std::nullopt);
    BundleFactsReader reader({ "fr", "zh_CN" });
    const auto x = reader.read(xml);
    EXPECT_EQ(x.identifier, "com.example.x");
    EXPECT_EQ(x.localizedName, "记事本");
    EXPECT_EQ(reader.read(bin).identifier, "com.example.b");
    EXPECT_FALSE(reader.read(bin).localizedName);
    EXPECT_FALSE(reader.read(none).identifier);
    EXPECT_FALSE(reader.read(tree.path("Missing.app")).identifier);
}

TEST(BundleFactsReader, DisplayNameFallsBackToBundleNameOfTheSameFile)
{
    test::BundleTree tree("facts-name");
    const auto path = tree.bundle("X.app", std::string("x"));
    // Only CFBundleName is given, so it stands in for the display name. A reader for "de" must not
    // borrow the name from the English folder.
    tree.file("X.app/Contents/Resources/en.lproj/InfoPlist.strings", "CFBundleName = \"Ex\";");
    EXPECT_EQ(BundleFactsReader({ "en" }).read(path).localizedName, "Ex");
    EXPECT_FALSE(BundleFactsReader({ "de" }).read(path).localizedName);
    // The byte e9 is an accented e in Latin-1 but is not valid UTF-8 on its own, so the name
    // counts as absent and is not passed on damaged.
    tree.file("X.app/Contents/Resources/fr.lproj/InfoPlist.strings", "CFBundleDisplayName = \"Caf\xe9\";");
    EXPECT_FALSE(BundleFactsReader({ "fr" }).read(path).localizedName);
}

TEST(BundleFactsReader, HostileFilesReadAsAbsent)
{
    test::BundleTree tree("facts-bad");
    tree.file("NonString.app/Contents/Info.plist",
        "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><array/></dict></plist>");
    tree.file("Garbage.app/Contents/Info.plist", "\x89PNG not a plist");
    tree.file("Huge.app/Contents/Info.plist", "<plist version=\"1.0\"><dict></dict></plist>");
    // Growing a file this way fills it with zero bytes, so the short plist text is followed by
    // nearly 50 MiB of them.
    std::filesystem::resize_file(tree.path("Huge.app/Contents/Info.plist"), 50 * 1024 * 1024);
    // A regular file stands where the bundle folder should be, so no path below it can be opened.
    tree.file("Plain.app", "just a file");
    BundleFactsReader reader({ "en" });
    for (const char* name : { "NonString.app", "Garbage.app", "Huge.app", "Plain.app" })
        EXPECT_FALSE(reader.read(tree.path(name)).identifier) << name;
}

TEST(BundleFactsReader, ReadsAgainWhenTheFilesChange)
{
    test::BundleTree tree("facts-change");
    const auto path = tree.bundle("X.app", std::string("com.example.one"));
    // One reader serves the whole test. A fresh one for each step would start with nothing
    // remembered and could not show that old facts are dropped.
    BundleFactsReader reader({ "zh_CN" });
    EXPECT_EQ(reader.read(path).identifier, "com.example.one");
    EXPECT_EQ(reader.read(path).identifier, "com.example.one");

    tree.bundle("X.app", std::string("com.example.second"));
    EXPECT_EQ(reader.read(path).identifier, "com.example.second");

    // A localized folder appears: the Resources folder changes.
    EXPECT_FALSE(reader.read(path).localizedName);
    tree.file("X.app/Contents/Resources/zh_CN.lproj/InfoPlist.strings", "CFBundleDisplayName = \"一\";");
    EXPECT_EQ(reader.read(path).localizedName, "一");
    // The new name takes 9 bytes in UTF-8 where the old one took 3, so the file's size changes
    // even if both writes get the same time.
    tree.file("X.app/Contents/Resources/zh_CN.lproj/InfoPlist.strings", "CFBundleDisplayName = \"第二个\";");
    EXPECT_EQ(reader.read(path).localizedName, "第二个");

    std::filesystem::remove(tree.path("X.app/Contents/Info.plist"));
    EXPECT_FALSE(reader.read(path).identifier);
}

TEST(BundleFactsReader, CacheStaysWithinItsBoundAndServesManyThreads)
{
    test::BundleTree tree("facts-threads");
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i)
        paths.push_back(tree.bundle("A" + std::to_string(i) + ".app", "id." + std::to_string(i)));
    // Forty bundles against room for 16 means facts must be dropped and read again while four
    // threads ask for them, 4 * 3 * 40 = 480 reads in all.
    BundleFactsReader reader({ "en" }, 16);
    std::vector<std::thread> threads;
    std::atomic<int> wrong { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round)
                for (std::size_t i = 0; i < paths.size(); ++i)
                    if (reader.read(paths[i]).identifier != "id." + std::to_string(i))
                        ++wrong;
        });
    // The threads hold references to the reader, the paths and the counter, so they have to end
    // before the results are checked and those locals go away.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(reader.cachedCount(), 16u);
}

} // namespace
