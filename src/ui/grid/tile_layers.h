#pragma once
// The items that draw one tile: a root positioned by the tile's centre, holding (back to front) the
// selection ring, the icon, the label, the delete badge and, while the app is being removed, a spinner
// over the dimmed icon. One group per tile key, kept by the grid
// between passes. Main thread only.

#include "core/geometry/rect.h"
#include "core/launcher/theme.h"
#include "ui/grid/grid_items.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <string>

class QGraphicsItem;
class QVariantAnimation;

namespace veyra {

// How a tile's ring shows.
enum class RingStyle { none, selected, dropTarget };

// What one drawn tile shows the user now, as a value: frames and points are in the scene, which is the
// view's coordinates (points, origin at its top left).
struct ShownTile {
    std::uint64_t serial = 0; // the same while the tile keeps its items (they are reused by key)
    bool visible = false;
    QPointF centre; // where the tile's centre is drawn
    QPointF heading; // where it comes to rest: its cell's centre, or where a running move ends
    bool moving = false; // a move to another cell is running
    QRectF iconFrame;
    QImage image; // null until the icon arrived
    double iconOpacity = 1;
    QString title; // the label's whole text
    QString shownTitle; // as drawn, elided to fit
    QColor titleColor;
    QRectF labelFrame;
    int labelRenders = 0; // how often the label was rendered
    int styles = 0; // how often its ring and label colours were set
    bool ringVisible = false;
    QRectF ringFrame;
    double ringRadius = 0;
    QColor ringFill;
    QColor ringBorderColor;
    double ringBorderWidth = 0;
    bool badgeVisible = false;
    QRectF badgeFrame;
    bool busy = false; // dimmed under a turning spinner
    double rotation = 0; // degrees
    double scale = 1;
    double z = 0;
    bool shadow = false;
    bool lifted = false; // rides above the grid, out of the strip or band
    bool onStrip = false; // slides with the pages; false in the recents band and while lifted
};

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
    // What the group shows now.
    ShownTile shown() const;

    const std::string key;
    const std::uint64_t serial; // unique among the groups made in this process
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
    int styleCount = 0;
};

} // namespace veyra
