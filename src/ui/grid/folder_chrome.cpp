/*
 * Creates four scene items once and afterwards only shows, hides, moves and recolours them. Layout
 * and the eject bar set visibility and frames separately, while all colours are chosen in one
 * place from the stored theme, the bar's visibility and the armed flag. A change to any of those
 * three has to be followed by a restyle.
 */
#include "ui/grid/folder_chrome.h"

#include "core/arrange/eject_zone.h"
#include "core/grid/grid_chrome.h"
#include "ui/grid/grid_items.h"

#include <QtWidgets/QGraphicsScene>

namespace veyra {

FolderChrome::FolderChrome(QGraphicsScene& scene, double panelZ, double titleZ, double ejectZ)
    : panel(new PlateItem)
    , title(new TextItem)
    , ejectBar(new PlateItem)
    , ejectLabel(new TextItem)
{
    panel->setZValue(panelZ);
    panel->setRadius(panelRadius);
    title->setZValue(titleZ);
    title->setFont(pixelFont(titlePixelSize, QFont::DemiBold));
    ejectBar->setZValue(ejectZ);
    ejectBar->setRadius(ejectBarRadius);
    // One above its bar so the text is not covered; a lifted tile therefore needs a z above
    // `ejectZ + 1`.
    ejectLabel->setZValue(ejectZ + 1);
    ejectLabel->setFont(pixelFont(ejectTextPixelSize, QFont::Medium));
    ejectLabel->setAlignment(Qt::AlignHCenter);
    for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*> { panel, title, ejectBar, ejectLabel }) {
        item->setVisible(false);
        // The scene takes ownership here, which is why the class holds plain pointers and deletes
        // nothing.
        scene.addItem(item);
    }
    style();
}

void FolderChrome::layout(const Rect& frame, const QString& name, bool shown)
{
    const bool open = !frame.isEmpty();
    panel->setVisible(open && shown);
    title->setVisible(open && shown);
    // With no folder open, the old frames and name stay on the hidden items.
    if (!open)
        return;
    panel->setFrame(toQt(frame));
    title->setFrame(toQt(GridChrome::folderTitleFrame(frame)));
    title->setText(name);
}

void FolderChrome::setEjectBar(const std::optional<Rect>& frame, bool inZone)
{
    ejectBar->setVisible(frame.has_value());
    ejectLabel->setVisible(frame.has_value());
    // Without a bar this is false even if `inZone` is true, so a hidden bar never keeps the hot
    // fill.
    armed = frame && inZone;
    if (frame) {
        ejectBar->setFrame(toQt(*frame));
        ejectLabel->setFrame(toQt(*frame));
        ejectLabel->setText(QString::fromUtf8(EjectZone::text(inZone)));
    }
    // Must come after the visibility change above, which style() reads to pick the panel's
    // colours.
    style();
}

void FolderChrome::applyTheme(const Theme& t)
{
    // Kept as a member because later eject bar changes restyle without being given a theme.
    theme = t;
    style();
}

void FolderChrome::setScale(double scale)
{
    title->setScale(scale);
    ejectLabel->setScale(scale);
}

void FolderChrome::style()
{
    // While one of its apps is dragged out, the panel steps back and the bar under it lights up when
    // a drop would take the app out.
    const bool dragging = ejectBar->isVisible();
    panel->setFill(toQColor(dragging ? theme.folderFillDragging() : theme.folderFill()));
    panel->setBorder(toQColor(dragging ? theme.folderBorderDragging() : theme.folderBorder()), panelBorder);
    title->setColor(toQColor(theme.primaryLabel()));
    ejectBar->setFill(toQColor(armed ? theme.ejectFillHot() : theme.ejectFill()));
    ejectLabel->setColor(toQColor(theme.primaryLabel()));
}

bool FolderChrome::isEjectBarVisible() const
{
    return ejectBar->isVisible();
}

// Keeps the last text after the bar hides, as the text is only set while there is a frame.
QString FolderChrome::ejectBarText() const
{
    return ejectLabel->text();
}

QRectF FolderChrome::ejectBarFrame() const
{
    return ejectBar->frame();
}

QColor FolderChrome::ejectBarFill() const
{
    return ejectBar->fill();
}

QColor FolderChrome::ejectBarTextColor() const
{
    return ejectLabel->color();
}

QColor FolderChrome::panelFill() const
{
    return panel->fill();
}

QColor FolderChrome::panelBorderColor() const
{
    return panel->borderColor();
}

QColor FolderChrome::titleColor() const
{
    return title->color();
}

} // namespace veyra
