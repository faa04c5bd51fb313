#include "platform/desktop/settings_watch.h"

#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QTimer>

#include <sys/stat.h>

namespace veyra {

namespace {
QString signatureOf(const std::filesystem::path& file)
{
    struct stat info { };
    if (::stat(file.c_str(), &info) != 0)
        return QStringLiteral("absent");
    return QStringLiteral("%1:%2:%3.%4")
        .arg(info.st_ino)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec);
}
} // namespace

SettingsWatch::SettingsWatch(std::filesystem::path f, QObject* parent)
    : QObject(parent)
    , file(std::move(f))
    , watcher(new QFileSystemWatcher(this))
    , settling(new QTimer(this))
    , lastSignature(signatureOf(file))
{
    settling->setSingleShot(true);
    settling->setInterval(settleMs);
    connect(settling, &QTimer::timeout, this, &SettingsWatch::settle);
    // The folder tells of files renamed over the settings file; the file of writes in place.
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this] { settling->start(); });
    connect(watcher, &QFileSystemWatcher::fileChanged, this, [this] { settling->start(); });
    rewatch();
}

void SettingsWatch::rewatch()
{
    const QString folder = QString::fromStdString(file.parent_path().string());
    const QString path = QString::fromStdString(file.string());
    if (!watcher->directories().contains(folder) && QFileInfo(folder).isDir())
        watcher->addPath(folder);
    // A file replaced by a rename is a new file: its watch is taken again.
    if (!watcher->files().contains(path) && QFileInfo::exists(path))
        watcher->addPath(path);
}

void SettingsWatch::settle()
{
    rewatch();
    const QString now = signatureOf(file);
    if (now == lastSignature)
        return;
    lastSignature = now;
    Q_EMIT changed();
}

} // namespace veyra
