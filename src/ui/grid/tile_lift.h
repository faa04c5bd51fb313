#pragma once
// How the grid shows arranging: the tile a drag lifted rides above the others, a little larger and
// with a soft shadow, out of the strip so page turns slide the grid under it; and in edit mode every
// tile of the grid swings a little, out of step with its neighbours.
//
// Main thread. The lift works on the placer's groups; the wiggle's animation is a child of `owner`.

#include "core/grid/tile_group.h"

#include <QtCore/QPointF>

#include <string>

class QGraphicsItem;
class QObject;
class QVariantAnimation;

namespace veyra {

class TileLayers;
class TilePlacer;

class TileLift {
public:
    static constexpr double liftScale = 1.08;
    static constexpr double liftZ = 50;
    static constexpr double liftShadowBlur = 22;
    static constexpr double liftShadowAlpha = 0.45;
    static constexpr double wiggleDegrees = 1.8;
    static constexpr int wigglePeriodMs = 280;

    TileLift(QObject& owner, const TilePlacer& placer);

    // Lifts the layers of the tile of `key` in `group` (the grid or the band); one at a time, lifting
    // another drops the first. The key counts as lifted even while it has no layers.
    void lift(const std::string& key, TileGroupId group);
    // Puts the lifted group back among the others, where the next pass places it.
    void drop();
    // Centres the lifted group on a point of the scene.
    void moveTo(QPointF scenePoint);
    bool isLifted(const std::string& key, TileGroupId group) const;

    void setWiggling(bool on);
    bool isWiggling() const;

private:
    TileLayers* lifted() const;
    void applyWiggle(double phase);

    QObject& owner;
    const TilePlacer& placer;
    std::string liftedKey; // empty when none
    TileGroupId liftedGroup = mainGroup;
    QGraphicsItem* liftedHome = nullptr; // the lifted root's parent before the lift
    QVariantAnimation* wiggle = nullptr;
};

} // namespace veyra
