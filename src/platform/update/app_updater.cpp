/*
 * Runs an update from manifest check to handover. A check tries the manifest addresses one after
 * another, lets UpdateDecision judge the first usable answer and passes the resulting alert to the
 * owner's services. If the user chooses to download, the archive is streamed into a fresh work
 * folder, handed to UpdateInstaller, and the new bundle is relaunched. The old bundle is kept
 * until the new copy has taken over, and restored if it does not. Two pieces of state keep runs
 * from overlapping: inFlight covers the manifest fetch, and a non-empty workDir covers everything
 * from the download to the end of the takeover wait.
 */
#include "platform/update/app_updater.h"

#include "core/update/update_version.h"
#include "platform/update/work_directory.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace veyra {

namespace {
std::string text(const QString& s)
{
    return s.toStdString();
}

// Gives 0 when the reply carries no HTTP status, for instance because the connection failed before
// any response. The download's finished handler relies on that 0 to tell a transfer error from a
// server's refusal.
int httpStatus(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}
} // namespace

AppUpdater::AppUpdater(Settings chosen, Services given, QObject* parent)
    : QObject(parent)
    , settings(std::move(chosen))
    , services(std::move(given))
    , network(new QNetworkAccessManager(this))
{
    // fetchManifest calls services.now without checking it, so an empty one is filled in here. The
    // other services may stay empty, and their callers test them.
    if (!services.now)
        services.now = [] { return QDateTime::currentSecsSinceEpoch(); };
}

AppUpdater::~AppUpdater()
{
    // Only the registered instance clears the pointer; destroying another updater leaves the
    // shared one in place.
    if (shared() == this)
        shared() = nullptr;
}

// Returns a reference to the pointer, so the owner registers its updater by assigning to the
// result.
AppUpdater*& AppUpdater::shared()
{
    static AppUpdater* instance = nullptr;
    return instance;
}

QUrl AppUpdater::withCacheBreaker(const QUrl& url, qint64 unixSeconds)
{
    // The whole query is replaced, not extended: "latest.json?x=1" at 1700000000 becomes
    // "latest.json?t=1700000000". If the result is not a valid address, the original comes back
    // unchanged.
    QUrl out = url;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("t"), QString::number(unixSeconds));
    out.setQuery(query);
    return out.isValid() ? out : url;
}

QNetworkRequest AppUpdater::request(const QUrl& url, int timeoutMs) const
{
    QNetworkRequest r(url);
    r.setTransferTimeout(timeoutMs);
    // Together these two attributes bypass a local cache in both directions: nothing is answered
    // from it and nothing is stored in it.
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return r;
}

void AppUpdater::tell(const UpdateAlert& alert)
{
    if (services.inform)
        services.inform(alert);
}

void AppUpdater::fail(const std::string& informative)
{
    tell(UpdateDecision::failureAlert(informative));
}

void AppUpdater::checkForUpdates(bool interactive)
{
    // A check is dropped, not queued, while another fetch runs or a download or install is under
    // way. An interactive one is dropped without a message too.
    if (inFlight || downloading() || !isEnabled())
        return;
    inFlight = true;
    fetchManifest(0, interactive);
}

void AppUpdater::fetchManifest(std::size_t index, bool interactive)
{
    // Running past the last address ends the check. With two addresses, indexes 0 and 1 are tried
    // and index 2 lands here, where only an interactive check reports the failure.
    if (index >= settings.manifestURLs.size()) {
        inFlight = false;
        if (interactive)
            fail(UpdateTexts::manifestUnreachable);
        return;
    }
    QNetworkRequest r
        = request(withCacheBreaker(settings.manifestURLs[index], services.now()), settings.manifestTimeoutMs);
    r.setRawHeader("Accept", acceptHeader);
    r.setRawHeader("User-Agent", userAgent);
    r.setRawHeader("Referer", settings.defaultPageURL.toString().toUtf8());
    QNetworkReply* reply = network->get(r);
    // The reply belongs to the updater: when the updater goes, so does the reply, and nothing runs.
    connect(reply, &QNetworkReply::finished, this, [this, reply, index, interactive] {
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        // An answer counts only with no error, status 200 and a non-empty body; anything else
        // moves on to the next address. Once an answer counts, the later addresses are not tried,
        // even if its content turns out to be unusable.
        if (reply->error() == QNetworkReply::NoError && httpStatus(reply) == 200 && !body.isEmpty()) {
            inFlight = false;
            handleLatest(body, interactive);
        } else {
            fetchManifest(index + 1, interactive);
        }
    });
}

void AppUpdater::handleLatest(const QByteArray& data, bool interactive)
{
    // Whether an installer is configured is part of the judgement, since a copy without one cannot
    // replace itself.
    const LatestDecision d = UpdateDecision::judge(
        std::string_view(data.constData(), std::size_t(data.size())), settings.runningVersion,
        text(settings.defaultPageURL.toString()), settings.installer.has_value());
    const auto alert = UpdateDecision::alertFor(d, interactive);
    if (!alert)
        return;
    if (d.kind != LatestDecision::Kind::newer) {
        tell(*alert);
        return;
    }
    if (services.ask) {
        // The answer may come long after this call returns, when the updater may already be gone.
        // The callback therefore holds a guarded pointer and its own copy of the decision.
        QPointer<AppUpdater> self(this);
        services.ask(*alert, [self, d](int response) {
            if (self)
                self->act(d, response);
        });
    }
}

void AppUpdater::act(const LatestDecision& d, int response)
{
    switch (UpdateDecision::actionFor(d, response)) {
    case UpdateAction::download:
        // Dereferencing d.download relies on actionFor answering download only for a decision that
        // carries an address.
        downloadAndInstall(
            QUrl(QString::fromStdString(*d.download)), { d.latest, d.signature, d.olderSignatureOnly });
        break;
    case UpdateAction::openPage:
        if (services.openUrl)
            services.openUrl(QUrl(QString::fromStdString(d.page)));
        break;
    case UpdateAction::later:
        break;
    }
}

void AppUpdater::downloadAndInstall(const QUrl& url, const UpdateRelease& release)
{
    // Checked again here because inFlight is already false while the question is on screen, so
    // another download may have started before this answer arrived.
    if (downloading())
        return;
    const std::string version = UpdateVersion::normalized(release.version);

    const auto made = WorkDirectory::create(text(settings.temporaryFolder));
    if (made.path.empty()) {
        fail(UpdateTexts::noWorkDirectory + made.error);
        return;
    }
    // From here downloading() is true. Each failure path below must clear workDir, or all later
    // checks would be ignored.
    const QString dir = workDir = QString::fromStdString(made.path);
    const QString archive = dir + QLatin1Char('/') + QLatin1String(archiveName);
    // The bytes go to a ".part" name and get the final name only after a complete transfer.
    // NewOnly makes the open fail if the file already exists.
    auto file = std::make_shared<QFile>(archive + QStringLiteral(".part"));
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(UpdateTexts::downloadFailed + text(file->errorString()));
        WorkDirectory::remove(made.path);
        workDir.clear();
        return;
    }

    QNetworkReply* reply = network->get(request(url, settings.downloadTimeoutMs));
    // The user chose to update: the download runs from now on, and the alert only says so.
    tell(UpdateDecision::downloadingAlert(version));

    // Why the updater stopped the transfer itself, when it did.
    auto stopped = std::make_shared<std::string>();
    // Written as it arrives, so a large archive never sits in memory; stopped as soon as it announces or
    // passes the cap, so a hostile server cannot fill the disk.
    const long long cap = settings.maxDownloadBytes;
    auto received = std::make_shared<long long>(0);
    // Runs on new headers, on new data and once more from the finished handler for any remaining
    // bytes. The reason is stored before abort(), because abort() can emit finished before it
    // returns; the nested call then sees the reason and leaves at once.
    const auto take = [reply, file, cap, received, stopped] {
        if (!stopped->empty() || !reply->isOpen())
            return;
        const QByteArray bytes = reply->readAll();
        *received += bytes.size();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // The count includes the block just read, which is not written when it crosses the cap:
        // with a cap of 100, 60 bytes followed by 50 make 110, so the transfer stops with 60 on
        // disk.
        if (*received > cap || (announced.isValid() && announced.toLongLong() > cap)) {
            *stopped = UpdateTexts::downloadTooLarge;
            reply->abort();
            return;
        }
        file->write(bytes);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, take);
    connect(reply, &QNetworkReply::readyRead, this, take);

    // A server that trickles keeps a transfer alive that a stall timeout never ends: the download has
    // an overall deadline and a minimum pace. Both timers belong to the reply and end with it.
    const auto stop = [reply, stopped](const char* why) {
        // The first reason wins: a timer firing after another stop, or after the transfer has
        // finished, changes nothing.
        if (!stopped->empty() || reply->isFinished())
            return;
        *stopped = why;
        reply->abort();
    };
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [stop] { stop(UpdateTexts::downloadTimedOut); });
    deadline->start(settings.downloadDeadlineMs);
    auto* pace = new QTimer(reply);
    auto lastCount = std::make_shared<long long>(0);
    connect(
        pace, &QTimer::timeout, reply, [stop, received, lastCount, minimum = settings.minimumBytesPerWindow] {
            // Compares the bytes of this window alone. With a minimum of 32768, going from 100000
            // to 140000 passes and 140000 becomes the new base; going on to only 150000 stops the
            // download.
            if (*received - *lastCount < minimum)
                stop(UpdateTexts::downloadTooSlow);
            *lastCount = *received;
        });
    pace->start(settings.rateWindowMs);

    connect(reply, &QNetworkReply::finished, this, [this, reply, file, dir, archive, release, take, stopped] {
        reply->deleteLater();
        take();
        // The flush is done and checked before close(), since close() does not report errors from
        // its own flush.
        const bool written = file->flush() && file->error() == QFileDevice::NoError;
        file->close();
        const auto cleanUp = [this, dir] {
            WorkDirectory::remove(text(dir));
            workDir.clear();
        };
        // Must come before the network error is examined: an abort made here also shows up as
        // OperationCanceledError and would otherwise be reported as a timeout, even for an archive
        // that was too large.
        if (!stopped->empty()) {
            fail(UpdateTexts::downloadFailed + *stopped);
            cleanUp();
            return;
        }
        const int status = httpStatus(reply);
        // An answer with a status other than 200 is the server's word; any other error (a timeout, a
        // connection closed before the announced length) is the transfer's, even after a 200.
        if (reply->error() != QNetworkReply::NoError && (status == 0 || status == 200)) {
            // Qt ends a stalled transfer by cancelling it, and says only "Operation canceled".
            const std::string why = reply->error() == QNetworkReply::OperationCanceledError
                ? std::string(UpdateTexts::downloadTimedOut)
                : text(reply->errorString());
            fail(UpdateTexts::downloadFailed + why);
            cleanUp();
            return;
        }
        if ((status != 200 && status != 0) || !written) {
            fail(UpdateTexts::downloadHttpPrefix + std::to_string(status) + UpdateTexts::downloadHttpSuffix);
            cleanUp();
            return;
        }
        // QFile::rename does not overwrite an existing file, so the target name is freed first.
        QFile::remove(archive);
        QFile part(file->fileName());
        if (!part.rename(archive)) {
            fail(UpdateTexts::installFailed + text(part.errorString()));
            cleanUp();
            return;
        }
        // On success workDir is deliberately not cleared here, as awaitTakeover decides when the
        // run is over.
        if (const auto error = install(archive, dir, release)) {
            fail(UpdateTexts::installFailed + error->description);
            cleanUp();
        }
    });
}

std::optional<UpdateError> AppUpdater::install(
    const QString& zip, const QString& dir, const UpdateRelease& release)
{
    if (!settings.installer)
        return UpdateError { UpdateError::otherFailure, "this copy is updated by its package manager" };
    const UpdateInstaller installer(*settings.installer);
    UpdateInstaller::Installed installed;
    if (auto error = installer.install(text(zip), text(dir), release, &installed))
        return error;
    // Deletes the folder on disk but leaves the workDir string set, so downloading() stays true
    // during the handover.
    WorkDirectory::remove(text(dir));
    if (services.relaunch)
        services.relaunch(installer.options().installedBundle);
    awaitTakeover(installed.previous);
    return std::nullopt;
}

void AppUpdater::awaitTakeover(const std::string& previous)
{
    // With no way to ask about a takeover, the old bundle is discarded straight away and only a
    // short delay precedes quitting.
    if (!services.tookOver) {
        BundleSwap::discard(previous);
        workDir.clear();
        QTimer::singleShot(settings.relaunchDelayMs, this, [this] {
            if (services.quit)
                services.quit();
        });
        return;
    }
    // workDir stays set while the new copy is awaited: no check or download starts meanwhile.
    auto* poll = new QTimer(this);
    auto waited = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, this, [this, poll, waited, previous] {
        *waited += settings.takeoverPollMs;
        // Asked before the time limit is tested, so a takeover seen on the last tick still counts.
        // With 200 ms polls and a 10000 ms limit, the fiftieth tick is the last.
        if (services.tookOver()) {
            // The timer is deleted later rather than at once because its own signal is still
            // running this handler.
            poll->deleteLater();
            poll->stop();
            BundleSwap::discard(previous);
            if (services.quit)
                services.quit();
            return;
        }
        if (*waited < settings.takeoverTimeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        // The new copy did not become the running Veyra: this one stays, with the version it runs.
        const std::string installedBundle = settings.installer->installedBundle;
        // The old bundle is put back before reclaim runs and before workDir is cleared, so a new
        // check can start only once the restore has been attempted. An empty error means the
        // restore succeeded, and it selects the message shown.
        const std::string error = BundleSwap::restore(installedBundle, previous);
        if (settings.installer->setReplacingSelf)
            settings.installer->setReplacingSelf(false);
        if (services.reclaim)
            services.reclaim();
        workDir.clear();
        fail(error.empty() ? std::string(UpdateTexts::newCopyDidNotStart)
                           : UpdateTexts::newCopyDidNotStartNoRestore + error);
    });
    poll->start(settings.takeoverPollMs);
}

} // namespace veyra
