#include "platform/update/app_updater.h"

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
    if (!services.now)
        services.now = [] { return QDateTime::currentSecsSinceEpoch(); };
}

AppUpdater::~AppUpdater()
{
    if (shared() == this)
        shared() = nullptr;
}

AppUpdater*& AppUpdater::shared()
{
    static AppUpdater* instance = nullptr;
    return instance;
}

QUrl AppUpdater::withCacheBreaker(const QUrl& url, qint64 unixSeconds)
{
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
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return r;
}

void AppUpdater::fail(const std::string& informative)
{
    if (services.showAlert)
        services.showAlert(UpdateDecision::failureAlert(informative), {});
}

void AppUpdater::checkForUpdates(bool interactive)
{
    if (inFlight || downloading() || !isEnabled())
        return;
    inFlight = true;
    fetchManifest(0, interactive);
}

void AppUpdater::fetchManifest(std::size_t index, bool interactive)
{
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
    const LatestDecision d = UpdateDecision::judge(
        std::string_view(data.constData(), std::size_t(data.size())), settings.runningVersion,
        text(settings.defaultPageURL.toString()), settings.installer.has_value());
    const auto alert = UpdateDecision::alertFor(d, interactive);
    if (!alert || !services.showAlert)
        return;
    services.showAlert(*alert, [this, guard = QPointer<AppUpdater>(this), d](int response) {
        if (!guard)
            return;
        switch (UpdateDecision::actionFor(d, response)) {
        case UpdateAction::download:
            downloadAndInstall(
                QUrl(QString::fromStdString(*d.download)), QString::fromStdString(d.latest), d.signature);
            break;
        case UpdateAction::openPage:
            if (services.openUrl)
                services.openUrl(QUrl(QString::fromStdString(d.page)));
            break;
        case UpdateAction::later:
            break;
        }
    });
}

void AppUpdater::downloadAndInstall(
    const QUrl& url, const QString& version, const std::optional<std::string>& signature)
{
    if (downloading())
        return;
    // Only news: the download goes on while it is up.
    if (services.showAlert)
        services.showAlert(UpdateDecision::downloadingAlert(text(version)), {});

    const auto made = WorkDirectory::create(text(settings.temporaryFolder));
    if (made.path.empty()) {
        fail(UpdateTexts::noWorkDirectory + made.error);
        return;
    }
    const QString dir = workDir = QString::fromStdString(made.path);
    const QString archive = dir + QLatin1Char('/') + QLatin1String(archiveName);
    auto file = std::make_shared<QFile>(archive + QStringLiteral(".part"));
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(UpdateTexts::downloadFailed + text(file->errorString()));
        WorkDirectory::remove(made.path);
        workDir.clear();
        return;
    }

    QNetworkReply* reply = network->get(request(url, settings.downloadTimeoutMs));
    // Written as it arrives, so a large archive never sits in memory; stopped as soon as it announces or
    // passes the cap, so a hostile server cannot fill the disk.
    const long long cap = settings.maxDownloadBytes;
    auto received = std::make_shared<long long>(0);
    auto tooLarge = std::make_shared<bool>(false);
    const auto take = [reply, file, cap, received, tooLarge] {
        if (*tooLarge)
            return;
        const QByteArray bytes = reply->readAll();
        *received += bytes.size();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (*received > cap || (announced.isValid() && announced.toLongLong() > cap)) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        file->write(bytes);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, take);
    connect(reply, &QNetworkReply::readyRead, this, take);
    connect(
        reply, &QNetworkReply::finished, this, [this, reply, file, dir, archive, signature, take, tooLarge] {
            reply->deleteLater();
            take();
            const bool written = file->flush() && file->error() == QFileDevice::NoError;
            file->close();
            const auto cleanUp = [this, dir] {
                WorkDirectory::remove(text(dir));
                workDir.clear();
            };
            if (*tooLarge) {
                fail(std::string(UpdateTexts::downloadFailed) + UpdateTexts::downloadTooLarge);
                cleanUp();
                return;
            }
            const int status = httpStatus(reply);
            // An answer with a status other than 200 is the server's word; any other error (a timeout, a
            // connection closed before the announced length) is the transfer's, even after a 200.
            if (reply->error() != QNetworkReply::NoError && (status == 0 || status == 200)) {
                fail(UpdateTexts::downloadFailed + text(reply->errorString()));
                cleanUp();
                return;
            }
            if ((status != 200 && status != 0) || !written) {
                fail(UpdateTexts::downloadHttpPrefix + std::to_string(status)
                    + UpdateTexts::downloadHttpSuffix);
                cleanUp();
                return;
            }
            QFile::remove(archive);
            QFile part(file->fileName());
            if (!part.rename(archive)) {
                fail(UpdateTexts::installFailed + text(part.errorString()));
                cleanUp();
                return;
            }
            if (const auto error = install(archive, dir, signature)) {
                fail(UpdateTexts::installFailed + error->description);
                cleanUp();
            }
        });
}

std::optional<UpdateError> AppUpdater::install(
    const QString& zip, const QString& dir, const std::optional<std::string>& signature)
{
    if (!settings.installer)
        return UpdateError { UpdateError::otherFailure, "this copy is updated by its package manager" };
    const UpdateInstaller installer(*settings.installer);
    if (auto error = installer.install(text(zip), text(dir), signature))
        return error;
    WorkDirectory::remove(text(dir));
    workDir.clear();
    if (services.relaunch)
        services.relaunch(installer.options().installedBundle);
    QTimer::singleShot(settings.relaunchDelayMs, this, [this] {
        if (services.quit)
            services.quit();
    });
    return std::nullopt;
}

} // namespace veyra
