/*
 * Follows an update from its private work folder to the exchanged bundle. UpdateInstaller::install
 * checks the signature, unpacks into the work folder's extract subfolder, looks for the bundle,
 * compares its version and has its program answer, and only then swaps it in through BundleSwap. A
 * refusal before the swap leaves the installed bundle alone and never calls setReplacingSelf; a
 * swap that fails calls it with true and then false. BundleSwap and findAppBundle are also tested
 * alone, with step callbacks standing in for failures that are hard to provoke.
 */
#include "platform/update/bundle_swap.h"
#include "platform/update/update_installer.h"
#include "platform/update/work_directory.h"

#include "support/temp_dir.h"
#include "update_fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veyra {
namespace {

using namespace veyra::testing;
namespace fs = std::filesystem;

TEST(WorkDirectoryTest, FreshPrivateAndNeverReused)
{
    TempDir dir;
    const auto a = WorkDirectory::create(dir.path().string());
    const auto b = WorkDirectory::create(dir.path().string());
    ASSERT_FALSE(a.path.empty()) << a.error;
    ASSERT_FALSE(b.path.empty()) << b.error;
    EXPECT_NE(a.path, b.path);
    EXPECT_EQ(fs::path(a.path).parent_path(), dir.path());
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(fs::path(a.path).filename().string().rfind("veyra-update-", 0), 0u);
    struct stat st { };
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(::lstat(a.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may enter, list or write; set-id and sticky bits are compared too.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    WorkDirectory::remove(a.path);
    EXPECT_FALSE(fs::exists(a.path));
}

TEST(WorkDirectoryTest, FailsWhereItCannotMakeAFolder)
{
    TempDir dir;
    // A regular file as the parent makes the creation fail for every user, root included, which
    // missing write permission would not. The failure comes back as an empty path with an error
    // text.
    writeText(dir / "file", "x");
    const auto made = WorkDirectory::create((dir / "file").string());
    EXPECT_TRUE(made.path.empty());
    EXPECT_FALSE(made.error.empty());
}

// Each test starts with version 1.0 installed and 2.0 unpacked under the same temporary folder.
// Members are initialised in the order they are declared, so dir has to stay ahead of the two
// paths built from it.
class BundleSwapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        makeBundle(installed, "1.0");
        makeBundle(incoming, "2.0");
    }
    TempDir dir;
    fs::path installed = dir / "Applications/Veyra.app";
    fs::path incoming = dir / "work/extract/Veyra.app";
};

TEST_F(BundleSwapTest, SwapsInTheNewVersionAndRemovesTheOld)
{
    const auto outcome = BundleSwap::replace(installed.string(), incoming.string());
    EXPECT_TRUE(outcome.replaced) << outcome.error;
    // An empty leftover means that the old bundle was removed; otherwise it holds the path where
    // that bundle still lies.
    EXPECT_EQ(outcome.leftover, "");
    EXPECT_EQ(runBundle(installed), "2.0");
    EXPECT_EQ(entryNames(dir / "Applications"), std::vector<std::string> { "Veyra.app" });
    EXPECT_EQ(fs::read_symlink(installed / "Contents/Resources/current"), "../Info.plist");
}

TEST_F(BundleSwapTest, AFailureBeforeTheExchangeLeavesTheOldBundleAsItWas)
{
    // Both rounds use the same two bundles, so the second one also relies on the first having left
    // them usable.
    for (const auto failing : { BundleSwap::Step::copy, BundleSwap::Step::exchange }) {
        std::vector<BundleSwap::Step> seen;
        const auto outcome
            = BundleSwap::replace(installed.string(), incoming.string(), [&](BundleSwap::Step s) {
                  seen.push_back(s);
                  return s != failing;
              });
        EXPECT_FALSE(outcome.replaced);
        EXPECT_FALSE(outcome.error.empty());
        // The last step asked about is the one that failed: replace goes no further after a
        // refusal.
        EXPECT_EQ(seen.back(), failing);
        // The old copy still runs, and nothing is left beside it.
        EXPECT_EQ(runBundle(installed), "1.0");
        EXPECT_EQ(entryNames(dir / "Applications"), std::vector<std::string> { "Veyra.app" });
    }
}

// Once the exchange is done, a failure is not rolled back. The outcome counts as replaced, and
// leftover tells the caller where the old version still is.
TEST_F(BundleSwapTest, AFailureAfterTheExchangeKeepsTheNewVersion)
{
    const auto outcome = BundleSwap::replace(installed.string(), incoming.string(),
        [](BundleSwap::Step s) { return s != BundleSwap::Step::removeOld; });
    EXPECT_TRUE(outcome.replaced);
    EXPECT_EQ(runBundle(installed), "2.0");
    ASSERT_FALSE(outcome.leftover.empty());
    EXPECT_EQ(runBundle(outcome.leftover), "1.0");
}

TEST_F(BundleSwapTest, RealFailuresLeaveTheOldBundle)
{
    // The new bundle is missing: the copy fails.
    auto outcome = BundleSwap::replace(installed.string(), (dir / "nowhere/Veyra.app").string());
    EXPECT_FALSE(outcome.replaced);
    EXPECT_EQ(runBundle(installed), "1.0");
    EXPECT_EQ(entryNames(dir / "Applications"), std::vector<std::string> { "Veyra.app" });
    // Nothing installed to exchange with.
    outcome = BundleSwap::replace((dir / "Applications/Missing.app").string(), incoming.string());
    EXPECT_FALSE(outcome.replaced);
    EXPECT_EQ(entryNames(dir / "Applications"), std::vector<std::string> { "Veyra.app" });
}

// Builds signed archives and installers around one key pair and one installed 1.0 bundle. Tests
// change running before they call installer(), because the value is copied into the options at
// that moment.
class UpdateInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        makeBundle(installed, "1.0");
        fs::create_directories(work);
    }
    UpdateInstaller installer(BundleSwap::StepCheck check = {})
    {
        UpdateInstaller::Options o;
        o.installedBundle = installed.string();
        o.runningVersion = running;
        o.publicKeys = { keys.publicKey };
        // Every call is recorded, so tests compare the whole sequence: {true} for a completed
        // swap, {true, false} for a failed one, empty when no swap was begun.
        o.setReplacingSelf = [this](bool on) { flags.push_back(on); };
        o.swapCheck = std::move(check);
        return UpdateInstaller(o);
    }
    // Each call writes the same update.zip again, so a path returned earlier then names the new
    // archive. The name stays .zip for tar data too, which means the format has to be recognised
    // from the contents.
    fs::path archive(const std::vector<Entry>& entries, Format format = Format::zip)
    {
        writeArchive(work / "update.zip", entries, format);
        return work / "update.zip";
    }
    std::optional<UpdateError> install(
        const fs::path& zip, UpdateInstaller i, const std::string& version = "2.0")
    {
        // Signs with the fixture's own keys for the version it announces, so an error seen through
        // this helper comes from a later check than the signature.
        return i.install(zip.string(), work.string(), { version, signRelease(zip, version, keys) });
    }

    TempDir dir;
    KeyPair keys = makeKeys();
    fs::path installed = dir / "home/Applications/Veyra.app";
    fs::path work = dir / "veyra-update-x";
    std::vector<bool> flags;
    std::string running = "1.0";
};

TEST_F(UpdateInstallerTest, InstallsASignedBundleFoundAnywhereInTheArchive)
{
    const struct {
        const char* prefix;
    } layouts[] = { { "" }, { "Veyra-2.0/" }, { "a/b/" } };
    for (const auto& l : layouts) {
        // Both folders are reset for each layout: extract still holds the previous bundle, and the
        // installed one has become 2.0.
        fs::remove_all(work / "extract");
        fs::remove_all(installed);
        makeBundle(installed, "1.0");
        const auto zip = archive(bundleEntries("2.0", l.prefix));
        EXPECT_EQ(install(zip, installer()), std::nullopt) << l.prefix;
        EXPECT_EQ(runBundle(installed), "2.0") << l.prefix;
    }
    // One true for each of the three installs and no false: after success the flag stays set.
    EXPECT_EQ(flags, (std::vector<bool> { true, true, true }));
}

TEST_F(UpdateInstallerTest, WhatIsRefusedAndWhy)
{
    std::vector<Entry> hiddenOnly = bundleEntries("2.0", ".hidden/");
    std::vector<Entry> wrongName = bundleEntries("2.0", "x/");
    // Each name must contain Veyra.app, since replace throws out_of_range when find returns npos.
    // The 9 is the length of that name.
    for (auto& e : wrongName)
        e.name.replace(e.name.find("Veyra.app"), 9, "Veyra2.app");
    std::vector<Entry> hostile = bundleEntries("2.0");
    // The link sits in extract/Veyra.app/Contents, so its four steps up pass Veyra.app, extract
    // and the work folder and end in the parent of the work folder. The rest of the bundle is
    // complete, which leaves the link as the only reason for refusal.
    hostile.push_back(symlink("Veyra.app/Contents/escape", "../../../.."));

    const struct {
        const char* what;
        std::vector<Entry> entries;
        int code;
    } cases[] = {
        { "no bundle", { file("readme.txt", "hi") }, UpdateError::bundleMissing },
        { "a bundle only in a hidden folder", hiddenOnly, UpdateError::bundleMissing },
        { "a bundle of another name", wrongName, UpdateError::bundleMissing },
        { "a link out of the archive", hostile, UpdateError::unpackFailed },
        { "a name with ..", { file("../x", "x") }, UpdateError::unpackFailed },
    };
    for (const auto& c : cases) {
        fs::remove_all(work / "extract");
        const auto error = install(archive(c.entries, Format::tar), installer());
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code, c.code) << c.what;
        EXPECT_EQ(error->description,
            c.code == UpdateError::bundleMissing ? "压缩包里没有找到 Veyra.app" : "解压失败")
            << c.what;
        EXPECT_EQ(runBundle(installed), "1.0") << c.what;
    }
    // No case got as far as the swap.
    EXPECT_TRUE(flags.empty());
}

TEST_F(UpdateInstallerTest, UnsignedOrTamperedArchivesAreNeverUnpacked)
{
    const auto zip = archive(bundleEntries("2.0"));
    // Taken before the bytes are altered below, so it is a valid signature for the original
    // archive.
    const std::string good = signRelease(zip, "2.0", keys);
    // The signature covers the version as well as the bytes: the same archive signed as 1.9 does
    // not pass as 2.0, and neither does a signature over the bytes alone.
    const struct {
        const char* what;
        std::optional<std::string> signature;
    } cases[] = {
        { "unsigned", std::nullopt },
        { "signed by another key", signRelease(zip, "2.0", makeKeys()) },
        { "signed as another version", signRelease(zip, "1.9", keys) },
        { "the older form, over the bytes only", signFile(zip, keys) },
        { "garbage", std::string("AAAA") },
    };
    for (const auto& c : cases) {
        const auto error = installer().install(zip.string(), work.string(), { "2.0", c.signature });
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code, UpdateError::notAuthentic) << c.what;
        EXPECT_FALSE(error->description.empty());
        // The absent folder shows that the signature is checked before anything is unpacked.
        EXPECT_FALSE(fs::exists(work / "extract")) << c.what;
    }
    std::string bytes = fileBytes(zip);
    // Flips one bit in the byte 30 places from the end; the size stays the same, so only the
    // signature can reveal the change.
    bytes[bytes.size() - 30] = char(bytes[bytes.size() - 30] ^ 0x80);
    writeText(zip, bytes);
    EXPECT_EQ(
        installer().install(zip.string(), work.string(), { "2.0", good })->code, UpdateError::notAuthentic);
    EXPECT_FALSE(fs::exists(work / "extract"));
    EXPECT_EQ(runBundle(installed), "1.0");
    EXPECT_TRUE(flags.empty());
}

TEST_F(UpdateInstallerTest, AFailedSwapClearsTheReplacingFlagAndKeepsTheOldBundle)
{
    const auto zip = archive(bundleEntries("2.0"));
    for (const auto failing : { BundleSwap::Step::copy, BundleSwap::Step::exchange }) {
        fs::remove_all(work / "extract");
        flags.clear();
        const auto error = install(zip, installer([failing](BundleSwap::Step s) { return s != failing; }));
        ASSERT_TRUE(error);
        // The flag goes up before the copy step, since even a failed copy records true, and comes
        // down again once the swap has failed.
        EXPECT_EQ(flags, (std::vector<bool> { true, false }));
        EXPECT_EQ(runBundle(installed), "1.0");
    }
}

TEST_F(UpdateInstallerTest, OnlyTheAnnouncedNewerVersionThatAnswersIsSwappedIn)
{
    const struct {
        const char* what;
        std::vector<Entry> entries;
        std::string announced;
        std::string running;
        int versionTimeoutMs;
        std::optional<std::string> refused; // the reason, when refused
    } cases[] = {
        { "newer, complete, answering", bundleEntries("2.0"), "2.0", "1.0", 15000, std::nullopt },
        { "announced with a leading v", bundleEntries("2.0"), "v2.0", "1.0", 15000, std::nullopt },
        { "inside, another version than announced", bundleEntries("1.5"), "2.0", "1.0", 15000,
            "更新包里的版本是 1.5，不是公布的 2.0" },
        { "the running version again", bundleEntries("2.0"), "2.0", "2.0", 15000,
            "更新包的版本 2.0 不比当前版本 2.0 新" },
        { "older than the running one", bundleEntries("2.0"), "2.0", "2.1", 15000,
            "更新包的版本 2.0 不比当前版本 2.1 新" },
        { "no program", withProgram(bundleEntries("2.0"), ""), "2.0", "1.0", 15000,
            "新版本不完整，无法启动" },
        { "a program that fails", withProgram(bundleEntries("2.0"), "#!/bin/sh\nexit 3\n"), "2.0", "1.0",
            15000, "新版本不完整，无法启动" },
        // Hangs until killed: the check gives up after its timeout.
        { "a program that never answers",
            withProgram(bundleEntries("2.0"), "#!/bin/sh\nexec tail -f /dev/null\n"), "2.0", "1.0", 300,
            "新版本没有回应" },
    };
    for (const auto& c : cases) {
        fs::remove_all(work / "extract");
        fs::remove_all(installed);
        makeBundle(installed, "1.0");
        flags.clear();
        // Has to come before installer(), which copies the value into the options.
        running = c.running;
        auto i = installer();
        UpdateInstaller::Options o = i.options();
        o.versionAnswerTimeoutMs = c.versionTimeoutMs;
        // Passing this makes install keep the old bundle and report its path in previous.
        UpdateInstaller::Installed kept;
        const auto zip = archive(c.entries);
        // The signature is made over the announced text as it stands, so v2.0 is signed with its
        // v.
        const auto error = UpdateInstaller(o).install(
            zip.string(), work.string(), { c.announced, signRelease(zip, c.announced, keys) }, &kept);
        if (c.refused) {
            ASSERT_TRUE(error) << c.what;
            EXPECT_EQ(error->description, *c.refused) << c.what;
            EXPECT_EQ(runBundle(installed), "1.0") << c.what;
            // An empty list shows that version and answer are checked before the swap begins.
            EXPECT_TRUE(flags.empty()) << c.what;
            EXPECT_EQ(entryNames(installed.parent_path()), std::vector<std::string> { "Veyra.app" })
                << c.what;
        } else {
            EXPECT_EQ(error, std::nullopt) << c.what << ": " << (error ? error->description : "");
            EXPECT_EQ(runBundle(installed), "2.0") << c.what;
            // The old version waits beside it under the hidden name, until the new one took over.
            ASSERT_FALSE(kept.previous.empty()) << c.what;
            EXPECT_EQ(runBundle(kept.previous), "1.0") << c.what;
            // A kept copy would otherwise stay in the Applications folder while later cases list
            // what it contains.
            BundleSwap::discard(kept.previous);
        }
    }
}

TEST_F(BundleSwapTest, AKeptOldVersionCanBePutBack)
{
    // The empty callback lets every step run, and the last argument keeps the old bundle instead
    // of removing it.
    const auto outcome = BundleSwap::replace(installed.string(), incoming.string(), {}, true);
    ASSERT_TRUE(outcome.replaced) << outcome.error;
    EXPECT_EQ(runBundle(installed), "2.0");
    EXPECT_EQ(runBundle(outcome.leftover), "1.0");
    EXPECT_TRUE(BundleSwap::isStagingName(fs::path(outcome.leftover).filename().string(), "Veyra.app"));
    // restore returns an error text, empty on success.
    EXPECT_EQ(BundleSwap::restore(installed.string(), outcome.leftover), "");
    EXPECT_EQ(runBundle(installed), "1.0");
    EXPECT_EQ(entryNames(dir / "Applications"), std::vector<std::string> { "Veyra.app" });
    // The kept copy was used up by the first restore, so a second one has nothing to put back and
    // must report an error.
    EXPECT_FALSE(BundleSwap::restore(installed.string(), outcome.leftover).empty());
}

TEST(FindAppBundleTest, TheDirectOneFirstThenTheFirstInNameOrder)
{
    TempDir dir;
    // b is created before a, so creation order cannot explain the result. Name order also outranks
    // depth: a/deep/Veyra.app wins over b/Veyra.app, though it lies one level deeper.
    fs::create_directories(dir / "b/Veyra.app");
    fs::create_directories(dir / "a/deep/Veyra.app");
    EXPECT_EQ(UpdateInstaller::findAppBundle(dir.path().string()), (dir / "a/deep/Veyra.app").string());
    fs::create_directories(dir / "Veyra.app");
    EXPECT_EQ(UpdateInstaller::findAppBundle(dir.path().string()), (dir / "Veyra.app").string());

    TempDir links;
    // The link leads to a real bundle folder that still exists, so it is passed over for being a
    // link, not for a missing target.
    fs::create_directory_symlink(dir / "Veyra.app", links / "Veyra.app");
    writeText(links / "x/Veyra.app", "a file, not a bundle");
    EXPECT_EQ(UpdateInstaller::findAppBundle(links.path().string()), std::nullopt);
}

} // namespace
} // namespace veyra
