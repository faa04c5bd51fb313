#include "platform/update/app_updater.h"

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

constexpr int waitMs = 10000;
constexpr qint64 fixedNow = 1767000000;

// An updater against the local server, with alerts answered from a script and everything it asks of
// its owner recorded.
class AppUpdaterTest : public ::testing::Test {
public:
    void SetUp() override
    {
        makeBundle(installed, "1.0");
        fs::create_directories(temp);
    }

    std::unique_ptr<AppUpdater> updater(bool canInstall = true, int manifestTimeoutMs = 5000)
    {
        AppUpdater::Settings s;
        s.manifestURLs = { server.url("/latest.json"), server.url("/downloads/latest.json") };
        s.defaultPageURL = server.url("/");
        s.runningVersion = "1.0";
        if (canInstall) {
            UpdateInstaller::Options o;
            o.installedBundle = installed.string();
            o.publicKeys = { keys.publicKey };
            o.setReplacingSelf = [this](bool on) { replacingSelf = on; };
            s.installer = o;
        }
        s.temporaryFolder = QString::fromStdString(temp.string());
        s.manifestTimeoutMs = manifestTimeoutMs;
        s.downloadTimeoutMs = 1500;
        s.relaunchDelayMs = 50;
        s.maxDownloadBytes = maxDownloadBytes;
        AppUpdater::Services v;
        v.showAlert = [this](const UpdateAlert& a, std::function<void(int)> answered) {
            alerts.push_back(a);
            const int r = responses.empty() ? firstButtonResponse : responses.front();
            if (!responses.empty())
                responses.erase(responses.begin());
            if (answered && holdAnswers)
                held.push_back(answered);
            else if (answered)
                answered(r);
        };
        v.openUrl = [this](const QUrl& u) { opened.push_back(u); };
        v.relaunch = [this](const std::string& b) {
            events.push_back("relaunch " + b);
            EXPECT_EQ(runBundle(b), "2.0"); // the new version is in place before it starts
        };
        v.quit = [this] { events.push_back("quit"); };
        v.now = [] { return fixedNow; };
        return std::make_unique<AppUpdater>(s, v);
    }

    // Serves a signed archive of the given entries and a manifest announcing it.
    void publish(
        const std::vector<Entry>& entries, bool withSignature = true, const std::string& version = "2.0")
    {
        const auto zip = dir / "served.zip";
        writeArchive(zip, entries);
        server.answer("/Veyra.zip", 200, QByteArray::fromStdString(fileBytes(zip)));
        std::string manifest = R"({"version":")" + version + R"(","url":")"
            + server.url("/Veyra.zip").toString().toStdString() + R"(","page":")"
            + server.url("/news").toString().toStdString() + "\"";
        if (withSignature)
            manifest += R"(,"signature":")" + signFile(zip, keys) + "\"";
        server.answer("/latest.json", 200, QByteArray::fromStdString(manifest + "}"));
    }

    bool waitForAlerts(std::size_t n)
    {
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

    TempDir dir;
    fs::path installed = dir / "home/Applications/Veyra.app";
    fs::path temp = dir / "tmp";
    LocalHttpServer server;
    KeyPair keys = makeKeys();
    std::vector<UpdateAlert> alerts;
    std::vector<int> responses;
    // Answers kept for the test to give later, as a person answering an alert that stays up.
    bool holdAnswers = false;
    std::vector<std::function<void(int)>> held;
    std::vector<QUrl> opened;
    std::vector<std::string> events;
    bool replacingSelf = false;
    long long maxDownloadBytes = UpdateSignature::maxArchiveBytes;
};

TEST_F(AppUpdaterTest, FirstAddressFailingFallsThroughToTheSecond)
{
    server.answer("/downloads/latest.json", 200, R"({"version":"1.10"})");
    responses = { 1001 }; // "稍后"
    auto u = updater();
    u->checkForUpdates(false);
    EXPECT_TRUE(u->checking());
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_FALSE(u->checking());
    EXPECT_EQ(alerts[0].message, "发现新版本 1.10");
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
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(alerts[0].message, "已是最新版本");
    ASSERT_EQ(server.requests().size(), 1);
    const auto& r = server.requests()[0];
    EXPECT_EQ(r.query, "t=" + QByteArray::number(fixedNow));
    EXPECT_EQ(r.headers.value("accept"), "application/json,text/plain,*/*");
    EXPECT_EQ(r.headers.value("user-agent"), AppUpdater::userAgent);
    EXPECT_EQ(r.headers.value("referer"), server.url("/").toString().toUtf8());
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
        server.clear();
        c.serve(server);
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
    server.answer("/moved/latest.json", 200, R"({"tag_name":"v2.1"})");
    auto u = updater();
    u->checkForUpdates(false);
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(alerts[0].message, "发现新版本 2.1");
    EXPECT_EQ(server.count("/downloads/latest.json"), 0);
}

TEST_F(AppUpdaterTest, ASecondCheckWhileOneIsInFlightIsIgnored)
{
    server.answer("/latest.json", HttpAnswer { 200, {}, {}, HttpAnswer::Kind::silent });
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
    EXPECT_TRUE(u->checking());
}

TEST_F(AppUpdaterTest, SilentAndInteractiveVerdicts)
{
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
    responses = { 1000 };
    auto packaged = updater(false);
    packaged->checkForUpdates(false);
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "打开产品页", "稍后" }));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(server.count("/Veyra.zip"), 0);
}

TEST_F(AppUpdaterTest, TheVersionAlertReturnsAndItsLaterAnswerStartsTheDownload)
{
    publish(bundleEntries("2.0", "Veyra-2.0/"));
    holdAnswers = true;
    auto u = updater();
    u->checkForUpdates(true);
    ASSERT_TRUE(waitForAlerts(1));
    ASSERT_EQ(held.size(), 1u) << "the reply's handler returned with the alert up";
    EXPECT_EQ(server.count("/Veyra.zip"), 0) << "nothing before the answer";
    holdAnswers = false;
    held[0](1000); // "下载并安装"
    VEYRA_WAIT_UNTIL(events.size() >= 2) << informatives().back();
    EXPECT_EQ(events, (std::vector<std::string> { "relaunch " + installed.string(), "quit" }));
}

TEST_F(AppUpdaterTest, DownloadInstallRelaunchAndQuit)
{
    publish(bundleEntries("2.0", "Veyra-2.0/"));
    responses = { 1000, 1000 }; // "下载并安装", then "后台进行"
    auto u = updater();
    u->checkForUpdates(true);
    VEYRA_WAIT_UNTIL(events.size() >= 2) << informatives().back();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].message, "正在下载 2.0…");
    EXPECT_EQ(alerts[1].buttons, std::vector<std::string> { "后台进行" });
    EXPECT_EQ(events, (std::vector<std::string> { "relaunch " + installed.string(), "quit" }));
    EXPECT_TRUE(replacingSelf);
    EXPECT_EQ(runBundle(installed), "2.0");
    EXPECT_EQ(fs::directory_iterator(installed.parent_path())->path().filename(), "Veyra.app");
    EXPECT_TRUE(noWorkDirectoryLeft());
}

TEST_F(AppUpdaterTest, DownloadFailuresLeaveTheOldBundleAndNoWorkDirectory)
{
    const std::string unsignedNote = "安装更新失败：更新包没有签名";
    const struct {
        const char* what;
        std::function<void(AppUpdaterTest&)> serve;
        std::string shown; // the informative text, or its beginning
    } cases[] = {
        { "HTTP 403",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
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
        { "no answer",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                t.server.answer("/Veyra.zip", HttpAnswer { 200, {}, {}, HttpAnswer::Kind::silent });
            },
            "下载失败：" },
        { "unsigned", [](AppUpdaterTest& t) { t.publish(bundleEntries("2.0"), false); }, unsignedNote },
        { "signed, then changed on the server",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
                std::string bytes = fileBytes(t.dir / "served.zip");
                bytes[10] = char(bytes[10] ^ 1);
                t.server.answer("/Veyra.zip", 200, QByteArray::fromStdString(bytes));
            },
            "安装更新失败：更新包的签名无效" },
        // Stopped as soon as the cap is passed: the unbounded one would otherwise run into the timeout.
        { "announced beyond the cap",
            [](AppUpdaterTest& t) {
                t.publish(bundleEntries("2.0"));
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
        responses = { 1000, 1000 };
        maxDownloadBytes = UpdateSignature::maxArchiveBytes;
        c.serve(*this);
        auto u = updater();
        u->checkForUpdates(false);
        ASSERT_TRUE(waitForAlerts(3)) << c.what;
        EXPECT_EQ(alerts[2].message, "更新") << c.what;
        EXPECT_EQ(alerts[2].informative.rfind(c.shown, 0), 0u) << c.what << ": " << alerts[2].informative;
        EXPECT_EQ(runBundle(installed), "1.0") << c.what;
        EXPECT_TRUE(noWorkDirectoryLeft()) << c.what;
        EXPECT_TRUE(events.empty()) << c.what;
        EXPECT_FALSE(replacingSelf) << c.what;
        EXPECT_FALSE(u->downloading()) << c.what;
    }
}

TEST_F(AppUpdaterTest, NoWorkDirectoryNoDownload)
{
    publish(bundleEntries("2.0"));
    responses = { 1000, 1000 };
    fs::remove_all(temp);
    writeText(temp, "a file where the temporary folder should be");
    auto u = updater();
    u->checkForUpdates(false);
    ASSERT_TRUE(waitForAlerts(3));
    EXPECT_EQ(alerts[2].informative.rfind("无法创建临时目录：", 0), 0u) << alerts[2].informative;
    EXPECT_EQ(server.count("/Veyra.zip"), 0);
}

TEST_F(AppUpdaterTest, WithoutAddressesThereIsNoUpdater)
{
    AppUpdater u({}, {});
    EXPECT_FALSE(u.isEnabled());
    u.checkForUpdates(true);
    EXPECT_FALSE(u.checking());
}

} // namespace
} // namespace veyra
