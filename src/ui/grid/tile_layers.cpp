/*
 * Builds and updates the group of scene items that draws one tile. The constructor hangs ring,
 * icon, label and badge on a single root, and arrange() places them around the root's origin, so
 * moving, turning or scaling the root carries the whole tile. The setters pass state straight to
 * the items, and shown() reads back from them what is drawn. The icon's frame is kept after
 * arrange(), because the spinner is made only when the tile first turns busy and is centred on
 * that frame.
 */
#include "ui/grid/tile_layers.h"

#include "core/grid/grid_chrome.h"

#include <QtCore/QVariantAnimation>

#include <cmath>

namespace veyra {

namespace {

constexpr double labelPixelSize = 12;
constexpr double badgePixelSize = 16;
constexpr double shadowAlpha = 0.55;
constexpr double shadowDrop = 0.5; // points below the text
constexpr double shadowRadius = 1.5;
constexpr double selectedBorder = 2;
constexpr double dropTargetBorder = 2.5;
constexpr double badgeFillWhite = 0.12;
constexpr double badgeFillAlpha = 0.9;
constexpr double badgeZ = 2;
constexpr double busyIconOpacity = 0.4;
constexpr double busySpinnerScale = 2; // the spinner draws 16 points; 32 reads on a 100-point icon
constexpr double busySpinnerZ = 3;

// Origin rounded down and far edge rounded up, so an integral frame always covers the exact one.
QRectF integral(const Rect& r)
{
    // A frame at 10.6 of width 20 ends at 30.6 and becomes 10 to 31, width 21; rounding the width
    // by itself would stop at 30 and cut the far edge.
    const double left = std::floor(r.minX()), top = std::floor(r.minY());
    return { left, top, std::ceil(r.maxX()) - left, std::ceil(r.maxY()) - top };
}

std::uint64_t madeGroups = 0; // main thread only

} // namespace

QFont TileLayers::labelFont()
{
    QFont font;
    font.setPixelSize(static_cast<int>(labelPixelSize));
    font.setWeight(QFont::Medium);
    return font;
}

TextItem::Shadow TileLayers::labelShadow()
{
    return { QColor::fromRgbF(0, 0, 0, shadowAlpha), shadowDrop, shadowRadius };
}

// The root comes first because the other items take it as parent. Siblings of equal z are drawn in
// the order they were added, so the member order in the header also decides what covers what.
// Serials start at 1, as the counter is raised before use.
TileLayers::TileLayers(std::string k)
    : key(std::move(k))
    , serial(++madeGroups)
    , root(new ContainerItem)
    , ring(new PlateItem(root))
    , icon(new ImageItem(root))
    , label(new TextItem(root))
    , badge(new TextItem(root))
{
    ring->setVisible(false);
    label->setFont(labelFont());
    label->setShadow(labelShadow());
    label->setAlignment(Qt::AlignHCenter);

    QFont badgeFont;
    badgeFont.setPixelSize(static_cast<int>(badgePixelSize));
    badge->setFont(badgeFont);
    badge->setText(QStringLiteral("×"));
    badge->setColor(Qt::white);
    badge->setAlignment(Qt::AlignHCenter);
    badge->setZValue(badgeZ);
    badge->setVisible(false);
    // The badge's disc sits behind its glyph as a child plate.
    auto* disc = new PlateItem(badge);
    disc->setFlag(QGraphicsItem::ItemStacksBehindParent);
    disc->setFrame({ 0, 0, GridChrome::badgeSize, GridChrome::badgeSize });
    disc->setRadius(GridChrome::badgeSize / 2);
    disc->setFill(QColor::fromRgbF(badgeFillWhite, badgeFillWhite, badgeFillWhite, badgeFillAlpha));
}

TileLayers::~TileLayers()
{
    // The animation's callback holds a raw pointer to the root, so the animation must be gone
    // before the root is deleted.
    if (motion) {
        motion->stop();
        delete motion;
    }
    delete root;
}

void TileLayers::arrange(Size cellSize, const Rect& iconInCell, const Rect& labelInCell)
{
    cell = cellSize;
    // The root's origin is the cell's centre; children are placed relative to it.
    const QPointF centre(cellSize.width / 2, cellSize.height / 2);
    // Rounding happens in the cell's coordinates, before the shift to its centre: in a cell 120
    // wide, an icon from 10 to 110 ends up from -50 to 50.
    const QRectF iconFrame = integral(iconInCell).translated(-centre);
    icon->setFrame(iconFrame);
    iconBox = iconFrame;
    placeSpinner();
    label->setFrame(integral(labelInCell).translated(-centre));
    // Ring and badge are derived from the rounded icon frame, not the exact one, so they line up
    // with what is drawn.
    const Rect iconRect { iconFrame.x(), iconFrame.y(), iconFrame.width(), iconFrame.height() };
    const Rect ringRect = GridChrome::ringFrame(iconRect);
    ring->setFrame({ ringRect.x, ringRect.y, ringRect.width, ringRect.height });
    ring->setRadius(GridChrome::ringRadius(ringRect));
    const Rect badgeRect = GridChrome::badgeFrame(iconRect);
    badge->setFrame({ badgeRect.x, badgeRect.y, badgeRect.width, badgeRect.height });
}

void TileLayers::style(const Theme& theme, RingStyle style)
{
    ++styleCount;
    switch (style) {
    case RingStyle::selected:
        ring->setFill(toQColor(theme.selectionFill()));
        ring->setBorder(toQColor(theme.selectionBorder()), selectedBorder);
        break;
    case RingStyle::dropTarget:
        ring->setFill(Qt::transparent);
        ring->setBorder(toQColor(theme.selectionBorder()), dropTargetBorder);
        break;
    case RingStyle::none:
        ring->setFill(toQColor(theme.selectionIdle()));
        ring->setBorder(Qt::transparent, 0);
        break;
    }
    ring->setVisible(style != RingStyle::none);
    // Set whatever the ring style is, so a new theme also reaches tiles without a ring.
    label->setColor(toQColor(theme.primaryLabel()));
}

void TileLayers::setTitle(const std::string& title)
{
    label->setText(QString::fromStdString(title));
}

void TileLayers::setImage(const QImage& image)
{
    icon->setImage(image);
}

void TileLayers::setScale(double scale)
{
    icon->setScale(scale);
    label->setScale(scale);
    badge->setScale(scale);
}

void TileLayers::setBadgeVisible(bool visible)
{
    badge->setVisible(visible);
}

void TileLayers::setBusy(bool busy)
{
    // A tile that was never busy has nothing to undo, so no spinner is made for it.
    if (!busy && !spinner)
        return;
    if (!spinner) {
        spinner = new SpinnerItem(root);
        spinner->setScale(busySpinnerScale);
        spinner->setZValue(busySpinnerZ);
        placeSpinner();
    }
    spinner->setVisible(busy);
    spinner->setRunning(busy);
    icon->setOpacity(busy ? busyIconOpacity : 1.0);
}

ShownTile TileLayers::shown() const
{
    ShownTile out;
    const QGraphicsItem* parent = root->parentItem();
    out.serial = serial;
    out.visible = root->isVisible();
    out.centre = root->scenePos();
    // The target is in the parent's coordinates; for a root without a parent those are already the
    // scene's.
    out.heading = parent ? parent->mapToScene(target) : target;
    out.moving = motion && motion->state() == QAbstractAnimation::Running;
    // Mapping through the root includes its scale; for a turned tile the result is the upright box
    // around the turned frame.
    out.iconFrame = root->mapRectToScene(icon->frame());
    out.image = icon->image();
    out.iconOpacity = icon->opacity();
    out.title = label->text();
    out.shownTitle = label->shownText();
    out.titleColor = label->color();
    out.labelFrame = root->mapRectToScene(label->frame());
    out.labelRenders = label->renderCount();
    out.styles = styleCount;
    out.ringVisible = ring->isVisible();
    out.ringFrame = root->mapRectToScene(ring->frame());
    out.ringRadius = ring->radius();
    out.ringFill = ring->fill();
    out.ringBorderColor = ring->borderColor();
    out.ringBorderWidth = ring->borderWidth();
    out.badgeVisible = badge->isVisible();
    out.badgeFrame = root->mapRectToScene(badge->frame());
    out.busy = isBusy();
    out.rotation = root->rotation();
    out.scale = root->scale();
    out.z = root->zValue();
    out.shadow = icon->graphicsEffect() != nullptr;
    out.lifted = parent == nullptr;
    return out;
}

bool TileLayers::isBusy() const
{
    return spinner && spinner->isVisible() && spinner->isRunning();
}

void TileLayers::placeSpinner()
{
    if (!spinner)
        return;
    const QRectF box = spinner->boundingRect();
    // boundingRect() does not include the item's own scale, so half the scaled size is taken off
    // the centre: a 16 by 16 box at scale 2 starts 16 points left of and above it.
    spinner->setPos(iconBox.center() - QPointF(box.width(), box.height()) * busySpinnerScale / 2);
}

} // namespace veyra
