#pragma once
// Veyra's updater: checks the manifest on the product website for a newer version, tells the user,
// and on request downloads the archive, has it installed over the running bundle, starts the new copy
// and quits. One shared instance. Main thread: network completions arrive on it, and every dialog and
// all file work run on it.
//
// Dialogs, opening a page, starting the new copy and quitting are services the owner provides, so the
// updater has no widgets of its own and tests replace them.

#include "core/update/update_decision.h"
#include "platform/update/update_installer.h"
#include "platform/update/update_signature.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkRequest;

namespace veyra {

class AppUpdater : public QObject {
    Q_OBJECT
public:
    static constexpr int manifestTimeoutMs = 20000;
    static constexpr int downloadTimeoutMs = 120000;
    // Between starting the new copy and quitting: time for it to start before this one is gone.
    static constexpr int relaunchDelayMs = 400;
    static constexpr const char* acceptHeader = "application/json,text/plain,*/*";
    static constexpr const char* userAgent
        = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
          "(KHTML, like Gecko) Version/18.0 Safari/605.1.15";
    static constexpr const char* archiveName = "update.zip";

    struct Settings {
        std::vector<QUrl> manifestURLs; // empty: no updater
        QUrl defaultPageURL;
        std::optional<std::string> runningVersion; // CFBundleShortVersionString of the running copy
        // How this copy installs an update; absent for a copy that does not replace itself (a package
        // install, the build tree, a build without keys): it only offers the product page.
        std::optional<UpdateInstaller::Options> installer;
        QString temporaryFolder; // empty: the system's
        int manifestTimeoutMs = AppUpdater::manifestTimeoutMs;
        int downloadTimeoutMs = AppUpdater::downloadTimeoutMs;
        int relaunchDelayMs = AppUpdater::relaunchDelayMs;
        // A download that announces or brings more bytes than this is stopped at once: no update is
        // near it, and the bytes would only fill the disk.
        long long maxDownloadBytes = UpdateSignature::maxArchiveBytes;
    };

    struct Services {
        // Shows one alert and returns at once (the updater's steps end network replies' handlers, which
        // nothing may hold up); `answered`, which may be empty, hears 1000 for its first button, 1001
        // for the second, 1002 for the third.
        std::function<void(const UpdateAlert&, std::function<void(int response)> answered)> showAlert;
        std::function<void(const QUrl&)> openUrl;
        // Starts the newly installed bundle. It first gives up what makes this process the running
        // Veyra (the session-bus name, the instance lock), or the new copy would hand over to it.
        std::function<void(const std::string& bundlePath)> relaunch;
        std::function<void()> quit;
        // Unix time in whole seconds, for the cache breaker.
        std::function<qint64()> now;
    };

    AppUpdater(Settings settings, Services services, QObject* parent = nullptr);
    ~AppUpdater() override;

    // The program's one updater, set by its owner at start-up (absent before, and in tests).
    static AppUpdater*& shared();

    // Whether this build has an updater at all (manifest addresses set): otherwise there is neither a
    // silent check nor a "检查更新" item.
    bool isEnabled() const { return !settings.manifestURLs.empty(); }
    bool checking() const { return inFlight; }
    // Whether a download or install is under way (a check started then is ignored too).
    bool downloading() const { return workDir.size() > 0; }

    // Starts a check unless one is in flight. `interactive` only decides whether failures and the
    // up-to-date message are shown; a newer version is always shown.
    void checkForUpdates(bool interactive);
    void fetchManifest(std::size_t index, bool interactive);
    void handleLatest(const QByteArray& data, bool interactive);
    void downloadAndInstall(
        const QUrl& url, const QString& version, const std::optional<std::string>& signature);
    // Checks, unpacks and swaps in the archive; on success removes the work folder, starts the new copy
    // and quits relaunchDelayMs later.
    std::optional<UpdateError> install(
        const QString& zip, const QString& dir, const std::optional<std::string>& signature);

    // The address of one manifest attempt: `url` with its query replaced by "t=<unixSeconds>".
    static QUrl withCacheBreaker(const QUrl& url, qint64 unixSeconds);

private:
    QNetworkRequest request(const QUrl& url, int timeoutMs) const;
    void fail(const std::string& text);

    Settings settings;
    Services services;
    QNetworkAccessManager* network;
    bool inFlight = false;
    QString workDir;
};

} // namespace veyra
