#pragma once
// The items that draw one tile: a root positioned by the tile's centre, holding (back to front) the
// selection ring, the icon, the label, the delete badge and, while the app is being removed, a spinner
// over the dimmed icon. One group per tile key, kept by the grid
// between passes. Main thread only.

#include "core/geometry/rect.h"
#include "core/launcher/theme.h"
#include "ui/grid/grid_items.h"

#include <memory>
#include <string>

class QGraphicsItem;
class QVariantAnimation;

namespace veyra {

// How a tile's ring shows.
enum class RingStyle { none, selected, dropTarget };

class TileLayers {
public:
    // The label's look: 12 px medium sans, its shadow below it.
    static QFont labelFont();
    static TextItem::Shadow labelShadow();

    // Builds the group; the root has no parent until the grid adds it.
    explicit TileLayers(std::string key);
    // Deletes the root and its children (removing them from the scene) and stops any animation.
    ~TileLayers();
    TileLayers(const TileLayers&) = delete;
    TileLayers& operator=(const TileLayers&) = delete;

    // Places the parts for a cell of `cellSize` whose icon and label frames are given relative to the
    // cell's top left, and styles them. Frames are made integral; nothing is animated here.
    void arrange(Size cellSize, const Rect& iconInCell, const Rect& labelInCell);
    void style(const Theme& theme, RingStyle ring);
    void setTitle(const std::string& title);
    void setImage(const QImage& image);
    void setScale(double scale);
    void setBadgeVisible(bool visible);
    // Shows progress on the tile: the icon dimmed under a turning spinner.
    void setBusy(bool busy);
    bool isBusy() const;

    const std::string key;
    ContainerItem* const root; // owned here; its children go with it
    PlateItem* const ring;
    ImageItem* const icon;
    TextItem* const label;
    TextItem* const badge;
    bool placed = false;

    // The running position animation, if any (owned by the grid's animation code through this slot).
    QVariantAnimation* motion = nullptr;
    // The position the root is heading for: its position when still, the animation's end otherwise.
    QPointF target;

private:
    void placeSpinner();

    Size cell;
    QRectF iconBox; // the icon's frame relative to the root
    SpinnerItem* spinner = nullptr; // made the first time the tile is busy
};

} // namespace veyra
