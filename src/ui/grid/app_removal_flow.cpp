#include "ui/grid/app_removal_flow.h"

#include "platform/workspace/removal_facts_reader.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>

namespace veyra {

AppRemovalFlow::AppRemovalFlow(QObject* parent)
    : QObject(parent)
    , remove([](const Removal& removal) { return AppRemover::remove(removal); })
{
}

// A removal still running finishes on its worker; its watcher goes with this object, so the result
// is dropped.
AppRemovalFlow::~AppRemovalFlow() = default;

void AppRemovalFlow::refresh()
{
    places.reset();
    removals.clear();
}

const std::optional<Removal>& AppRemovalFlow::removalOf(const std::string& path) const
{
    auto [it, fresh] = removals.try_emplace(path);
    if (fresh) {
        if (removalFor) {
            it->second = removalFor(path);
        } else {
            // The places and tools are the same for every tile: looked up once, not once per app.
            if (!places)
                places = RemovalFactsReader::places();
            it->second = RemovalRule::plan(RemovalFactsReader::read(path), *places);
        }
    }
    return it->second;
}

bool AppRemovalFlow::offers(const std::string& path) const
{
    return !isRemoving(path) && !asking.count(path) && removalOf(path).has_value();
}

bool AppRemovalFlow::isRemoving(const std::string& path) const
{
    // Asked for every tile of every pass: an empty set answers without hashing the path.
    return !removing.empty() && removing.count(path) > 0;
}

bool AppRemovalFlow::start(std::string path, QString name)
{
    if (isRemoving(path) || asking.count(path) || !remove)
        return false;
    const std::optional<Removal> removal = removalOf(path);
    if (!removal || !confirm)
        return false;
    asking.insert(path);
    // The question only shows: this runs inside the click on the ×.
    confirm(name, *removal,
        [this, guard = QPointer<AppRemovalFlow>(this), path, name, removal = *removal](bool yes) {
            if (!guard)
                return;
            asking.erase(path);
            if (yes && remove && !isRemoving(path))
                begin(path, name, removal);
        });
    return true;
}

void AppRemovalFlow::begin(const std::string& path, const QString& name, const Removal& removal)
{
    removing.insert(path);
    if (onBusyChange)
        onBusyChange();
    auto* watcher = new QFutureWatcher<RemovalOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path, name, removal] {
        watcher->deleteLater();
        finish(path, name, removal, watcher->result());
    });
    // The worker gets copies only: an uninstall may outlive the grid that asked for it.
    watcher->setFuture(QtConcurrent::run([run = remove, r = removal] { return run(r); }));
}

void AppRemovalFlow::finish(
    const std::string& path, const QString& name, const Removal& removal, const RemovalOutcome& outcome)
{
    removing.erase(path);
    if (outcome.removed)
        removals.erase(path);
    // Progress stops before the alert, which waits for the user.
    if (onBusyChange)
        onBusyChange();
    if (outcome.removed) {
        if (onRemoved)
            onRemoved(path);
    } else if (failed) {
        failed(name, removal, QString::fromStdString(outcome.reason));
    }
}

} // namespace veyra
