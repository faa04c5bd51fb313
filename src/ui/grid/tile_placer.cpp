/*
 * Keeps one group of items per shown tile and moves it to the cell the metrics give. A grid pass
 * works out which pages are built, retires groups outside them, then revives or makes the missing
 * ones and places each group that is not held. Row passes do the same for a hosted row, but delete
 * departed groups instead of pooling them. Position changes go through a single animation slot per
 * group, which is cleared before a new move starts. A grid key is either in the live map or in the
 * retired pool, not in both.
 */
#include "ui/grid/tile_placer.h"

#include "ui/grid/grid_items.h"

#include <QtCore/QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace veyra {

namespace {

// Cell centres are rounded half away from zero so that tiles sit on whole points.
QPointF roundedCentre(const Rect& cell)
{
    // A cell from 0 to 101 has its middle at 50.5, which becomes 51; -50.5 becomes -51.
    return { std::round(cell.midX()), std::round(cell.midY()) };
}

QEasingCurve moveCurve()
{
    // Starts fast and settles slowly: after about 28% of the time the tile has covered about 84%
    // of the way.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.2, 1.0), QPointF(1, 1));
    return curve;
}

// Leaves the root wherever the animation had brought it and does not touch the target; callers set
// the position themselves if it must be exact.
void stopMotion(TileLayers& group)
{
    if (group.motion) {
        group.motion->stop();
        group.motion->deleteLater();
        group.motion = nullptr;
    }
}

} // namespace

TilePlacer::TilePlacer(QObject& owner, ContainerItem& strip, ContainerItem& band)
    : owner(owner)
    , strip(strip)
{
    hostRow(recentsGroup, band);
}

TilePlacer::~TilePlacer()
{
    // Groups delete their items; do it while the scene is still there.
    gridGroups.clear();
    rows.clear();
    retired.clear();
}

void TilePlacer::setScale(double s)
{
    // Retired groups are not updated here; placeGrid() gives them the current scale when they are
    // revived.
    scale = s;
    for (auto& [key, group] : gridGroups)
        group->setScale(scale);
    for (Row& hosted : rows)
        for (auto& [key, group] : hosted.groups)
            group->setScale(scale);
}

void TilePlacer::hostRow(TileGroupId id, ContainerItem& host)
{
    // Ids should be distinct, because lookups stop at the first match. Adding a row may move the
    // others in memory, so do not keep a reference from row() across this call.
    rows.push_back({ id, &host, {} });
}

const TilePlacer::Groups& TilePlacer::row(TileGroupId id) const
{
    static const Groups none;
    for (const Row& hosted : rows)
        if (hosted.id == id)
            return hosted.groups;
    return none;
}

TileLayers* TilePlacer::find(const std::string& key, TileGroupId group) const
{
    const Groups& groups = group == mainGroup ? gridGroups : row(group);
    const auto it = groups.find(key);
    return it == groups.end() ? nullptr : it->second.get();
}

bool TilePlacer::isBuiltPage(long page) const
{
    // Two separate ranges: with pages 0 to 0 on screen and 5 as the current one, pages 0, 1, 4, 5
    // and 6 are built, and those between are not.
    const auto [from, to, current] = builtFor;
    return (page >= from - builtPagesAround && page <= to + builtPagesAround)
        || (page >= current - builtPagesAround && page <= current + builtPagesAround);
}

void TilePlacer::placeGrid(
    const std::vector<Tile>& tiles, const GridMetrics& metrics, const ShownPages& pages, bool animated)
{
    // Must be set before the loop, since isBuiltPage() reads it.
    builtFor = pages;
    // At least 1, because the page number is found by dividing by it.
    const long slots = std::max(metrics.slotsPerPage(), 1L);
    std::vector<std::size_t> built;
    std::unordered_set<std::string> keys;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // With 20 slots, index 20 on an unbuilt page 1 is set to 39, and the loop's increment then
        // lands on 40, the start of page 2.
        if (!isBuiltPage(static_cast<long>(i) / slots)) {
            // Whole pages at a time: the rest of this page is outside too.
            i = (i / static_cast<std::size_t>(slots) + 1) * static_cast<std::size_t>(slots) - 1;
            continue;
        }
        built.push_back(i);
        keys.insert(tiles[i].key);
    }
    for (auto it = gridGroups.begin(); it != gridGroups.end();) {
        // A held tile stays with the pointer wherever its cell is.
        if (keys.count(it->first) || (isHeld && isHeld(it->first, mainGroup))) {
            ++it;
        } else {
            retire(std::move(it->second));
            it = gridGroups.erase(it);
        }
    }

    for (const std::size_t i : built) {
        const Tile& tile = tiles[i];
        auto& slot = gridGroups[tile.key];
        // A revived or new group is not marked as placed, so it appears directly in its cell
        // instead of gliding in from an old position.
        if (!slot) {
            slot = revive(tile.key);
            slot->setScale(scale);
            slot->root->setParentItem(&strip);
        }
        slot->setTitle(tile.title);
        // The title is already updated by now; position, ring, badge and busy state stay as they
        // are while the tile is held.
        if (isHeld && isHeld(tile.key, mainGroup))
            continue;
        const Look decor = look ? look(tile, mainGroup) : Look {};
        place(*slot, metrics.cellFrame(static_cast<long>(i)), metrics, animated, decor.ring);
        slot->setBadgeVisible(decor.badge);
        slot->setBusy(decor.busy);
    }
}

void TilePlacer::placeRow(const TileGroup& shown, bool animated)
{
    const auto at
        = std::find_if(rows.begin(), rows.end(), [&](const Row& hosted) { return hosted.id == shown.id; });
    if (at == rows.end())
        return;
    Groups& groups = at->groups;
    std::unordered_set<std::string> keys;
    for (const Tile& tile : shown.tiles)
        keys.insert(tile.key);
    // No exception is made for held tiles: if a held key leaves the row, its group is deleted and
    // find() returns null for it.
    for (auto it = groups.begin(); it != groups.end();) {
        if (keys.count(it->first))
            ++it;
        else
            it = groups.erase(it);
    }
    for (std::size_t i = 0; i < shown.tiles.size(); ++i) {
        const Tile& tile = shown.tiles[i];
        auto& slot = groups[tile.key];
        if (!slot) {
            slot = std::make_unique<TileLayers>(tile.key);
            slot->setScale(scale);
            slot->root->setParentItem(at->host);
        }
        slot->setTitle(tile.title);
        if (isHeld && isHeld(tile.key, shown.id))
            continue;
        const Look decor = look ? look(tile, shown.id) : Look {};
        place(*slot, shown.metrics.cellFrame(static_cast<long>(i)), shown.metrics, animated, decor.ring);
        if (paintRowTile)
            paintRowTile(*slot, tile);
    }
}

void TilePlacer::place(
    TileLayers& group, const Rect& cell, const GridMetrics& metrics, bool animated, RingStyle ring)
{
    const Rect local { 0, 0, cell.width, cell.height };
    const Rect icon = metrics.iconFrame(local);
    group.arrange(cell.size(), icon, metrics.labelFrame(local));
    group.style(currentTheme, ring);
    group.root->setZValue(0);
    const QPointF target = roundedCentre(cell);
    if (animated && group.placed) {
        animatePosition(group, target);
    } else {
        stopMotion(group);
        group.target = target;
        if (group.root->pos() != target)
            group.root->setPos(target);
    }
    group.placed = true;
}

void TilePlacer::animatePosition(TileLayers& group, QPointF target)
{
    // Already gliding there: repeated passes must not restart the move and its duration.
    if (group.motion && group.target == target)
        return;
    // The start is where the tile is shown now, also in the middle of an earlier move.
    const QPointF start = group.root->pos();
    stopMotion(group);
    group.target = target;
    // An offset of 0.3 by 0.3 is 0.42 points long and jumps; 0.4 by 0.4 is 0.57 and glides.
    if (std::hypot(target.x() - start.x(), target.y() - start.y()) < moveMinimum) {
        group.root->setPos(target);
        return;
    }
    auto* motion = new QVariantAnimation(&owner);
    motion->setStartValue(start);
    motion->setEndValue(target);
    motion->setDuration(moveDurationMs);
    motion->setEasingCurve(moveCurve());
    QGraphicsItem* root = group.root;
    TileLayers* mover = &group;
    QObject::connect(motion, &QVariantAnimation::valueChanged, &owner,
        [root](const QVariant& value) { root->setPos(value.toPointF()); });
    QObject::connect(motion, &QVariantAnimation::finished, &owner, [mover, motion, root, target] {
        root->setPos(target);
        // The slot is cleared only if it still holds this animation. Deletion is deferred because
        // the animation is still emitting its signal here.
        if (mover->motion == motion)
            mover->motion = nullptr;
        motion->deleteLater();
    });
    group.motion = motion;
    motion->start();
}

void TilePlacer::retire(std::unique_ptr<TileLayers> group)
{
    stopMotion(*group);
    // Out of the strip and hidden, but still in the scene: taking items out of a scene costs more
    // than keeping a few hundred hidden ones.
    group->root->setVisible(false);
    group->root->setParentItem(nullptr);
    group->placed = false;
    group->icon->releaseCache();
    const std::uint64_t stamp = ++retirements;
    retiredOrder.emplace_back(group->key, stamp);
    retiredStamp[group->key] = stamp;
    // The key is read before the pointer changes hands, as std::move by itself moves nothing.
    retired[group->key] = std::move(group);
    while (retired.size() > retiredCap && !retiredOrder.empty()) {
        // Taken into locals first, because pop_front() destroys the entry while its key is still
        // needed.
        const auto [key, when] = std::move(retiredOrder.front());
        retiredOrder.pop_front();
        // If A is retired with stamp 1, B with 2, and A again with 3 after a revival, the entry
        // for A with 1 is skipped and B is evicted.
        if (const auto it = retiredStamp.find(key); it != retiredStamp.end() && it->second == when) {
            retiredStamp.erase(it);
            retired.erase(key);
        }
    }
    // Tiles that come and go again and again leave stale entries behind: drop them now and then.
    if (retiredOrder.size() > 4 * retiredCap) {
        // Runs above 1024 entries and leaves at most 256, one for each group still in the pool.
        std::erase_if(retiredOrder, [this](const auto& entry) {
            const auto it = retiredStamp.find(entry.first);
            return it == retiredStamp.end() || it->second != entry.second;
        });
    }
}

std::unique_ptr<TileLayers> TilePlacer::revive(const std::string& key)
{
    auto it = retired.find(key);
    if (it == retired.end())
        return std::make_unique<TileLayers>(key);
    std::unique_ptr<TileLayers> group = std::move(it->second);
    retired.erase(it);
    // Without its stamp the key's entry in the order queue counts as stale, so the revived group
    // cannot be evicted through it. The caller still has to set scale and parent.
    retiredStamp.erase(key);
    group->root->setVisible(true);
    return group;
}

int TilePlacer::runningMoves() const
{
    int running = 0;
    const auto count = [&](const Groups& groups) {
        for (const auto& [key, group] : groups)
            running += group->motion && group->motion->state() == QAbstractAnimation::Running;
    };
    count(gridGroups);
    for (const Row& hosted : rows)
        count(hosted.groups);
    return running;
}

void TilePlacer::settleMoves()
{
    const auto settle = [](Groups& groups) {
        for (auto& [key, group] : groups) {
            if (group->motion) {
                stopMotion(*group);
                // Needed because stopping an animation early does not emit finished(), so its
                // handler does not bring the root to the target.
                group->root->setPos(group->target);
            }
        }
    };
    settle(gridGroups);
    for (Row& hosted : rows)
        settle(hosted.groups);
}

} // namespace veyra
