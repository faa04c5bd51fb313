/*
 * Turns one pointer gesture over a scene of tiles into a DropOutcome, and that outcome into a new
 * layout. A press takes in the scene and the picked tile; moves and ticks then update one shared
 * state, the current intent with its edge and hover deadlines, through resolve; release reads the
 * outcome from that state and clears it. Time comes from the injected clock and nothing here wakes
 * by itself, so the owner has to call tick when nextDeadline falls due. DropApply keeps no state
 * and needs no session.
 */
#include "core/arrange/drag_session.h"

#include "core/arrange/eject_zone.h"
#include "core/catalog/catalog.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace veyra {

DragSession::DragSession(Clock clock, DragTuning tuning)
    : clock(std::move(clock))
    , tuning(tuning)
{
}

bool DragSession::press(DragScene pressed, long index, Point point)
{
    // Comes before the range check, so a refused press also ends the gesture before it.
    reset();
    if (index < 0 || index >= static_cast<long>(pressed.items.size()))
        return false;
    scene = std::move(pressed);
    dragged = scene.items[static_cast<std::size_t>(index)];
    mode = scene.folderID ? Mode::member : Mode::grid;
    start = last = point;
    const Rect cell = scene.metrics.cellFrame(index);
    // Cell frames lie on one strip of pages side by side, while the pointer is relative to the
    // shown page. On page 2 of width 1000, x = 150 becomes 2150; with the cell's middle at 2140
    // the grab is 10.
    const double offset = static_cast<double>(scene.page) * scene.metrics.pageSize.width;
    grab = { point.x + offset - cell.midX(), point.y - cell.midY() };
    pressedAt = clock();
    return true;
}

DragUpdate DragSession::move(Point point)
{
    DragUpdate update;
    if (mode == Mode::idle)
        return update;
    last = point;
    if (!lifted) {
        // A pointer that has barely moved still goes through tick, so a slightly shaky hold can
        // reach the long press.
        if (std::hypot(point.x - start.x, point.y - start.y) < tuning.liftDistance)
            return tick();
        lifted = true;
        update.lifted = true;
        if (mode == Mode::member)
            update.ejectChanged = true;
    }
    // Resolving comes before the tick, so the deadlines checked are those of the new point: a
    // folder left by this very move no longer opens.
    resolve(update);
    DragUpdate due = tick();
    // The tick may turn the page and resolve again, so its two change flags are joined to the ones
    // found above instead of replacing them.
    update.previewChanged = update.previewChanged || due.previewChanged;
    update.turnToPage = due.turnToPage;
    update.openFolderID = due.openFolderID;
    update.enterEditMode = due.enterEditMode;
    update.ejectChanged = update.ejectChanged || due.ejectChanged;
    return update;
}

DragUpdate DragSession::tick()
{
    DragUpdate update;
    if (mode == Mode::idle)
        return update;
    const double now = clock();
    // Fires once per press and not after a lift. The tile can still be lifted afterwards, but a
    // release without lifting is then no click.
    if (!lifted && !longPressDone && now >= pressedAt + tuning.longPressSeconds) {
        longPressDone = true;
        update.enterEditMode = true;
    }
    if (!lifted)
        return update;
    if (mode == Mode::grid && edgeSince && edgeSide != 0) {
        const long target = scene.page + edgeSide;
        if (target >= 0 && target < scene.pageCount && now >= *edgeSince) {
            scene.page = target;
            update.turnToPage = target;
            // The next turn waits the repeat delay from this one.
            edgeSince = now + tuning.edgeRepeatSeconds;
            // The pointer stands still but other tiles are now under it, so the intent is worked
            // out again. The side is unchanged, so this leaves the repeat deadline just set alone.
            resolve(update);
        }
    }
    if (mode == Mode::grid && hoverSince && now >= *hoverSince) {
        // `hoverKey` stays set while the deadline goes, so resting on the same folder does not
        // open it again; leaving it clears the key and a new visit waits the full time.
        hoverSince.reset();
        for (const auto& item : scene.items)
            if (item.key == hoverKey && item.folderID)
                update.openFolderID = item.folderID;
    }
    return update;
}

// The earliest moment at which tick has something to do, or nothing when no wait is running. It
// may already be past.
std::optional<double> DragSession::nextDeadline() const
{
    std::optional<double> next;
    auto consider = [&](double t) { next = next ? std::min(*next, t) : t; };
    if (mode == Mode::idle)
        return next;
    if (!lifted && !longPressDone)
        consider(pressedAt + tuning.longPressSeconds);
    if (lifted && mode == Mode::grid) {
        const long target = scene.page + edgeSide;
        // At the first or last page the edge deadline stays armed but has no page to turn to.
        // Offering it here would wake the owner for nothing, over and over.
        if (edgeSince && edgeSide != 0 && target >= 0 && target < scene.pageCount)
            consider(*edgeSince);
        if (hoverSince)
            consider(*hoverSince);
    }
    return next;
}

void DragSession::enterFolder(DragScene folder)
{
    // Also accepted when already inside a folder, which swaps one folder scene for another. The
    // dragged tile is kept from the original press.
    if ((mode != Mode::grid && mode != Mode::intoFolder) || !lifted)
        return;
    scene = std::move(folder);
    mode = Mode::intoFolder;
    // In this mode resolve touches neither the edge nor the hover state, so what the grid left
    // behind has to be cleared here.
    edgeSince.reset();
    edgeSide = 0;
    hoverSince.reset();
    hoverKey.clear();
    DragUpdate ignored;
    resolve(ignored);
}

DropOutcome DragSession::release(Point point)
{
    DropOutcome outcome;
    if (mode == Mode::idle)
        return outcome;
    outcome.key = dragged.key;
    if (!lifted) {
        if (!longPressDone)
            outcome.kind = DropOutcome::Kind::click;
        reset();
        return outcome;
    }
    last = point;
    DragUpdate ignored;
    // The drop is decided at the release point, not at the last move. No tick runs, so a page turn
    // or folder opening that falls due now does not happen.
    resolve(ignored);
    const std::string path = dragged.path.value_or("");
    const std::string folder = scene.folderID.value_or("");
    switch (mode) {
    case Mode::grid:
        if (currentIntent && currentIntent->isMerge()) {
            outcome.kind = DropOutcome::Kind::merge;
            outcome.targetKey = currentIntent->targetID();
        } else if (currentIntent) {
            outcome.kind = DropOutcome::Kind::reorder;
            outcome.index = currentIntent->insertAt();
        }
        break;
    case Mode::member:
        if (inEject) {
            outcome.kind = DropOutcome::Kind::eject;
            outcome.path = path;
            outcome.folderID = folder;
        } else if (currentIntent) {
            outcome.kind = DropOutcome::Kind::reorderMember;
            outcome.index = currentIntent->insertAt();
            outcome.path = path;
            outcome.folderID = folder;
        }
        break;
    case Mode::intoFolder:
        if (currentIntent) {
            outcome.kind = DropOutcome::Kind::insert;
            outcome.index = currentIntent->insertAt();
            outcome.path = path;
            outcome.folderID = folder;
        }
        break;
    case Mode::idle:
        break;
    }
    // Comes last because it clears the intent, the scene and the dragged tile the outcome is read
    // from.
    reset();
    return outcome;
}

void DragSession::cancel()
{
    reset();
}

// The order to draw: the other tiles, with the dragged one put in where it would land. For A B C D
// with B dragged and an insert position of 2, the rest is A C D and the result A C B D.
std::vector<std::string> DragSession::previewKeys() const
{
    std::vector<std::string> keys;
    for (const auto& item : scene.items)
        if (!lifted || item.key != dragged.key)
            keys.push_back(item.key);
    if (!lifted)
        return keys;
    if (currentIntent && !currentIntent->isMerge()) {
        const long at = std::clamp(currentIntent->insertAt(), 0L, static_cast<long>(keys.size()));
        // Inside an entered folder with no place chosen the dragged tile is left out altogether.
        keys.insert(keys.begin() + at, dragged.key);
    } else if (mode != Mode::intoFolder) {
        // No place chosen (a merge, or the eject zone): the tile keeps its own cell.
        const long d = std::min(draggedIndex(), static_cast<long>(keys.size()));
        // The index is -1 when the scene does not hold the dragged tile.
        if (d >= 0)
            keys.insert(keys.begin() + d, dragged.key);
    }
    return keys;
}

std::optional<std::string> DragSession::mergeTargetKey() const
{
    if (lifted && currentIntent && currentIntent->isMerge())
        return currentIntent->targetID();
    return std::nullopt;
}

long DragSession::draggedIndex() const
{
    for (std::size_t i = 0; i < scene.items.size(); ++i)
        if (scene.items[i].key == dragged.key)
            return static_cast<long>(i);
    return -1;
}

// Works out the intent, the eject state and the deadlines from `last` and the scene. Deadlines are
// armed on a change of side or folder only, so repeated calls at one point do not postpone them.
void DragSession::resolve(DragUpdate& update)
{
    const double now = clock();
    const auto previous = currentIntent;
    const bool wasInEject = inEject;
    const long count = static_cast<long>(scene.items.size());

    if (mode == Mode::grid) {
        const int side = last.x < tuning.edgeZone                      ? -1
            : last.x >= scene.metrics.pageSize.width - tuning.edgeZone ? 1
                                                                       : 0;
        if (side != edgeSide) {
            edgeSide = side;
            edgeSince = side != 0 ? std::optional<double>(now + tuning.edgeDwellSeconds) : std::nullopt;
        }
    }

    // Outside the panel there is no insert position in either folder mode, but only a tile that
    // began as a member is ejected; one carried in from the grid gets no outcome if released
    // there.
    const bool outsidePanel = mode != Mode::grid && EjectZone::contains(scene.panel, last);
    inEject = mode == Mode::member && outsidePanel;
    if (outsidePanel) {
        currentIntent.reset();
    } else {
        // Only the shown page's tiles are candidates; the other pages are out of reach until turned to.
        const long perPage = std::max(scene.metrics.slotsPerPage(), 1L);
        // The clamp keeps a page beyond the last tile from reading past the list; it simply yields
        // no slots.
        const long first = mode == Mode::grid ? std::clamp(scene.page * perPage, 0L, count) : 0;
        const long end = mode == Mode::grid ? std::min(first + perPage, count) : count;
        const long d = draggedIndex();
        const bool draggedIsApp = !dragged.isFolder && dragged.path.has_value();
        std::vector<DropSlot> slots;
        std::unordered_set<std::string> mergeable;
        for (long i = first; i < end; ++i) {
            const Rect cell = scene.metrics.cellFrame(i);
            const auto& item = scene.items[static_cast<std::size_t>(i)];
            slots.push_back({ item.key, cell, scene.metrics.iconFrame(cell) });
            // Merging is offered in the grid alone and for a dragged app alone, so a dragged
            // folder can only be reordered.
            if (mode == Mode::grid && draggedIsApp && item.key != dragged.key)
                mergeable.insert(item.key);
        }
        const Point logical { last.x + static_cast<double>(scene.page) * scene.metrics.pageSize.width,
            last.y };
        DropIntent local = DropResolver::resolve(slots, logical, dragged.key, mergeable);
        if (local.isMerge()) {
            currentIntent = local;
        } else {
            // Positions on the shown page become positions in the whole list without the dragged tile.
            const long base = (d >= 0 && d < first) ? first - 1 : first;
            currentIntent = DropIntent::reorder(base + local.insertAt());
        }
    }

    if (mode == Mode::grid) {
        // Needs the intent settled above: only a merge onto a folder starts the wait for opening
        // it, and moving straight to another folder starts it afresh.
        const auto target = mergeTargetKey();
        bool ontoFolder = false;
        if (target)
            for (const auto& item : scene.items)
                ontoFolder = ontoFolder || (item.key == *target && item.isFolder);
        if (!ontoFolder) {
            hoverSince.reset();
            hoverKey.clear();
        } else if (*target != hoverKey) {
            hoverKey = *target;
            hoverSince = now + tuning.folderOpenSeconds;
        }
    }

    if (currentIntent != previous)
        update.previewChanged = true;
    if (inEject != wasInEject)
        update.ejectChanged = true;
}

// The start and last points, the grab and the press time are left as they are; an accepted press
// overwrites them.
void DragSession::reset()
{
    mode = Mode::idle;
    scene = {};
    dragged = {};
    lifted = false;
    longPressDone = false;
    currentIntent.reset();
    inEject = false;
    edgeSince.reset();
    edgeSide = 0;
    hoverSince.reset();
    hoverKey.clear();
}

namespace DropApply {

Layout apply(const DropOutcome& outcome, const Layout& nodes, const std::function<std::string()>& newFolderID)
{
    using Kind = DropOutcome::Kind;
    switch (outcome.kind) {
    case Kind::none:
    case Kind::click:
        return nodes;
    case Kind::reorder:
        return Catalog::reorder(nodes, outcome.key, outcome.index);
    case Kind::merge: {
        // Only dropping onto an application makes a folder, so only then is an identifier drawn.
        std::string id;
        // The identifier stays empty when the target is a folder, is no longer in the layout, or
        // no generator was given.
        for (const auto& node : nodes)
            if (node.key() == outcome.targetKey) {
                if (node.isApp() && newFolderID)
                    id = newFolderID();
                break;
            }
        return Catalog::merge(nodes, outcome.key, outcome.targetKey, id);
    }
    case Kind::insert:
        return Catalog::insert(outcome.path, outcome.folderID, outcome.index, nodes);
    case Kind::eject:
        return Catalog::eject(outcome.path, outcome.folderID, nodes);
    case Kind::reorderMember:
        return reorderMember(nodes, outcome.folderID, outcome.path, outcome.index);
    }
    return nodes;
}

// Moves one member within its folder; an unknown folder or path gives the layout back unchanged.
Layout reorderMember(const Layout& nodes, const std::string& folderID, const std::string& path, long insertAt)
{
    Layout result = nodes;
    for (auto& node : result) {
        auto* folder = node.asFolder();
        if (!folder || folder->id != folderID)
            continue;
        auto& members = folder->paths;
        const auto found = std::find(members.begin(), members.end(), path);
        if (found == members.end())
            return nodes;
        members.erase(found);
        // The position counts the members without the moved one, so the erase has to come first.
        // Moving A to 2 in A B C leaves B C and then gives B C A.
        const long at = std::clamp(insertAt, 0L, static_cast<long>(members.size()));
        members.insert(members.begin() + at, path);
        return result;
    }
    return nodes;
}

} // namespace DropApply
} // namespace veyra
