/*
 * Drives AppUpdater from the version check through download, signature check and installation to
 * the relaunch, against a local HTTP server and a real bundle in a temporary folder. Each test
 * sets the server's answers, the scripted button responses and any limits, and only then builds
 * the updater, which copies the limits into its settings. Alerts, opened pages, relaunches and
 * quits are recorded instead of carried out. The tests then compare those records, the version the
 * installed bundle runs, and what is left on disk.
 */
#include "platform/update/app_updater.h"
#include "platform/update/update_config.h"

#include "local_http_server.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "update_fixtures.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace veyra {
namespace {

using namespace veyra::testing;
namespace fs = std::filesystem;

// An upper bound for waits on alerts; it is far above the timeouts given to the updater, so those
// fire first.
constexpr int waitMs = 10000;
// A fixed clock lets a test compare the cache breaker in the request's query exactly.
constexpr qint64 fixedNow = 1767000000;

// An updater against the local server, with alerts answered from a script and everything it asks of
// its owner recorded.
class AppUpdaterTest : public ::testing::Test {
public:
    // The tests start from an installed 1.0 and an existing, empty temporary folder, which
    // noWorkDirectoryLeft relies on.
    void SetUp() override
    {
        makeBundle(installed, "1.0");
        fs::create_directories(temp);
    }

    // Copies the fixture's limits as they are at this moment, so a test must change them before
    // the call. The callbacks hold a pointer to the fixture, which outlives the updaters the tests
    // keep as local variables.
    std::unique_ptr<AppUpdater> updater(bool canInstall = true, int manifestTimeoutMs = 5000,
        const std::function<void(AppUpdater::Settings&)>& adjust = {})
    {
        AppUpdater::Settings s;
        // The addresses are tried in this order; the second is asked when the first fails.
        s.manifestURLs = { server.url("/latest.json"), server.url("/downloads/latest.json") };
        s.defaultPageURL = server.url("/");
        s.runningVersion = "1.0";
        // Without installer options the updater cannot replace its own bundle and offers the
        // product page instead.
        if (canInstall) {
            UpdateInstaller::Options o;
            o.installedBundle = installed.string();
            o.runningVersion = "1.0";
            o.publicKeys = { keys.publicKey };
            o.setReplacingSelf = [this](bool on) { replacingSelf = on; };
            s.installer = o;
        }
        s.temporaryFolder = QString::fromStdString(temp.string());
        s.manifestTimeoutMs = manifestTimeoutMs;
        // Short limits, so that stalls and failed takeovers end within a test's patience.
        s.downloadTimeoutMs = 1500;
        s.downloadDeadlineMs = downloadDeadlineMs;
        s.rateWindowMs = rateWindowMs;
        s.minimumBytesPerWindow = minimumBytesPerWindow;
        s.relaunchDelayMs = 50;
        s.takeoverTimeoutMs = 200;
        s.takeoverPollMs = 20;
        s.maxDownloadBytes = maxDownloadBytes;
        AppUpdater::Services v;
        v.ask = [this](const UpdateAlert& a, const std::function<void(int)>& done) {
            alerts.push_back(a);
            asked.push_back(a.message);
            // Takes the next scripted response, or the first button once the script is empty. In
            // the tests 1000 picks the first button and 1001 the second.
            const int r = responses.empty() ? firstButtonResponse : responses.front();
            if (!responses.empty())
                responses.erase(responses.begin());
            // Answers at once, from inside the ask call, so the updater must cope with its
            // callback running before ask returns.
            done(r);
        };
        // These alerts need no answer, so they go into alerts but not into asked.
        v.inform = [this](const UpdateAlert& a) { alerts.push_back(a); };
        v.openUrl = [this](const QUrl& u) { opened.push_back(u); };
        v.relaunch = [this](const std::string& b) {
            events.push_back("relaunch " + b);
            EXPECT_EQ(runBundle(b), "2.0"); // the new version is in place before it starts
        };
        v.quit = [this] { events.push_back("quit"); };
        v.now = [] { return fixedNow; };
        // Left unset, the updater has no way to ask about the new copy and quits straight after
        // the relaunch.
        if (takeover) {
            v.tookOver = [this] { return *takeover; };
            v.reclaim = [this] { events.push_back("reclaim"); };
        }
        // Runs last, so it can override anything set above.
        if (adjust)
            adjust(s);
        return std::make_unique<AppUpdater>(s, v);
    }

    // "release" signs the archive together with its version, "olderFormOnly" signs the bytes of
    // the archive alone, and "none" leaves both fields out of the manifest.
    enum class Signed { release, olderFormOnly, none };

    // Serves an archive of the given entries and a manifest announcing it as `version`, signed as
    // `signedAs` (empty: as announced).
    void publish(const std::vector<Entry>& entries, Signed how = Signed::release,
        const std::string& version = "2.0", const std::string& signedAs = {})
    {
        // The archive stays on disk after publishing, so tests can read it back and serve an
        // altered copy.
        const auto zip = dir / "served.zip";
        writeArchive(zip, entries);
        server.answer("/Veyra.zip", 200, QByteArray::fromStdString(fileBytes(zip)));
        // The closing brace is added at the end, which lets the signature fields be appended where
        // they are wanted.
        std::string manifest = R"({"version":")" + version + R"(","url":")"
            + server.url("/Veyra.zip").toString().toStdString() + R"(","page":")"
            + server.url("/news").toString().toStdString() + "\"";
        // Signing as another version than the one announced imitates an old archive offered again
        // under a new number.
        if (how == Signed::release)
            manifest += R"(,"releaseSignature":")"
                + signRelease(zip, signedAs.empty() ? version : signedAs, keys) + "\"";
        if (how == Signed::olderFormOnly)
            manifest += R"(,"signature":")" + signFile(zip, keys) + "\"";
        server.answer("/latest.json", 200, QByteArray::fromStdString(manifest + "}"));
    }

    bool waitForAlerts(std::size_t n)
    {
        // Waiting runs the event loop, which the updater's network replies need. The list keeps
        // growing, so n counts from the last time alerts was cleared.
        return QTest::qWaitFor([&] { return alerts.size() >= n; }, waitMs);
    }
    bool noWorkDirectoryLeft() const { return fs::is_empty(temp); }
    std::vector<std::string> informatives() const
    {
        std::vector<std::string> out;
        for (const auto& a : alerts)
            out.push_back(a.informative);
        return out;
    }

    // Declared first because the two paths below are built from it.
    TempDir dir;
    fs::path installed = dir / "home/Applications/Veyra.app";
    fs::path temp = dir / "tmp";
    LocalHttpServer server;
    KeyPair keys = makeKeys();
    std::vector<UpdateAlert> alerts;
    std::vector<int> responses;
    std::vector<QUrl> opened;
    std::vector<std::string> events;
    std::vector<std::string> asked; // the messages of the alerts that waited for an answer
    bool replacingSelf = false;
    // Four limits that tests may lower before they call updater(). The minimum of 0 means no
    // download counts as too slow unless a test says so.
    long long maxDownloadBytes = UpdateSignature::maxArchiveBytes;
    int downloadDeadlineMs = AppUpdater::downloadDeadlineMs;
    int rateWindowMs = AppUpdater::rateWindowMs;
    long long minimumBytesPerWindow = 0;
    // Set: the updater asks whether the new copy took over, and is answered this.
    std::optional<bool> takeover;
};

TEST_F(AppUpdaterTest, FirstAddressFailingFallsThroughToTheSecond)
{
    // Nothing is served at the first address, which therefore answers 404.
    server.answer("/downloads/latest.json", 200, R"({"version":"1.10"})");
    responses = { 1001 }; // "稍后"
    auto u = updater();
    u->checkForUpdates(false);
    EXPECT_TRUE(u->checking());
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_FALSE(u->checking());
    EXPECT_EQ(alerts[0].message, "发现新版本 1.10");
    // This updater could install, but the manifest names no archive, so no install button is
    // offered.
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "打开产品页", "稍后" }));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].path, "/latest.json");
    EXPECT_EQ(server.requests()[1].path, "/downloads/latest.json");
}

TEST_F(AppUpdaterTest, RequestsCarryTheCacheBreakerAndHeaders)
{
    server.answer("/latest.json", 200, R"({"version":"1.0"})");
    auto u = updater();
    u->checkForUpdates(true);
    // A check started by the user reports even when there is nothing new, which gives the test an
    // alert to wait for.
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(alerts[0].message, "已是最新版本");
    ASSERT_EQ(server.requests().size(), 1);
    const auto& r = server.requests()[0];
    EXPECT_EQ(r.query, "t=" + QByteArray::number(fixedNow));
    EXPECT_EQ(r.headers.value("accept"), "application/json,text/plain,*/*");
    EXPECT_EQ(r.headers.value("user-agent"), AppUpdater::userAgent);
    EXPECT_EQ(r.headers.value("referer"), server.url("/").toString().toUtf8());
    // The old query is replaced, not extended, and the fragment is kept.
    EXPECT_EQ(AppUpdater::withCacheBreaker(QUrl("https://h/latest.json?old=1#f"), 7).toString(),
        "https://h/latest.json?t=7#f");
}

TEST_F(AppUpdaterTest, EveryAddressFailing)
{
    const struct {
        const char* what;
        std::function<void(LocalHttpServer&)> serve;
    } cases[] = {
        { "404 twice", [](LocalHttpServer&) {} },
        { "empty bodies",
            [](LocalHttpServer& s) {
                s.answer("/latest.json", 200, "");
                s.answer("/downloads/latest.json", 200, "");
            } },
        { "500 and 401",
            [](LocalHttpServer& s) {
                s.answer("/latest.json", 500, "{}");
                s.answer("/downloads/latest.json", 401, "{}");
            } },
    };
    for (const auto& c : cases) {
        // Drops the answers of the previous case, so an address the new case does not serve gives
        // 404 again.
        server.clear();
        c.serve(server);
        // The failure is the same both times; what differs is whether the user asked for the check
        // and should hear of it.
        for (const bool interactive : { true, false }) {
            alerts.clear();
            auto u = updater();
            u->checkForUpdates(interactive);
            // Done when the flag drops; a silent check shows nothing.
            VEYRA_WAIT_UNTIL(!u->checking()) << c.what;
            if (interactive) {
                ASSERT_EQ(alerts.size(), 1u) << c.what;
                EXPECT_EQ(alerts[0].message, "更新");
                EXPECT_EQ(alerts[0].informative, "检查更新失败：无法读取版本信息");
            } else {
                EXPECT_TRUE(alerts.empty()) << c.what;
            }
        }
    }
}

TEST_F(AppUpdaterTest, ATimeoutFallsThroughToo)
{
    // The server takes the request and never answers, so the 300 ms manifest timeout below has to
    // end it.
    server.answer("/latest.json", HttpAnswer { 200, {}, {}, HttpAnswer::Kind::silent });
    server.answer("/downloads/latest.json", 200, R"({"version":"3"})");
    auto u = updater(true, 300);
    u->checkForUpdates(false);
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(alerts[0].message, "发现新版本 3");
}

TEST_F(AppUpdaterTest, ARedirectIsFollowed)
{
    server.answer("/latest.json", HttpAnswer { 302, {}, "/moved/latest.json", HttpAnswer::Kind::normal });
    // The version may also come from "tag_name", and the leading "v" is dropped before it is
    // shown.
    server.answer("/moved/latest.json", 200, R"({"tag_name":"v2.1"})");
    auto u = updater();
    u->checkForUpdates(false);
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(alerts[0].message, "发现新版本 2.1");
    // A redirect counts as the first address succeeding, so the second is left alone.
    EXPECT_EQ(server.count("/downloads/latest.json"), 0);
}

TEST_F(AppUpdaterTest, ASecondCheckWhileOneIsInFlightIsIgnored)
{
    server.answer("/latest.json", HttpAnswer { 200, {}, {}, HttpAnswer::Kind::silent });
    // The long timeout keeps the first check in flight for the whole test.
    auto u = updater(true, 60000);
    u->checkForUpdates(true);
    u->checkForUpdates(true);
    u->checkForUpdates(false);
    VEYRA_WAIT_UNTIL(server.count("/latest.json") >= 1);
    // A request sent after the checks, on a connection of its own, arrives after anything the checks
    // sent: once the server has it, a second check's request would have been seen.
    server.answer("/after", 200, "ok");
    QNetworkAccessManager other;
    std::unique_ptr<QNetworkReply> after(other.get(QNetworkRequest(server.url("/after"))));
    VEYRA_WAIT_UNTIL(after->isFinished());
    EXPECT_EQ(server.count("/after"), 1);
    EXPECT_EQ(server.count("/latest.json"), 1);
    // The first check is still waiting, so the other calls neither ended nor replaced it.
    EXPECT_TRUE(u->checking());
}

TEST_F(AppUpdaterTest, SilentAndInteractiveVerdicts)
{
    // "v1.0" equals the running 1.0. A manifest with only a "name" holds no version, which is a
    // failure and is shown only to a user who asked. A newer version is shown in a silent check
    // too.
    const struct {
        const char* manifest;
        bool interactive;
        std::vector<std::string> messages;
    } cases[] = {
        { R"({"version":"v1.0"})", false, {} },
        { R"({"version":"v1.0"})", true, { "已是最新版本" } },
        { R"({"name":"2"})", false, {} },
        { R"({"name":"2"})", true, { "更新" } },
        { R"({"version":"1.0.1"})", false, { "发现新版本 1.0.1" } },
    };
    for (const auto& c : cases) {
        alerts.clear();
        server.answer("/latest.json", 200, c.manifest);
        // The updater is built anew for each case, and the empty script answers its questions with
        // the first button.
        auto u = updater();
        u->checkForUpdates(c.interactive);
        VEYRA_WAIT_UNTIL(!u->checking());
        std::vector<std::string> messages;
        for (const auto& a : alerts)
            messages.push_back(a.message);
        EXPECT_EQ(messages, c.messages) << c.manifest;
    }
}

TEST_F(AppUpdaterTest, TheProductPageButton)
{
    publish(bundleEntries("2.0"));
    responses = { 1001 }; // "打开产品页" after "下载并安装"
    auto u = updater();
    u->checkForUpdates(false);
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "下载并安装", "打开产品页", "稍后" }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], server.url("/news"));

    // A copy that does not install itself only offers the page.
    alerts.clear();
    // Without the install button the product page moves to the first place, so 1000 opens it here
    // where 1001 did above.
    responses = { 1000 };
    auto packaged = updater(false);
    packaged->checkForUpdates(false);
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "打开产品页", "稍后" }));
    // The list was not cleared, so this is one page from each of the two updaters.
    EXPECT_EQ(opened.size(), 2u);
    // Neither updater was told to install, so the archive was never fetched.
    EXPECT_EQ(server.count("/Veyra.zip"), 0);
}

TEST_F(AppUpdaterTest, DownloadInstallRelaunchAndQuit)
{
    // The bundle sits inside a folder in the archive, so the installer has to look for it below
    // the top level.
    publish(bundleEntries("2.0", "Veyra-2.0/"));
    responses = { 1000 }; // "下载并安装"
    auto u = updater();
    u->checkForUpdates(true);
    VEYRA_WAIT_UNTIL(events.size() >= 2) << informatives().back();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].message, "正在下载 2.0…");
    EXPECT_EQ(alerts[1].buttons, std::vector<std::string> { "后台进行" });
    // Only the question waited for an answer: the download ran while "正在下载" was up, unanswered.
    EXPECT_EQ(asked, std::vector<std::string> { "发现新版本 2.0" });
    EXPECT_EQ(server.count("/Veyra.zip"), 1);
    // The order matters: quitting first would leave no one to start the new version.
    EXPECT_EQ(events, (std::vector<std::string> { "relaunch " + installed.string(), "quit" }));
    // Still set at the end, since this copy is on its way out; after a failed takeover it is
    // cleared.
    EXPECT_TRUE(replacingSelf);
    EXPECT_EQ(runBundle(installed), "2.0");
    // The old bundle was moved aside or replaced and must not remain next to the new one.
    EXPECT_EQ(entryNames(installed.parent_path()), std::vector<std::string> { "Veyra.app" });
    EXPECT_TRUE(noWorkDirectoryLeft());
}

// The kernel names the running program by its resolved path; the account's home may be a link to it.
TEST_F(AppUpdaterTest, ABundleUnderALinkedHomeUpdatesItself)
{
    fs::create_directory_symlink(dir / "home", dir / "home-link");
    // The program's path goes through the real folder and the home through the link, so a plain
    // comparison of the two strings would not match. The installer options are present only if
    // both are taken as the same place.
    const auto configured = UpdateConfig::settingsFor((installed / "Contents/MacOS/veyra").string(),
        (dir / "home-link").string(), server.base().toStdString(), { keys.publicKey });
    ASSERT_TRUE(configured.installer) << "a linked home counts as installed";
    EXPECT_EQ(configured.installer->runningVersion, "1.0");
    publish(bundleEntries("2.0"));
    responses = { 1000 };
    // Only the addresses, the bundle path and the running version come from the configuration; the
    // short timeouts and recorded callbacks stay.
    auto u = updater(true, 5000, [&](AppUpdater::Settings& s) {
        s.manifestURLs = configured.manifestURLs;
        s.installer->installedBundle = configured.installer->installedBundle;
        s.installer->runningVersion = configured.installer->runningVersion;
    });
    u->checkForUpdates(false);
    VEYRA_WAIT_UNTIL(events.size() >= 2) << informatives().back();
    EXPECT_EQ(runBundle(installed), "2.0");
    EXPECT_EQ(entryNames(installed.parent_path()), std::vector<std::string> { "Veyra.app" });
}

TEST_F(AppUpdaterTest, TheNewCopyTakingOverOrNot)
{
    const struct {
        bool takesOver;
        std::vector<std::string> events;
        std::string runs;
        std::vector<std::string> shown; // the messages of all alerts
    } cases[] = {
        { true, { "relaunch", "quit" }, "2.0", { "发现新版本 2.0", "正在下载 2.0…" } },
        // Never owning the instance: the old version is put back, the instance taken back, and the user
        // told; this copy goes on running.
        { false, { "relaunch", "reclaim" }, "1.0", { "发现新版本 2.0", "正在下载 2.0…", "更新" } },
    };
    for (const auto& c : cases) {
        // The case before may have left 2.0 installed, so each one starts again from 1.0.
        fs::remove_all(installed);
        makeBundle(installed, "1.0");
        alerts.clear();
        events.clear();
        responses = { 1000 };
        // Must be set before updater(), which hooks up the takeover callbacks only if it has a
        // value. With false the updater polls every 20 ms and gives up after 200.
        takeover = c.takesOver;
        publish(bundleEntries("2.0"));
        auto u = updater();
        u->checkForUpdates(false);
        // Both outcomes leave exactly two events, so one wait serves them both.
        VEYRA_WAIT_UNTIL(events.size() >= 2) << c.takesOver;
        std::vector<std::string> seen;
        // Cuts the bundle path from "relaunch <path>". An event without a space is kept whole,
        // because find then returns npos.
        for (const auto& e : events)
            seen.push_back(e.substr(0, e.find(' ')));
        EXPECT_EQ(seen, c.events) << c.takesOver;
        EXPECT_EQ(runBundle(installed), c.runs) << c.takesOver;
        std::vector<std::string> messages;
        for (const auto& a : alerts)
            messages.push_back(a.message);
        EXPECT_EQ(messages, c.shown) << c.takesOver;
        if (!c.takesOver) {
            EXPECT_EQ(alerts.back().informative, "新版本没有启动，已换回原来的版本。");
            // This copy goes on running after the old version is back, so it must no longer claim
            // to be replacing itself.
            EXPECT_FALSE(replacingSelf);
        }
        // Either way no copy is left beside the bundle, and no work folder.
        EXPECT_EQ(entryNames(installed.parent_path()), std::vector<std::string> { "Veyra.app" })
            << c.takesOver;
        EXPECT_TRUE(noWorkDirectoryLeft()) << c.takesOver;
    }
}

TEST_F(AppUpdaterTest, DownloadFailuresLeaveTheOldBundleAndNoWorkDirectory)
{
    const std::string unsignedNote = "安装更新失败：更新包没有签名";
    const struct {
        const char* what;
        // Most cases publish a valid 2.0 first and then change one thing, so the expected failure
        // can have no other cause.
        std::function<void(AppUpdaterTest&)> serve;
        std::string shown; // the informative text, or its beginning
    } cases[] = {
        { "HTTP 403",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                // Replaces the archive's answer alone; the manifest and its signature stay valid.
                t.server.answer("/Veyra.zip", 403, "no");
            },
            "下载失败（HTTP 403）" },
        { "truncated",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                t.server.answer("/Veyra.zip",
                    HttpAnswer { 200, QByteArray::fromStdString(fileBytes(t.dir / "served.zip")), {},
                        HttpAnswer::Kind::truncated });
            },
            "下载失败：" },
        // A stall is ended by the transfer timeout, and said so in words.
        { "no answer",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                // The download timeout of 1500 ms set in updater() is what ends this one.
                t.server.answer("/Veyra.zip", HttpAnswer { 200, {}, {}, HttpAnswer::Kind::silent });
            },
            "下载失败：下载超时" },
        // A byte now and then keeps the stall timeout from ever firing: the pace and the deadline end it.
        { "a drip below the minimum pace",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                t.rateWindowMs = 200;
                // Asks for 64 KiB in every 200 ms, far more than a drip delivers.
                t.minimumBytesPerWindow = 64 * 1024;
                t.server.answer(
                    "/Veyra.zip", HttpAnswer { 200, QByteArray(64 * 1024, 'x'), {}, HttpAnswer::Kind::drip });
            },
            "下载失败：下载太慢，已停止" },
        { "a drip past the deadline",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                // The minimum pace is still 0 here, so the deadline alone can stop the drip.
                t.downloadDeadlineMs = 300;
                t.server.answer(
                    "/Veyra.zip", HttpAnswer { 200, QByteArray(64 * 1024, 'x'), {}, HttpAnswer::Kind::drip });
            },
            "下载失败：下载超时" },
        { "unsigned", [](AppUpdaterTest& t) { t.publish(bundleEntries("2.0"), Signed::none); },
            unsignedNote },
        // A replay: the genuine archive of 2.0, announced as a newer version.
        { "an older signed archive announced as newer",
            [](AppUpdaterTest& t) { t.publish(bundleEntries("2.0"), Signed::release, "2.0.1", "2.0"); },
            "安装更新失败：更新包的签名无效" },
        { "only a signature of the archive's bytes",
            [](AppUpdaterTest& t) { t.publish(bundleEntries("2.0"), Signed::olderFormOnly); },
            "安装更新失败：更新包的签名没有包含版本号，不能安装" },
        { "a bundle of another version than announced",
            [](AppUpdaterTest& t) { t.publish(bundleEntries("1.5")); },
            "安装更新失败：更新包里的版本是 1.5，不是公布的 2.0" },
        // An incomplete bundle: the old copy would quit and the new one never start.
        { "a bundle without its program",
            [](AppUpdaterTest& t) { t.publish(withProgram(bundleEntries("2.0"), "")); },
            "安装更新失败：新版本不完整，无法启动" },
        { "a program that is another version",
            [](AppUpdaterTest& t) {
                t.publish(withProgram(bundleEntries("2.0"), standInProgram("2.0", "1.0")));
            },
            "安装更新失败：新版本不完整，无法启动" },
        { "signed, then changed on the server",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                std::string bytes = fileBytes(t.dir / "served.zip");
                // One flipped bit is enough: the signature was made over the archive as it was
                // before.
                bytes[10] = char(bytes[10] ^ 1);
                t.server.answer("/Veyra.zip", 200, QByteArray::fromStdString(bytes));
            },
            "安装更新失败：更新包的签名无效" },
        // Stopped as soon as the cap is passed: the unbounded one would otherwise run into the timeout.
        { "announced beyond the cap",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                // The body is 256 KiB, four times this cap. Here its length is known; the next
                // case sends the same amount without one, so the bytes have to be counted as they
                // arrive.
                t.maxDownloadBytes = 64 * 1024;
                t.server.answer("/Veyra.zip", 200, QByteArray(256 * 1024, 'x'));
            },
            "下载失败：更新包超过了大小上限" },
        { "streamed beyond the cap with no length",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                t.maxDownloadBytes = 64 * 1024;
                t.server.answer("/Veyra.zip",
                    HttpAnswer { 200, QByteArray(256 * 1024, 'x'), {}, HttpAnswer::Kind::unbounded });
            },
            "下载失败：更新包超过了大小上限" },
        { "no bundle inside", [](AppUpdaterTest& t) { t.publish({ file("readme.txt", "hi") }); },
            "安装更新失败：压缩包里没有找到 Veyra.app" },
        { "a hostile archive", [](AppUpdaterTest& t) { t.publish({ symlink("Veyra.app", "/") }); },
            "安装更新失败：解压失败" },
    };
    for (const auto& c : cases) {
        alerts.clear();
        responses = { 1000 };
        // Earlier cases lower these limits, so they go back to their defaults before each case
        // makes its own changes.
        maxDownloadBytes = UpdateSignature::maxArchiveBytes;
        downloadDeadlineMs = AppUpdater::downloadDeadlineMs;
        rateWindowMs = AppUpdater::rateWindowMs;
        minimumBytesPerWindow = 0;
        // Comes before updater(), which would otherwise copy the limits before the case has set
        // them.
        c.serve(*this);
        auto u = updater();
        u->checkForUpdates(false);
        // Three alerts are due: the question, the progress notice and the failure.
        ASSERT_TRUE(waitForAlerts(3)) << c.what;
        EXPECT_EQ(alerts[2].message, "更新") << c.what;
        EXPECT_EQ(alerts[1].message.rfind("正在下载 ", 0), 0u) << c.what;
        // rfind with position 0 tests for a prefix. Some messages end in network error text that
        // the table leaves out.
        EXPECT_EQ(alerts[2].informative.rfind(c.shown, 0), 0u) << c.what << ": " << alerts[2].informative;
        EXPECT_EQ(runBundle(installed), "1.0") << c.what;
        EXPECT_TRUE(noWorkDirectoryLeft()) << c.what;
        // A failed update must neither start another copy nor quit this one.
        EXPECT_TRUE(events.empty()) << c.what;
        EXPECT_FALSE(replacingSelf) << c.what;
        // The flag has to drop after a failure too, or the updater would look busy from then on.
        EXPECT_FALSE(u->downloading()) << c.what;
    }
}

TEST_F(AppUpdaterTest, NoWorkDirectoryNoDownload)
{
    publish(bundleEntries("2.0"));
    responses = { 1000 };
    // A plain file now stands where the folder was, so no work directory can be made beneath it.
    fs::remove_all(temp);
    writeText(temp, "a file where the temporary folder should be");
    auto u = updater();
    u->checkForUpdates(false);
    // The second alert is already the failure: the progress notice is not shown before the work
    // directory exists.
    ASSERT_TRUE(waitForAlerts(2));
    EXPECT_EQ(alerts[1].informative.rfind("无法创建临时目录：", 0), 0u) << alerts[1].informative;
    EXPECT_EQ(server.count("/Veyra.zip"), 0);
}

TEST_F(AppUpdaterTest, WithoutAddressesThereIsNoUpdater)
{
    // The settings hold no addresses and the services no callbacks. The check must return before
    // it uses any of them, since calling an empty std::function throws.
    AppUpdater u({}, {});
    EXPECT_FALSE(u.isEnabled());
    u.checkForUpdates(true);
    EXPECT_FALSE(u.checking());
}

} // namespace
} // namespace veyra
