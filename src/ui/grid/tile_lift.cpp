/*
 * Takes one tile out of its host for a drag and swings the grid's tiles in edit mode. Only the key
 * and group of the lifted tile are remembered; its layers are looked up in the placer when needed.
 * lift() makes the root a top-level scene item, moveTo() positions it, and drop() returns it to
 * its former parent. One looping animation drives the swing and passes over the lifted tile.
 */
#include "ui/grid/tile_lift.h"

#include "ui/grid/tile_placer.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <cmath>
#include <functional>
#include <numbers>

namespace veyra {

TileLift::TileLift(QObject& owner, const TilePlacer& placer)
    : owner(owner)
    , placer(placer)
{
}

bool TileLift::isLifted(const std::string& key, TileGroupId group) const
{
    return !liftedKey.empty() && key == liftedKey && group == liftedGroup;
}

TileLayers* TileLift::lifted() const
{
    // Looked up anew on each call, since a pass may have retired or deleted the group after the
    // lift; callers must handle null.
    return liftedKey.empty() ? nullptr : placer.find(liftedKey, liftedGroup);
}

void TileLift::lift(const std::string& key, TileGroupId in)
{
    drop();
    liftedKey = key;
    liftedGroup = in;
    TileLayers* group = lifted();
    if (!group)
        return;
    QGraphicsItem* root = group->root;
    if (group->motion)
        group->motion->stop();
    liftedHome = root->parentItem();
    // Read before the parent is removed: a root without a parent is positioned in scene
    // coordinates, so this point keeps the tile where it was seen.
    const QPointF scenePos = root->scenePos();
    root->setParentItem(nullptr);
    root->setPos(scenePos);
    root->setZValue(liftZ);
    root->setScale(liftScale);
    root->setRotation(0);
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setBlurRadius(liftShadowBlur);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, liftShadowAlpha));
    group->icon->setGraphicsEffect(shadow);
}

void TileLift::drop()
{
    // The group as it was lifted: by the time a drop is handled the drag has already ended.
    TileLayers* group = lifted();
    liftedKey.clear();
    if (!group) {
        liftedHome = nullptr;
        return;
    }
    QGraphicsItem* root = group->root;
    if (liftedHome) {
        const QPointF scenePos = root->scenePos();
        root->setParentItem(liftedHome);
        // Keeps the tile in place on screen: with the home's origin at scene x -300, a tile at
        // scene x 200 gets x 500.
        root->setPos(liftedHome->mapFromScene(scenePos));
    }
    liftedHome = nullptr;
    root->setZValue(0);
    root->setScale(1);
    group->icon->setGraphicsEffect(nullptr);
}

void TileLift::moveTo(QPointF onScene)
{
    TileLayers* group = lifted();
    if (!group)
        return;
    QGraphicsItem* parent = group->root->parentItem();
    // There is a parent when the key was lifted without layers and a later pass built them in
    // their host.
    group->root->setPos(parent ? parent->mapFromScene(onScene) : onScene);
    group->target = group->root->pos();
}

void TileLift::setWiggling(bool on)
{
    if (on == isWiggling())
        return;
    if (!on) {
        wiggle->stop();
        for (const auto& [key, group] : placer.grid())
            group->root->setRotation(0);
        return;
    }
    if (!wiggle) {
        wiggle = new QVariantAnimation(&owner);
        wiggle->setStartValue(0.0);
        // A full turn: the sine is equal at both ends, so the endless loop has no jump.
        wiggle->setEndValue(2 * std::numbers::pi);
        wiggle->setDuration(wigglePeriodMs);
        wiggle->setLoopCount(-1);
        QObject::connect(wiggle, &QVariantAnimation::valueChanged, &owner,
            [this](const QVariant& value) { applyWiggle(value.toDouble()); });
    }
    wiggle->start();
}

bool TileLift::isWiggling() const
{
    return wiggle && wiggle->state() == QAbstractAnimation::Running;
}

void TileLift::applyWiggle(double phase)
{
    // Tiles swing out of step (half of them in the opposite phase), so the grid shivers rather than
    // sways. The split follows the key, so a tile keeps its phase when others move.
    for (const auto& [key, group] : placer.grid()) {
        if (isLifted(key, mainGroup))
            continue;
        // At a phase of a quarter turn, tiles with an even hash stand at 1.8 degrees and those
        // with an odd one at -1.8.
        const double offset = std::hash<std::string> {}(key) % 2 ? std::numbers::pi : 0.0;
        group->root->setRotation(wiggleDegrees * std::sin(phase + offset));
    }
}

} // namespace veyra
