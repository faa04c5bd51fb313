#pragma once
// The user's arrangement, held in one place: the layout, the hidden apps, the pins, the recents, the
// launch counts, the grid's settings and the undo history of arranging. Every change goes through one
// of the verbs below; each verb that changes something writes what changed through the StateStore and
// then reports exactly one Change to every listener, saying which parts changed, so a view redraws
// (and animates) what it must. A verb that changes nothing reports nothing and returns false.
//
// The layout only ever changes through the pure catalog operations. The hidden apps never appear in
// the layout: hiding takes an app out, showing it again puts it back at the end when it is installed.
//
// Threads: main thread only; listeners are called on it, synchronously, after the state is updated.
// Ownership: the arrangement shares its store; listeners must unsubscribe before they go.

#include "core/arrange/drag_session.h"
#include "core/arrange/layout_history.h"
#include "core/catalog/node.h"
#include "core/grid/grid_settings.h"
#include "core/grid/tile.h"
#include "core/launcher/launcher_settings.h"
#include "core/state/aliases.h"
#include "core/state/defaults_store.h"
#include "core/state/json_lists.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace veyra {

class StateStore;
struct SaveProblem;
struct UserState;

class Arrangement {
public:
    struct Change {
        enum Part : unsigned {
            layout = 1u << 0, // the nodes
            band = 1u << 1, // what the recents band shows: recents, pins (or launch counts)
            hidden = 1u << 2, // the hidden apps
            settings = 1u << 3, // the grid's settings
            launcher = 1u << 4, // the launcher window's settings (look, taskbar, screen)
            aliases = 1u << 5, // the words apps are found by
        };
        // Why: an arranging step, an undo or redo, a scan, the files changed on disk by someone else,
        // or the owner replacing the layout wholesale.
        enum class Cause { edit, undo, redo, scan, disk, replace };

        unsigned parts = 0;
        Cause cause = Cause::edit;

        bool has(Part part) const { return (parts & part) != 0; }
    };
    using Listener = std::function<void(const Change&)>;

    // Loads everything from `store` once; a null store keeps everything in memory, from empty.
    explicit Arrangement(std::shared_ptr<StateStore> store);
    // Loads only the settings now: the files are read elsewhere (`fileReader`, on a worker) and taken
    // in by `adopt`. Until then the arrangement is empty and `refresh` takes nothing in, so nothing read
    // meanwhile can be lost; the owner keeps everything else from it until then.
    struct Deferred { };
    Arrangement(std::shared_ptr<StateStore> store, Deferred);
    ~Arrangement();
    Arrangement(const Arrangement&) = delete;
    Arrangement& operator=(const Arrangement&) = delete;

    // Reads the store's files (StateStore::loadFiles); may be called on any thread while the store lives.
    std::function<UserState()> fileReader() const;
    // Takes in the files as `fileReader` read them, with the settings as they are now: one Change of
    // every part (cause `disk`); the history starts over. Once only, on a deferred arrangement.
    void adopt(UserState files);
    // Whether the files are in (always, unless deferred and not yet adopted).
    bool isLoaded() const { return loaded; }

    // Listeners are called in the order they subscribed. Answers a handle for `unsubscribe`.
    int subscribe(Listener listener);
    void unsubscribe(int handle);

    // What is held now.
    const Layout& layout() const;
    const std::vector<std::string>& hidden() const;
    const std::vector<std::string>& recents() const;
    const std::vector<std::string>& pinned() const;
    const JsonLists::Counts& launchCounts() const;
    const GridSettings& settings() const;
    const LauncherSettings& launcherSettings() const;
    const Aliases::Map& aliases() const;
    bool isPinned(const std::string& path) const;
    bool isHidden(const std::string& path) const;
    // The installed paths of the last scan, in index order (empty before the first).
    const std::vector<std::string>& installed() const { return found; }
    // The recents band's paths: known pins first (`pinnedOverride` stands in for the pins while one is
    // dragged), then known recents, at most `limit`.
    std::vector<std::string> bandPaths(const std::unordered_set<std::string>& known, long limit,
        const std::optional<std::vector<std::string>>& pinnedOverride = std::nullopt) const;
    const LayoutHistory& history() const { return steps; }
    // The recents, pins and counts for the grid's band and the search's tie-breaks, answered from
    // memory: every change made here or taken in by `refresh` shows at once. Valid while the
    // arrangement lives.
    TileList::RecentsSource recentsSource() const;

    // The layout as the owner has it (at start, or in tests): replaces it, starts the history over.
    bool replaceLayout(Layout nodes);
    // `kept` as restoring it would make it: fitted to the last scan, without the hidden apps.
    Layout fitted(Layout kept) const;

    // A kept arrangement (see StateStore::keptLayouts) as the menu offers it: `id` names it for
    // `restorePrevious`; the counts are of what restoring it would give now.
    struct KeptLayout {
        std::string id;
        int slot = 0;
        std::int64_t time = 0; // nanoseconds since the epoch
        bool readable = true;
        int folders = 0; // top-level folders
        int apps = 0; // apps, in folders or not
        bool current = false; // restoring it would change nothing
        bool operator==(const KeptLayout&) const = default;
    };
    // Each kept file is read and fitted once: again only when it changed on disk, or when a scan or
    // the hidden apps changed what it fits to; a change of the layout alone is only compared.
    std::vector<KeptLayout> keptLayouts() const;

    // The kept arrangement `id` (the newest when empty) made the layout again, fitted to the last scan
    // (apps gone since stay out, new ones come at the end, hidden ones stay hidden); the layout it
    // replaces is kept as the newest, so restoring that one undoes it. The history starts over (cause
    // `replace`). Nothing changes unless it answers `restored`; an `id` no kept arrangement has any
    // more (the kept ones moved on since it was listed) answers `gone`.
    enum class Restore { restored, missing, unreadable, unchanged, gone };
    Restore restorePrevious(const std::string& id = {});
    // Whether any arrangement is kept at all (it may still turn out unreadable).
    bool keepsPreviousLayout() const;

    // Arranging steps; each one is an undo step.
    bool reorder(const std::string& key, long insertAt);
    bool merge(const std::string& draggingKey, const std::string& ontoKey, const std::string& newFolderID);
    bool insert(const std::string& path, const std::string& folderID, long at);
    bool eject(const std::string& path, const std::string& folderID);
    bool rename(const std::string& folderID, const std::string& name);
    // The change a drag's release asks for; `newFolderID` is asked only when a folder is made.
    // `startedFrom`, when given, is the layout the drag began over; when a scan changed the layout
    // since, the drop is made on that one (its places are the ones the user saw) and the scan is
    // fitted in after it.
    bool drop(const DropOutcome& outcome, const std::function<std::string()>& newFolderID,
        const Layout* startedFrom = nullptr);
    // An app left the machine (moved to the Trash, uninstalled): out of the layout and of every undo
    // step. Its place is remembered until the next scan: when that one still finds the app (a tool
    // that said done and left it installed), the app comes back where it was, not at the end.
    bool removeApp(const std::string& path);

    // Hiding is an undo step too (undo shows the app again); it also unpins the app.
    bool hide(const std::string& path);
    bool unhide(const std::string& path);
    bool unhideAll();

    // Pinning turns the band on.
    bool pin(const std::string& path);
    bool unpin(const std::string& path);
    bool reorderPinned(const std::string& path, long to);
    // One launch: the path to the front of the recents (24 at most), its count up by one.
    void recordLaunch(const std::string& path);
    // Empties the recents and the counts; pins stay.
    bool clearRecents();

    // A scan found `found` (installed paths, index order): forgets hidden apps no longer installed, fits
    // the layout to what is installed (reconcile) and starts the history over when the layout changed.
    // `desktopEntriesLeftOut`: the scan did not look for desktop entries, as the setting asks; their
    // apps then leave the layout even when nothing was found (the save keeps the layout before it as
    // the previous one), while the hidden ones and their words are kept for when they are let in again.
    bool reconcile(const std::vector<std::string>& found, bool desktopEntriesLeftOut = false);

    // The same in two halves, so the costly one runs on a worker: `scanBasis` copies what a reconcile
    // depends on (main thread), `fitScan` works the reconciled state out of that copy (any thread; it
    // looks at folders through ScanGuard), `applyScan` takes the result in (main thread) with the same
    // one Change as `reconcile`. A fit is current while nothing it depends on (the layout, the hidden
    // apps, the aliases) changed since its basis was copied; applying one that is not current fits its
    // scan again to the state as it is now, so an edit made meanwhile is never lost.
    // Where a removed app was: the layout before its removal, and its place in it.
    struct RemovedPlace {
        std::string path;
        Layout before;
        long index = 0; // of the top-level node that held it
        std::string folderID; // of that node when it is a folder
        long member = 0; // the app's place in that folder
    };
    struct ScanBasis {
        std::uint64_t revision = 0;
        Layout layout;
        std::vector<std::string> hidden;
        Aliases::Map aliases;
        std::vector<RemovedPlace> removed; // since the last scan
    };
    struct ScanFit {
        std::uint64_t revision = 0; // of the basis
        std::vector<std::string> scan; // as the scan found it
        bool desktopEntriesLeftOut = false; // of the scan
        std::vector<std::string> found; // and the apps it could not have seen (ScanGuard)
        std::unordered_set<std::string> installed; // of `found`
        std::optional<std::vector<std::string>> hidden; // the hidden apps still installed, when fewer
        std::optional<Layout> layout; // the reconciled layout, when it differs
        std::vector<std::string> added; // apps of `layout` the basis lacked
        std::optional<Aliases::Map> aliases; // the aliases of installed apps, when fewer
    };
    ScanBasis scanBasis() const;
    static ScanFit fitScan(
        const ScanBasis& basis, std::vector<std::string> scan, bool desktopEntriesLeftOut = false);
    bool isCurrent(const ScanFit& fit) const { return fit.revision == revision; }
    bool applyScan(ScanFit fit);

    bool undo();
    bool redo();
    // Nothing to undo or redo from here on (the launcher opens).
    void restartHistory();

    // The words `path` is found by in search besides its names (cleaned as Aliases::parse does); no
    // words forgets the app. Not an undo step. Aliases of apps a scan no longer finds, or that are
    // removed, are forgotten.
    bool setAliases(const std::string& path, const std::vector<std::string>& words);

    bool setShowRecents(bool value);
    bool setRecentsMaxCount(long value); // below 1 means as many as there are columns (0)
    bool setGridDensity(GridDensity value);
    bool setAppearanceMode(AppearanceMode value);
    bool setShowInDock(bool value);
    bool setScreenPlacement(Preferences::ScreenPlacement value);
    // The screen the launcher opened on (its stable number), for the placement `last`.
    bool rememberScreen(std::uint32_t number);
    // Whether the welcome was shown on this account, as the store has it now. Setting it writes
    // through the store and reports no Change: nothing shown depends on it.
    bool didShowWelcome() const;
    void setDidShowWelcome(bool value);

    // Adopts what someone else changed in the files since they were read or written here (one Change
    // with the cause `disk`). The undo history starts over when the layout changed that way.
    bool refresh();
    // A settings file found unreadable since the last look, once (StateStore::takeUnreadableSettings).
    std::optional<DefaultsStore::Unreadable> takeUnreadableSettings();
    // Returns once every write is on disk, or failed.
    void flush();
    // The saves that failed and wait to be tried again (see StateStore): what is not on disk and why,
    // a new try, and a function called on the store's writer thread whenever the answer changes.
    std::optional<SaveProblem> saveProblem() const;
    void retrySaves();
    void onSaveProblem(std::function<void()> changed);
    // Where a watcher should look for changes made by others (then call `refresh`).
    std::vector<std::string> watchedFolders() const;

private:
    static ScanFit fit(const Layout& layout, const std::vector<std::string>& hidden,
        const Aliases::Map& aliases, const std::vector<RemovedPlace>& removed, std::vector<std::string> scan,
        bool desktopEntriesLeftOut);
    bool step(Layout next, std::optional<std::string> hiddenPath = std::nullopt);
    bool setLauncher(LauncherSettings next);
    void commit(unsigned storeParts, Change change);

    std::shared_ptr<StateStore> store;
    std::unique_ptr<UserState> state;
    LayoutHistory steps;
    std::vector<std::string> found;
    // Apps removed since the last scan, until a scan says whether they are gone.
    std::vector<RemovedPlace> removedSinceScan;
    // Counts the changes of what a scan's fit depends on (layout, hidden apps, aliases).
    std::uint64_t revision = 0;
    bool loaded = true;
    // Counts the changes of what fitting a kept arrangement depends on besides it: the last scan's
    // apps and the hidden apps.
    std::uint64_t keptFit = 0;
    // What keptLayouts worked out of each kept arrangement, by the identity of what it read, so the
    // menu, which lists them every time it opens, fits only the ones that changed.
    struct KeptSummary {
        std::string identity; // StateStore::KeptStamp's
        std::uint64_t fittedAt = 0; // keptFit when it was fitted
        std::uint64_t comparedAt = 0; // revision when `current` was worked out
        bool readable = false;
        int folders = 0;
        int apps = 0;
        std::size_t hash = 0; // of the fitted layout: a layout that hashes otherwise is not it
        bool current = false;
    };
    mutable std::vector<KeptSummary> keptSummaries;
    // The layout's hash at revision `hashedAt`, for comparing it with the fitted ones.
    mutable std::optional<std::uint64_t> hashedAt;
    mutable std::size_t layoutHash = 0;
    std::vector<std::pair<int, Listener>> listeners;
    int nextHandle = 1;
};

} // namespace veyra
