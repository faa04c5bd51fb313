#pragma once
// Notices when the settings file changes on disk: edited by hand, replaced by an editor's save
// (write to a new file, rename over), or removed. Changes that come close together are reported
// once, after they settle. The program's own writes are reported too; applying the settings again
// is harmless. Main thread.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <filesystem>

class QFileSystemWatcher;
class QTimer;

namespace veyra {

class SettingsWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int settleMs = 150;

    explicit SettingsWatch(std::filesystem::path file, QObject* parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    void rewatch();
    void settle();

    std::filesystem::path file;
    QFileSystemWatcher* watcher;
    QTimer* settling;
    QString lastSignature;
};

} // namespace veyra
