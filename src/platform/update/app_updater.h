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
    // The longest a stall in the download may last (no byte at all).
    static constexpr int downloadTimeoutMs = 120000;
    // The longest a whole download may take, however steadily it trickles.
    static constexpr int downloadDeadlineMs = 15 * 60 * 1000;
    // A download that brings fewer than minimumBytesPerWindow in any rateWindowMs is stopped as too
    // slow: at that pace it would hold the updater (and every later check) for hours.
    static constexpr int rateWindowMs = 30000;
    static constexpr long long minimumBytesPerWindow = 32 * 1024;
    // Between starting the new copy and quitting: time for it to start before this one is gone.
    static constexpr int relaunchDelayMs = 400;
    // How long the new copy has to take over (own the instance) before the old version is put back.
    static constexpr int takeoverTimeoutMs = 10000;
    static constexpr int takeoverPollMs = 200;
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
        int downloadDeadlineMs = AppUpdater::downloadDeadlineMs;
        int rateWindowMs = AppUpdater::rateWindowMs;
        long long minimumBytesPerWindow = AppUpdater::minimumBytesPerWindow;
        int relaunchDelayMs = AppUpdater::relaunchDelayMs;
        int takeoverTimeoutMs = AppUpdater::takeoverTimeoutMs;
        int takeoverPollMs = AppUpdater::takeoverPollMs;
        // A download that announces or brings more bytes than this is stopped at once: no update is
        // near it, and the bytes would only fill the disk.
        long long maxDownloadBytes = UpdateSignature::maxArchiveBytes;
    };

    struct Services {
        // Asks the question whether to update and returns at once; the answer (1000 for the first
        // button, 1001 for the second, 1002 for the third) comes through the callback. The check's
        // answer arrives in a network event, where no dialog may wait.
        std::function<void(const UpdateAlert&, std::function<void(int)>)> ask;
        // Shows an alert that only informs (the download under way, a failure) and returns at once: the
        // work goes on while it is up, and no event handler waits for it.
        std::function<void(const UpdateAlert&)> inform;
        std::function<void(const QUrl&)> openUrl;
        // Starts the newly installed bundle. It first gives up what makes this process the running
        // Veyra (the session-bus name, the instance lock), or the new copy would hand over to it.
        std::function<void(const std::string& bundlePath)> relaunch;
        std::function<void()> quit;
        // Whether the new copy has become the running Veyra (it owns the instance). Asked every
        // takeoverPollMs after the relaunch; when it has not within takeoverTimeoutMs, the old version is
        // put back. Empty: the new copy is taken to have started.
        std::function<bool()> tookOver;
        // Takes back what the relaunch gave up (the bus name, the instance lock), after a failed
        // takeover.
        std::function<void()> reclaim;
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
    // Starts the download at once; the alert saying so only informs.
    void downloadAndInstall(const QUrl& url, const UpdateRelease& release);
    // Checks, unpacks and swaps in the archive; on success removes the work folder, starts the new copy
    // and quits once it has taken over (or puts the old version back when it does not).
    std::optional<UpdateError> install(const QString& zip, const QString& dir, const UpdateRelease& release);

    // The address of one manifest attempt: `url` with its query replaced by "t=<unixSeconds>".
    static QUrl withCacheBreaker(const QUrl& url, qint64 unixSeconds);

private:
    QNetworkRequest request(const QUrl& url, int timeoutMs) const;
    void fail(const std::string& text);
    void tell(const UpdateAlert& alert);
    void act(const LatestDecision& decision, int response);
    void awaitTakeover(const std::string& previous);

    Settings settings;
    Services services;
    QNetworkAccessManager* network;
    bool inFlight = false;
    QString workDir;
};

} // namespace veyra
