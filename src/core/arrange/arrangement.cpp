/*
 * Holds one user's launcher state in memory and keeps three things in agreement with it: the store
 * on disk, the undo history and the listeners. An edit works out its result first, returns false
 * when there is nothing to change, and otherwise updates the state and ends in `commit`, which
 * saves the named parts and then tells the listeners. A scan of installed apps goes through `fit`,
 * which can work on a copied basis, and then `applyScan`, which fits again if the state has moved
 * on. Where the layout changes, the history must either record the step or start over, so that its
 * current step equals the layout. With deferred loading, `adopt` has to bring the files in before
 * `refresh` does anything.
 */
#include "core/arrange/arrangement.h"

#include "core/catalog/catalog.h"
#include "core/catalog/scan_guard.h"
#include "core/discovery/app_paths.h"
#include "core/state/hidden_apps.h"
#include "core/state/recents.h"
#include "core/state/state_store.h"

#include <algorithm>
#include <limits>

namespace veyra {

namespace {

using Part = Arrangement::Change::Part;
using Cause = Arrangement::Change::Cause;

// Erasing first means a path already listed is moved and not doubled, and the cap then drops
// entries from the end. With cap 3, [a, b, c] and c give [c, a, b], while d gives [d, a, b].
// `path` must not refer to an element of `list`, because the erase shifts elements while still
// comparing against it.
void moveToFront(std::vector<std::string>& list, const std::string& path, std::size_t cap)
{
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > cap)
        list.resize(cap);
}

bool contains(const std::vector<std::string>& list, const std::string& path)
{
    return std::find(list.begin(), list.end(), path) != list.end();
}

// Records where an app sits, together with the whole layout around it, so that `putBack` can undo
// a removal later. In [A, folder{B, C}], C gives index 1, the folder's id and member 1. It has to
// be asked before the app is taken out.
Arrangement::RemovedPlace placeOf(const std::string& path, const Layout& layout)
{
    Arrangement::RemovedPlace place { path, layout, 0, {}, 0 };
    for (std::size_t i = 0; i < layout.size(); ++i) {
        // Set before either test, so an app found in a folder also carries that folder's own
        // position; `putBack` falls back to it when the folder is gone.
        place.index = static_cast<long>(i);
        if (const AppEntry* app = layout[i].asApp(); app && app->path == path)
            return place;
        if (const FolderEntry* folder = layout[i].asFolder()) {
            const auto at = std::find(folder->paths.begin(), folder->paths.end(), path);
            if (at != folder->paths.end()) {
                place.folderID = folder->id;
                place.member = static_cast<long>(at - folder->paths.begin());
                return place;
            }
        }
    }
    return place;
}

// `nodes` with the removed app back at its place: the layout from before the removal when nothing else
// changed since (a folder it dissolved comes back too), else its folder or its index, as they are now.
Layout putBack(const Arrangement::RemovedPlace& place, const Layout& nodes)
{
    // Repeating the removal on the saved layout shows whether anything else has changed: if the
    // result equals `nodes`, the old layout can come back whole.
    if (Catalog::remove(place.path, place.before) == nodes)
        return place.before;
    // An app that has already come back some other way must not be added a second time.
    const auto apps = Catalog::apps(nodes);
    if (std::find(apps.begin(), apps.end(), place.path) != apps.end())
        return nodes;
    // An insert that leaves the layout as it was means the folder could not take the app, so it
    // goes to the top level instead.
    if (!place.folderID.empty())
        if (Layout inFolder = Catalog::insert(place.path, place.folderID, place.member, nodes);
            inFolder != nodes)
            return inFolder;
    Layout next = nodes;
    // The layout may have shrunk since: a remembered index of 5 among 3 nodes becomes 3, the end,
    // and a negative one becomes 0.
    const auto at = std::min(static_cast<std::size_t>(std::max(place.index, 0L)), next.size());
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), Node::app(place.path));
    return next;
}

// Equal layouts hash equally; the kept arrangements' summaries compare these before the layouts.
std::size_t hashOf(const Layout& layout)
{
    const std::hash<std::string> hash;
    std::size_t h = layout.size();
    // Each value is mixed into the running hash, so the order of nodes counts as well as their
    // content. The unsigned arithmetic may wrap.
    const auto mix = [&h](std::size_t value) { h ^= value + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const Node& node : layout) {
        if (const AppEntry* app = node.asApp()) {
            mix(hash(app->path));
            continue;
        }
        const FolderEntry* folder = node.asFolder();
        mix(hash(folder->id));
        mix(hash(folder->name));
        // The number of members marks where a folder ends, so the same run of paths divided
        // differently between folder and top level feeds different values into the hash.
        mix(folder->paths.size());
        for (const auto& path : folder->paths)
            mix(hash(path));
    }
    return h;
}

} // namespace

// A null store is replaced by one in memory, so the other methods can use `store` without a check.
// `state` is loaded through `store`, so `store` has to be initialised first, which depends on the
// order in which the class declares them.
Arrangement::Arrangement(std::shared_ptr<StateStore> s)
    : store(s ? std::move(s) : std::make_shared<MemoryStateStore>())
    , state(std::make_unique<UserState>(store->load()))
{
    steps.reset(state->layout);
}

// Only the settings are read here. The rest of the state stays at its defaults, and `refresh` does
// nothing until `adopt` hands over what `fileReader` returned.
Arrangement::Arrangement(std::shared_ptr<StateStore> s, Deferred)
    : store(s ? std::move(s) : std::make_shared<MemoryStateStore>())
    , state(std::make_unique<UserState>())
    , loaded(false)
{
    store->loadSettings(*state);
}

Arrangement::~Arrangement() = default;

std::function<UserState()> Arrangement::fileReader() const
{
    // Captures its own shared pointer to the store and not `this`, so the reader keeps the store
    // alive and does not touch the arrangement's state while it runs.
    return [store = store] { return store->loadFiles(); };
}

void Arrangement::adopt(UserState files)
{
    // Only the first handover after a deferred start counts; a later one would overwrite edits
    // made since.
    if (loaded)
        return;
    loaded = true;
    // The settings may have changed while the files were read.
    store->loadSettings(files);
    *state = std::move(files);
    steps.reset(state->layout);
    // Nothing is saved, as this has just been read, but listeners hear of all these parts because
    // what they showed until now came from an unfilled state.
    commit(0,
        { Part::layout | Part::band | Part::hidden | Part::settings | Part::launcher | Part::aliases,
            Cause::disk });
}

int Arrangement::subscribe(Listener listener)
{
    // Handles only count up, so an old handle does not come to name a later listener.
    const int handle = nextHandle++;
    listeners.emplace_back(handle, std::move(listener));
    return handle;
}

void Arrangement::unsubscribe(int handle)
{
    std::erase_if(listeners, [handle](const auto& entry) { return entry.first == handle; });
}

// Refers to the live state, as the getters below do: a later edit shows through the reference, so
// a caller that needs the old value must copy it.
const Layout& Arrangement::layout() const
{
    return state->layout;
}
const std::vector<std::string>& Arrangement::hidden() const
{
    return state->hidden;
}
const std::vector<std::string>& Arrangement::recents() const
{
    return state->recents;
}
const std::vector<std::string>& Arrangement::pinned() const
{
    return state->pinned;
}
const JsonLists::Counts& Arrangement::launchCounts() const
{
    return state->counts;
}
const GridSettings& Arrangement::settings() const
{
    return state->settings;
}
const LauncherSettings& Arrangement::launcherSettings() const
{
    return state->launcher;
}
const Aliases::Map& Arrangement::aliases() const
{
    return state->aliases;
}
bool Arrangement::isPinned(const std::string& path) const
{
    return contains(state->pinned, path);
}
bool Arrangement::isHidden(const std::string& path) const
{
    return contains(state->hidden, path);
}

// `pinnedOverride` takes the place of the saved pins for this one call; nothing is stored.
std::vector<std::string> Arrangement::bandPaths(const std::unordered_set<std::string>& known, long limit,
    const std::optional<std::vector<std::string>>& pinnedOverride) const
{
    return Recents::display(state->recents, pinnedOverride ? *pinnedOverride : state->pinned, known, limit);
}

TileList::RecentsSource Arrangement::recentsSource() const
{
    // The functions hold `this` and read the state when they are called, so they follow later
    // changes but must not be used after the arrangement is gone.
    return {
        [this] { return state->recents; },
        [this] { return state->pinned; },
        [this] { return state->counts; },
        [this](const std::unordered_set<std::string>& known, long limit) { return bandPaths(known, limit); },
    };
}

// Call it after the state has been changed, since the store and the listeners read the new values.
// `storeParts` says what to write and `change` what to announce; they differ when the disk already
// holds the data, and then `storeParts` is 0.
void Arrangement::commit(unsigned storeParts, Change change)
{
    // `revision` counts changes to what a scan is fitted against. Pins, recents and settings leave
    // it alone, so they do not make a fit worked out meanwhile out of date.
    if (change.parts & (Part::layout | Part::hidden | Part::aliases))
        ++revision;
    // `fitted` takes hidden apps out of kept layouts, so a new hidden list makes their cached
    // summaries stale; changes to `found` raise the same counter.
    if (change.parts & Part::hidden)
        ++keptFit;
    if (storeParts)
        store->save(storeParts, *state);
    // A listener may unsubscribe (or subscribe) while it is told: tell the ones there now.
    const auto told = listeners;
    // Going through the copy means a listener unsubscribed by an earlier one is still called this
    // time, and one that has just subscribed waits for the next change.
    for (const auto& [handle, listener] : told)
        if (listener)
            listener(change);
}

bool Arrangement::step(Layout next, std::optional<std::string> hiddenPath)
{
    // The history is asked first: if it takes no step, the layout, the store and the listeners are
    // left alone. `next` is moved only after the history has seen it.
    if (!steps.record(next, std::move(hiddenPath)))
        return false;
    state->layout = std::move(next);
    commit(static_cast<unsigned>(StatePart::layout), { Part::layout, Cause::edit });
    return true;
}

bool Arrangement::replaceLayout(Layout nodes)
{
    // The history starts over even when the layout turns out to be the same; the return value
    // speaks only of the layout.
    steps.reset(nodes);
    if (nodes == state->layout)
        return false;
    state->layout = std::move(nodes);
    commit(static_cast<unsigned>(StatePart::layout), { Part::layout, Cause::replace });
    return true;
}

// Makes a kept layout match the present. After a scan it is reconciled with the apps found; before
// one there is nothing to compare with, so only the hidden apps are taken out.
Layout Arrangement::fitted(Layout kept) const
{
    if (!found.empty()) {
        const std::unordered_set<std::string> hiddenSet(state->hidden.begin(), state->hidden.end());
        return Catalog::reconcile(kept, found, hiddenSet);
    }
    for (const auto& path : state->hidden)
        kept = Catalog::remove(path, kept);
    return kept;
}

// Lists the kept layouts with folder and app counts as they would be after a restore. Reading and
// fitting each one is costly, so summaries are cached and reused while they can be shown to hold.
std::vector<Arrangement::KeptLayout> Arrangement::keptLayouts() const
{
    // Hashes the current layout only when a comparison needs it, and at most once per revision.
    const auto currentHash = [this] {
        if (hashedAt != revision) {
            layoutHash = hashOf(state->layout);
            hashedAt = revision;
        }
        return layoutHash;
    };
    std::vector<KeptSummary> summaries;
    std::vector<KeptLayout> all;
    for (const StateStore::KeptStamp& stamp : store->keptStamps()) {
        // A summary belongs to a stamp only if the identity matches and it was fitted under the
        // present `keptFit`. A stamp with an empty identity matches none and is read again.
        const auto known
            = std::find_if(keptSummaries.begin(), keptSummaries.end(), [&](const KeptSummary& s) {
                  return !stamp.identity.empty() && s.identity == stamp.identity && s.fittedAt == keptFit;
              });
        KeptSummary summary;
        // Reused when it was compared at this very revision, when the file could not be read, or
        // when the hashes differ, which proves the layouts differ. Say it was compared at revision
        // 7 and the layout is now at 8: a different hash keeps the summary, an equal one leads to
        // a new reading.
        if (known != keptSummaries.end()
            && (known->comparedAt == revision || !known->readable || known->hash != currentHash())) {
            summary = *known;
            // In the other two cases the layout is known not to be the current one, so a true
            // value from an earlier revision is cleared.
            summary.current = summary.current && summary.comparedAt == revision;
        } else {
            // Read and fitted again; also when only the layout changed but it hashes as the fitted one
            // does, since only the whole comparison proves them equal.
            const Store::Reading reading = store->keptReading(stamp);
            summary.identity = stamp.identity;
            summary.fittedAt = keptFit;
            summary.readable = reading.status == Store::Reading::Status::ok;
            if (summary.readable) {
                const Layout next = fitted(reading.layout);
                summary.folders = int(std::count_if(
                    next.begin(), next.end(), [](const Node& node) { return node.asFolder() != nullptr; }));
                summary.apps = int(Catalog::apps(next).size());
                summary.hash = hashOf(next);
                summary.current = next == state->layout;
            }
        }
        summary.comparedAt = revision;
        // The id joins slot and time, so slot 2 with time 50 becomes "2@50"; `restorePrevious`
        // takes it apart again.
        all.push_back({ std::to_string(stamp.slot) + "@" + std::to_string(stamp.time), stamp.slot, stamp.time,
            summary.readable, summary.folders, summary.apps, summary.current });
        summaries.push_back(std::move(summary));
    }
    // Replaces the whole cache, so summaries of layouts no longer kept go with it.
    keptSummaries = std::move(summaries);
    return all;
}

Arrangement::Restore Arrangement::restorePrevious(const std::string& id)
{
    // Only the chosen one is read: each of the others may be as large as the layout.
    const std::vector<StateStore::KeptStamp> all = store->keptStamps();
    if (all.empty())
        return Restore::missing;
    // An empty id stands for the first stamp listed. The pointer stays valid because `all` is not
    // changed again.
    const StateStore::KeptStamp* chosen = id.empty() ? &all.front() : nullptr;
    if (!chosen) {
        // The slot and the time it was listed with; the slot alone may hold another one by now.
        const auto at = id.find('@');
        const std::string slot = id.substr(0, at), time = at == std::string::npos ? "" : id.substr(at + 1);
        // The time must match; the slot only decides between equal times. With (slot 1, time 50)
        // and (slot 2, time 50), "2@50" first picks slot 1 and then slot 2, while "3@50" stays
        // with slot 1. An id without "@" has an empty time and matches none.
        for (const auto& kept : all)
            if (std::to_string(kept.time) == time && (!chosen || std::to_string(kept.slot) == slot))
                chosen = &kept;
    }
    if (!chosen)
        return Restore::gone;
    Store::Reading reading = store->keptReading(*chosen);
    if (reading.status != Store::Reading::Status::ok)
        return reading.status == Store::Reading::Status::missing ? Restore::missing : Restore::unreadable;
    Layout next = fitted(std::move(reading.layout));
    // Compared after fitting, so a kept layout that differs only by hidden or missing apps counts
    // as unchanged, and the undo history stays.
    if (next == state->layout)
        return Restore::unchanged;
    steps.reset(next);
    state->layout = std::move(next);
    // Writes from `state`, so the new layout has to be in place first. It is the save for this
    // change, which is why `commit` is given 0.
    store->saveKeepingPrevious(*state);
    commit(0, { Part::layout, Cause::replace });
    return Restore::restored;
}

bool Arrangement::keepsPreviousLayout() const
{
    return store->keepsPreviousLayout();
}

// Like the edits that follow, this lets Catalog work out a whole new layout from the current one
// and passes it to `step`, which records, saves and announces it.
bool Arrangement::reorder(const std::string& key, long insertAt)
{
    return step(Catalog::reorder(state->layout, key, insertAt));
}

bool Arrangement::merge(
    const std::string& draggingKey, const std::string& ontoKey, const std::string& newFolderID)
{
    return step(Catalog::merge(state->layout, draggingKey, ontoKey, newFolderID));
}

bool Arrangement::insert(const std::string& path, const std::string& folderID, long at)
{
    // A hidden app stays out of the layout, whoever asks; an app inside another folder would be in
    // two places at once (the catalog only takes it off the top level).
    if (isHidden(path))
        return false;
    // An app already inside the target folder itself is let through to Catalog.
    for (const auto& node : state->layout)
        if (const FolderEntry* folder = node.asFolder(); folder && folder->id != folderID
            && std::find(folder->paths.begin(), folder->paths.end(), path) != folder->paths.end())
            return false;
    return step(Catalog::insert(path, folderID, at, state->layout));
}

bool Arrangement::eject(const std::string& path, const std::string& folderID)
{
    return step(Catalog::eject(path, folderID, state->layout));
}

bool Arrangement::rename(const std::string& folderID, const std::string& name)
{
    return step(Catalog::rename(folderID, name, state->layout));
}

bool Arrangement::drop(
    const DropOutcome& outcome, const std::function<std::string()>& newFolderID, const Layout* startedFrom)
{
    // The drop can go straight onto the current layout if the user saw that same one, or if no
    // scan result is there to reconcile with.
    if (!startedFrom || *startedFrom == state->layout || found.empty())
        return step(DropApply::apply(outcome, state->layout, newFolderID));
    // Indices of the drop count in the layout the user saw; on the scanned one an app removed before
    // the target would shift the drop by a place, and new apps would be jumped over.
    const std::unordered_set<std::string> hiddenSet(state->hidden.begin(), state->hidden.end());
    // Say the user saw [A, B, C, D] and dropped D at 2, while a scan took A away. Applied to what
    // was seen this gives [A, B, D, C], and reconciling leaves [B, D, C]. On the current [B, C,
    // D], place 2 would lie after C and D would not move.
    return step(Catalog::reconcile(DropApply::apply(outcome, *startedFrom, newFolderID), found, hiddenSet));
}

bool Arrangement::removeApp(const std::string& path)
{
    // Taken out of the scan result too, or the next reconcile with `found` would bring the app
    // back before any new scan. Kept layouts are fitted to `found`, so their summaries become
    // stale.
    if (std::erase(found, path))
        ++keptFit;
    // Takes the app out of the history as well, so that undo does not bring a removed app back.
    steps.forgetApp(path);
    Layout next = Catalog::remove(path, state->layout);
    if (next != state->layout) {
        // Holds one place per path, the latest. The next scan uses it if the app turns out to be
        // still installed. The place is read from the layout before the new one replaces it.
        std::erase_if(removedSinceScan, [&](const RemovedPlace& p) { return p.path == path; });
        removedSinceScan.push_back(placeOf(path, state->layout));
    }
    // Aliases go even when the app is not in the layout, so that alone can be a change worth
    // saving.
    const bool hadAliases = state->aliases.erase(path) > 0;
    if (next == state->layout && !hadAliases)
        return false;
    StateParts parts = 0;
    unsigned changed = 0;
    if (hadAliases) {
        parts = parts | StatePart::aliases;
        changed |= Part::aliases;
    }
    if (next != state->layout) {
        // The history has already forgotten the app: its current step is this layout.
        state->layout = std::move(next);
        parts = parts | StatePart::layout;
        changed |= Part::layout;
    }
    commit(parts, { changed, Cause::edit });
    return true;
}

bool Arrangement::hide(const std::string& path)
{
    // Hidden already: nothing to take out, and an undo step here would show it nowhere.
    if (isHidden(path))
        return false;
    std::vector<std::string> hiddenNext = state->hidden;
    moveToFront(hiddenNext, path, HiddenApps::hiddenCap);
    const bool wasPinned = isPinned(path);
    Layout next = Catalog::remove(path, state->layout);
    if (hiddenNext == state->hidden && !wasPinned && next == state->layout)
        return false;
    // The step carries the path, so undo can unhide the app along with the layout, and redo can
    // hide it again. That the app was pinned is not part of the step, so undo does not pin it
    // again.
    steps.record(next, path);
    state->layout = std::move(next);
    state->hidden = std::move(hiddenNext);
    std::erase(state->pinned, path);
    StateParts parts = StatePart::layout | StatePart::hidden;
    unsigned changed = Part::layout | Part::hidden;
    if (wasPinned) {
        parts = parts | StatePart::pinned;
        changed |= Part::band;
    }
    commit(parts, { changed, Cause::edit });
    return true;
}

bool Arrangement::unhide(const std::string& path)
{
    if (!isHidden(path))
        return false;
    std::erase(state->hidden, path);
    StateParts parts = static_cast<unsigned>(StatePart::hidden);
    unsigned changed = Part::hidden;
    // Shown again where a scan would put an app it finds: at the end.
    const auto apps = Catalog::apps(state->layout);
    // Only an app the last scan found goes back into the layout at once; any other is just no
    // longer hidden, and a later scan can add it.
    if (contains(found, path) && !contains(apps, path)) {
        state->layout.push_back(Node::app(path));
        // Steps recorded while the app was hidden lack it, so undoing to one would leave it
        // neither hidden nor in the layout. The history starts over for that reason.
        steps.reset(state->layout);
        parts = parts | StatePart::layout;
        changed |= Part::layout;
    }
    commit(parts, { changed, Cause::edit });
    return true;
}

bool Arrangement::unhideAll()
{
    if (state->hidden.empty())
        return false;
    const std::vector<std::string> was = std::move(state->hidden);
    state->hidden.clear();
    StateParts parts = static_cast<unsigned>(StatePart::hidden);
    unsigned changed = Part::hidden;
    const auto apps = Catalog::apps(state->layout);
    const std::unordered_set<std::string> inLayout(apps.begin(), apps.end());
    const std::unordered_set<std::string> wasHidden(was.begin(), was.end());
    bool grew = false;
    // In scan order, as a scan would append them.
    for (const auto& path : found) {
        // With B in the layout, [A, B, C] found and [C, A] hidden, the result is [B, A, C]: the
        // hidden list's own order plays no part.
        if (wasHidden.count(path) && !inLayout.count(path)) {
            state->layout.push_back(Node::app(path));
            grew = true;
        }
    }
    if (grew) {
        steps.reset(state->layout);
        parts = parts | StatePart::layout;
        changed |= Part::layout;
    }
    commit(parts, { changed, Cause::edit });
    return true;
}

// Pins at the front, and moves an app already pinned there. Past the cap the last pin falls off.
bool Arrangement::pin(const std::string& path)
{
    std::vector<std::string> next = state->pinned;
    moveToFront(next, path, Recents::pinnedCap);
    // Pinning also turns the band on when it is off, so even an app that is already the first pin
    // can lead to a change.
    const bool bandOff = !state->settings.showRecents;
    if (next == state->pinned && !bandOff)
        return false;
    state->pinned = std::move(next);
    StateParts parts = static_cast<unsigned>(StatePart::pinned);
    unsigned changed = Part::band;
    if (bandOff) {
        state->settings.showRecents = true;
        parts = parts | StatePart::settings;
        changed |= Part::settings;
    }
    commit(parts, { changed, Cause::edit });
    return true;
}

bool Arrangement::unpin(const std::string& path)
{
    if (!isPinned(path))
        return false;
    std::erase(state->pinned, path);
    commit(static_cast<unsigned>(StatePart::pinned), { Part::band, Cause::edit });
    return true;
}

bool Arrangement::reorderPinned(const std::string& path, long to)
{
    auto& pins = state->pinned;
    const auto at = std::find(pins.begin(), pins.end(), path);
    if (at == pins.end())
        return false;
    std::vector<std::string> next = pins;
    next.erase(next.begin() + (at - pins.begin()));
    // `to` counts in the list without the moved pin. Moving a to 2 in [a, b, c, d] leaves [b, c,
    // d] and gives [b, c, a, d]. Values out of range go to the nearest end.
    const long index = std::clamp<long>(to, 0, static_cast<long>(next.size()));
    next.insert(next.begin() + index, path);
    if (next == pins)
        return false;
    pins = std::move(next);
    commit(static_cast<unsigned>(StatePart::pinned), { Part::band, Cause::edit });
    return true;
}

void Arrangement::recordLaunch(const std::string& path)
{
    // The recents are reordered even when the counts are full and the launch of a new path is not
    // counted.
    moveToFront(state->recents, path, Recents::recentsCap);
    // The file keeps at most countsCap paths; one more would not survive its next read.
    if (state->counts.size() < Recents::countsCap || state->counts.count(path)) {
        // A first launch creates the entry at 0 and makes it 1. A count at the largest value stays
        // there, as going over it would be undefined for a signed integer.
        auto& count = state->counts[path];
        if (count < std::numeric_limits<std::int64_t>::max())
            ++count;
    }
    commit(StatePart::recents | StatePart::counts, { Part::band, Cause::edit });
}

// Clears the recents and the counts together; pins stay, although listeners hear of them through
// the same band part.
bool Arrangement::clearRecents()
{
    if (state->recents.empty() && state->counts.empty())
        return false;
    state->recents.clear();
    state->counts.clear();
    commit(StatePart::recents | StatePart::counts, { Part::band, Cause::edit });
    return true;
}

// Works out what a scan would change, from its arguments alone, so it can run on a copied basis
// while the state goes on changing. `hidden`, `layout` and `aliases` of the result are set only
// where they differ from what was passed in, which is how `applyScan` knows what to replace.
Arrangement::ScanFit Arrangement::fit(const Layout& layout, const std::vector<std::string>& hidden,
    const Aliases::Map& aliases, const std::vector<RemovedPlace>& removed, std::vector<std::string> scan,
    bool desktopEntriesLeftOut)
{
    ScanFit fit;
    fit.desktopEntriesLeftOut = desktopEntriesLeftOut;
    // Left out by the setting: the user's choice, not a scan that could not see them.
    ScanGuard::LeftOut leftOut;
    if (desktopEntriesLeftOut)
        leftOut = [](const std::string& path) { return AppPaths::isDesktopEntryPath(path); };
    // A scan that could not see some of the user's apps (it found nothing, or a folder is unreadable
    // now) leaves them where they are, hidden ones included.
    std::vector<std::string> known = Catalog::apps(layout);
    known.insert(known.end(), hidden.begin(), hidden.end());
    fit.found = ScanGuard::trusted(scan, known, ScanGuard::canListFolder, leftOut);
    known = {};
    // The scan is kept as it came, beside the list that passed the guard, because `applyScan` may
    // have to fit it again to a newer state.
    fit.scan = std::move(scan);
    fit.installed = std::unordered_set<std::string>(fit.found.begin(), fit.found.end());
    // What the user said of apps left out stays for when the setting lets them in again.
    std::unordered_set<std::string> remembered;
    // Say the hidden list is [X, Y], `leftOut` accepts X, and neither is in `fit.found`: X is
    // remembered and stays hidden, while Y is dropped from the list.
    if (leftOut) {
        remembered = fit.installed;
        for (const auto& path : hidden)
            if (leftOut(path))
                remembered.insert(path);
        for (const auto& [path, words] : aliases)
            if (leftOut(path))
                remembered.insert(path);
    }
    // Without the setting, the installed apps alone decide which hidden entries and aliases stay.
    const auto& keeps = leftOut ? remembered : fit.installed;
    std::vector<std::string> kept;
    for (const auto& path : hidden)
        if (keeps.count(path))
            kept.push_back(path);
    const std::unordered_set<std::string> hiddenSet(kept.begin(), kept.end());
    if (kept != hidden)
        fit.hidden = std::move(kept);
    // A removal that left the app installed: it goes back to its place before the scan is fitted in,
    // so it is not taken for a new app at the end.
    Layout start = layout;
    // An app hidden since its removal is not put back, as it would only be taken out again.
    for (const auto& place : removed)
        if (fit.installed.count(place.path) && !hiddenSet.count(place.path))
            start = putBack(place, start);
    Layout next = Catalog::reconcile(start, fit.found, hiddenSet);
    if (next != layout) {
        // Apps in the new layout but not in the old one are listed as added, members of folders
        // included, so that the undo steps can gain them too.
        std::unordered_set<std::string> had;
        for (const auto& node : layout) {
            if (const AppEntry* app = node.asApp())
                had.insert(app->path);
            else
                had.insert(node.asFolder()->paths.begin(), node.asFolder()->paths.end());
        }
        for (auto& path : Catalog::apps(next))
            if (!had.count(path))
                fit.added.push_back(std::move(path));
        fit.layout = std::move(next);
    }
    if (Aliases::Map known = Aliases::kept(aliases, keeps); known != aliases)
        fit.aliases = std::move(known);
    return fit;
}

// Copies what `fit` needs, with the revision it was taken at, so that the work can be done apart
// from the live state.
Arrangement::ScanBasis Arrangement::scanBasis() const
{
    return { revision, state->layout, state->hidden, state->aliases, removedSinceScan };
}

Arrangement::ScanFit Arrangement::fitScan(
    const ScanBasis& basis, std::vector<std::string> scan, bool desktopEntriesLeftOut)
{
    ScanFit result = fit(
        basis.layout, basis.hidden, basis.aliases, basis.removed, std::move(scan), desktopEntriesLeftOut);
    // Stamped with the revision of the basis and not the present one; that is how `applyScan`
    // notices edits made in between.
    result.revision = basis.revision;
    return result;
}

bool Arrangement::reconcile(const std::vector<std::string>& scan, bool desktopEntriesLeftOut)
{
    ScanFit result
        = fit(state->layout, state->hidden, state->aliases, removedSinceScan, scan, desktopEntriesLeftOut);
    // Carries the present revision, so `applyScan` can take it as it is; otherwise the two would
    // go on calling each other.
    result.revision = revision;
    return applyScan(std::move(result));
}

bool Arrangement::applyScan(ScanFit fit)
{
    // Worked out from a state that has changed since: fitted again to this one.
    if (!isCurrent(fit))
        return reconcile(fit.scan, fit.desktopEntriesLeftOut);
    // Compared before `found` is replaced. It is taken over even when nothing else changes and the
    // method returns false.
    if (fit.found != found)
        ++keptFit;
    found = std::move(fit.found);
    // This scan has said for every removed app whether it is still there.
    removedSinceScan.clear();
    StateParts parts = 0;
    unsigned changed = 0;
    if (fit.hidden) {
        state->hidden = std::move(*fit.hidden);
        parts = parts | StatePart::hidden;
        changed |= Part::hidden;
    }
    if (fit.layout) {
        // Undo goes on across the scan: every step loses the apps that left and gains the new ones,
        // as the layout does. History out of step with the layout starts over.
        const bool inStep = steps.current() == state->layout;
        state->layout = std::move(*fit.layout);
        if (inStep)
            steps.adoptScan(fit.installed, fit.added);
        // The adapted history may still end on another layout than the one worked out by `fit`;
        // then it starts over, since undo relies on its current step being the layout.
        if (steps.current() != state->layout)
            steps.reset(state->layout);
        parts = parts | StatePart::layout;
        changed |= Part::layout;
    }
    if (fit.aliases) {
        state->aliases = std::move(*fit.aliases);
        parts = parts | StatePart::aliases;
        changed |= Part::aliases;
    }
    if (!changed)
        return false;
    commit(parts, { changed, Cause::scan });
    return true;
}

bool Arrangement::undo()
{
    const auto back = steps.undo();
    if (!back)
        return false;
    state->layout = back->layout;
    StateParts parts = static_cast<unsigned>(StatePart::layout);
    unsigned changed = Part::layout;
    // Only a step that hid an app carries a path, and the app may have been unhidden in some other
    // way since.
    if (back->unhide && isHidden(*back->unhide)) {
        std::erase(state->hidden, *back->unhide);
        parts = parts | StatePart::hidden;
        changed |= Part::hidden;
    }
    commit(parts, { changed, Cause::undo });
    return true;
}

bool Arrangement::redo()
{
    const auto again = steps.redo();
    if (!again)
        return false;
    state->layout = again->layout;
    StateParts parts = static_cast<unsigned>(StatePart::layout);
    unsigned changed = Part::layout;
    if (again->hide) {
        // Given no real cap, so redoing a hide does not push another app off the end of the hidden
        // list.
        moveToFront(state->hidden, *again->hide, std::numeric_limits<std::size_t>::max());
        parts = parts | StatePart::hidden;
        changed |= Part::hidden;
        // As `hide` does: the app may have been pinned again after the undo, and a hidden app does
        // not stay pinned.
        if (isPinned(*again->hide)) {
            std::erase(state->pinned, *again->hide);
            parts = parts | StatePart::pinned;
            changed |= Part::band;
        }
    }
    commit(parts, { changed, Cause::redo });
    return true;
}

void Arrangement::restartHistory()
{
    steps.reset(state->layout);
}

bool Arrangement::setAliases(const std::string& path, const std::vector<std::string>& words)
{
    if (path.empty())
        return false;
    // Joining and parsing again brings the words into the form the parser gives, so the comparison
    // below is between like forms. If nothing is left, the app's entry is removed and no empty one
    // is stored.
    const std::vector<std::string> clean = Aliases::parse(Aliases::join(words));
    const auto it = state->aliases.find(path);
    if (clean.empty()) {
        if (it == state->aliases.end())
            return false;
        state->aliases.erase(it);
    } else {
        if (it != state->aliases.end() && it->second == clean)
            return false;
        state->aliases[path] = clean;
    }
    commit(static_cast<unsigned>(StatePart::aliases), { Part::aliases, Cause::edit });
    return true;
}

bool Arrangement::setShowRecents(bool value)
{
    if (state->settings.showRecents == value)
        return false;
    state->settings.showRecents = value;
    commit(static_cast<unsigned>(StatePart::settings), { Part::settings, Cause::edit });
    return true;
}

bool Arrangement::setRecentsMaxCount(long value)
{
    // A negative count is taken as 0 before the comparison, so setting -5 when 0 is stored is no
    // change.
    value = std::max(value, 0L);
    if (state->settings.recentsMaxCount == value)
        return false;
    state->settings.recentsMaxCount = value;
    commit(static_cast<unsigned>(StatePart::settings), { Part::settings, Cause::edit });
    return true;
}

bool Arrangement::setGridDensity(GridDensity value)
{
    if (state->settings.density == value)
        return false;
    state->settings.density = value;
    commit(static_cast<unsigned>(StatePart::settings), { Part::settings, Cause::edit });
    return true;
}

// Launcher settings are saved under the same store part as the grid settings but announced as
// their own. The setters below change one field of a copy and come through here, so the check for
// no change is in one place.
bool Arrangement::setLauncher(LauncherSettings next)
{
    if (next == state->launcher)
        return false;
    state->launcher = next;
    commit(static_cast<unsigned>(StatePart::settings), { Part::launcher, Cause::edit });
    return true;
}

bool Arrangement::setAppearanceMode(AppearanceMode value)
{
    LauncherSettings next = state->launcher;
    next.appearance = value;
    return setLauncher(next);
}

bool Arrangement::setShowInDock(bool value)
{
    LauncherSettings next = state->launcher;
    next.showInDock = value;
    return setLauncher(next);
}

bool Arrangement::setScreenPlacement(Preferences::ScreenPlacement value)
{
    LauncherSettings next = state->launcher;
    next.placement = value;
    return setLauncher(next);
}

bool Arrangement::rememberScreen(std::uint32_t number)
{
    LauncherSettings next = state->launcher;
    next.lastScreen = number;
    return setLauncher(next);
}

bool Arrangement::didShowWelcome() const
{
    return store->didShowWelcome();
}

void Arrangement::setDidShowWelcome(bool value)
{
    store->setDidShowWelcome(value);
}

std::optional<DefaultsStore::Unreadable> Arrangement::takeUnreadableSettings()
{
    return store->takeUnreadableSettings();
}

bool Arrangement::refresh()
{
    // Before the files are in, what they hold comes with them.
    if (!loaded)
        return false;
    // Copied because the store's refresh overwrites the state, and its settings part covers both
    // kinds; only the comparison below tells which of them changed.
    const GridSettings gridBefore = state->settings;
    const LauncherSettings launcherBefore = state->launcher;
    const StateParts parts = store->refresh(*state);
    if (!parts)
        return false;
    unsigned changed = 0;
    // Collects only what is worked out here. Parts just read from disk are not written back.
    StateParts writes = 0;
    if (has(parts, StatePart::hidden)) {
        changed |= Part::hidden;
        // An app hidden elsewhere leaves the grid as a scan would take it out.
        if (!found.empty()) {
            // Without a scan result the newly hidden apps stay in the layout until a scan is
            // applied.
            const std::unordered_set<std::string> hiddenSet(state->hidden.begin(), state->hidden.end());
            Layout next = Catalog::reconcile(state->layout, found, hiddenSet);
            if (next != state->layout) {
                state->layout = std::move(next);
                writes = writes | StatePart::layout;
                changed |= Part::layout;
            }
        }
    }
    if (has(parts, StatePart::layout))
        changed |= Part::layout;
    // The recorded steps belong to the layout before the reload, so undo must not lead back across
    // it.
    if (changed & Part::layout)
        steps.reset(state->layout);
    if (has(parts, StatePart::recents) || has(parts, StatePart::pinned) || has(parts, StatePart::counts))
        changed |= Part::band;
    if (has(parts, StatePart::settings)) {
        if (!(state->settings == gridBefore))
            changed |= Part::settings;
        if (!(state->launcher == launcherBefore))
            changed |= Part::launcher;
    }
    if (has(parts, StatePart::aliases))
        changed |= Part::aliases;
    if (!changed)
        return false;
    commit(writes, { changed, Cause::disk });
    return true;
}

void Arrangement::flush()
{
    store->flush();
}

std::optional<SaveProblem> Arrangement::saveProblem() const
{
    return store->saveProblem();
}

void Arrangement::retrySaves()
{
    store->retrySaves();
}

void Arrangement::onSaveProblem(std::function<void()> changed)
{
    store->onSaveProblem(std::move(changed));
}

std::vector<std::string> Arrangement::watchedFolders() const
{
    return store->watchedFolders();
}

} // namespace veyra
