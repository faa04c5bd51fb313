#pragma once
// Removing apps from edit mode: which tiles get the ×, the question before, the removal itself off
// the main thread while the tile shows progress, and the alert when it fails. Which apps and how
// comes from the removal rule (core/arrange/removal_rule.h) over the facts of this machine, looked
// at once per edit mode; the removal runs through `AppRemover` on the global thread pool.
//
// Main thread only, except `remove`, which runs on a worker thread and must be safe there. The
// rule's answer, the removal and the dialogs are replaceable, so tests drive every path without real
// files, tools or modal loops.

#include "core/arrange/removal_rule.h"
#include "platform/workspace/app_remover.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace veyra {

class AppRemovalFlow : public QObject {
public:
    explicit AppRemovalFlow(QObject* parent = nullptr);
    ~AppRemovalFlow() override;

    // How the app at a path would be removed; absent: no ×. Empty asks this machine (the app's files
    // and desktop entry, the installers' places and the tools on PATH).
    std::function<std::optional<Removal>(const std::string& path)> removalFor;
    // Carries a removal out. Runs on a worker thread.
    std::function<RemovalOutcome(const Removal& removal)> remove;
    // Asks whether to remove the app called `name` this way and returns; `answer` hears the reply
    // (false leaves the app alone), and is not run when this object goes first.
    std::function<void(const QString& name, const Removal& removal, std::function<void(bool)> answer)>
        confirm;
    // Tells the user the removal failed and why; nothing was removed.
    std::function<void(const QString& name, const Removal& removal, const QString& reason)> failed;
    // The app at `path` is gone from this machine.
    std::function<void(const std::string& path)> onRemoved;
    // A tile starts or stops showing progress.
    std::function<void()> onBusyChange;

    // Edit mode starts: the machine is looked at again, app by app as tiles ask.
    void refresh();
    // The removal for the app at `path`, as looked at in this edit mode.
    const std::optional<Removal>& removalOf(const std::string& path) const;
    // Whether the tile of `path` gets the ×: removable, and neither asked about nor being removed.
    bool offers(const std::string& path) const;
    // Whether the app at `path` is being removed (its tile shows progress).
    bool isRemoving(const std::string& path) const;
    // Asks, and starts removing the app once the user agrees; returns whether it asked (not while the
    // app is asked about or being removed already). Takes copies: the tile they come from is gone
    // after the next layout pass.
    bool start(std::string path, QString name);

private:
    void begin(const std::string& path, const QString& name, const Removal& removal);
    void finish(
        const std::string& path, const QString& name, const Removal& removal, const RemovalOutcome& outcome);

    mutable std::optional<RemovalPlaces> places; // this machine's, once per edit mode
    mutable std::unordered_map<std::string, std::optional<Removal>> removals; // per path, this edit mode
    std::unordered_set<std::string> asking; // a question about them is up
    std::unordered_set<std::string> removing;
};

} // namespace veyra
