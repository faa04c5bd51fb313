/*
 * Builds the loading card from four visible items under one root, so stacking and visibility are
 * set on the root alone. The scene takes the root, and the children go with it. The constructor
 * fills in texts and starting colours, applyTheme() replaces the colours, and layout() places
 * everything relative to the view's middle, so it has to run again when the view's size changes.
 */
#include "ui/grid/loading_overlay.h"

#include "ui/grid/grid_items.h"
#include "ui/ui_resources.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QGraphicsScene>

namespace veyra {

namespace {

constexpr int iconPixels = 256;
constexpr double imageAboveMiddle = 34; // from the view's middle up to the icon's bottom
constexpr double rowGap = 8; // between the spinner and the text

QImage appIconImage()
{
    initUiResources();
    QSvgRenderer renderer(QStringLiteral(":/veyra/app-icon.svg"));
    QImage image(iconPixels, iconPixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. The fill also leaves the icon blank, with its place kept,
    // when the SVG cannot be loaded.
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    return image;
}

} // namespace

LoadingOverlay::LoadingOverlay(QGraphicsScene& scene, double z)
    : root(new ContainerItem)
    , image(new ImageItem(root))
    , title(new TextItem(root))
    , spinner(new SpinnerItem(root))
    , detail(new TextItem(root))
{
    root->setZValue(z);
    root->setVisible(false);
    scene.addItem(root);
    image->setImage(appIconImage());
    title->setText(QString::fromUtf8(titleText));
    title->setFont(pixelFont(titlePixelSize, QFont::DemiBold));
    title->setColor(QColor::fromRgbF(1, 1, 1, 0.92));
    detail->setText(QString::fromUtf8(detailText));
    detail->setFont(pixelFont(detailPixelSize, QFont::Medium));
    detail->setColor(QColor::fromRgbF(1, 1, 1, 0.55));
    detail->setAlignment(Qt::AlignLeft);
    spinner->setColor(QColor::fromRgbF(1, 1, 1, 0.55));
}

void LoadingOverlay::layout(Size view)
{
    const double w = view.width, midY = view.height / 2;
    // In a view of 800 by 600 the middle is 300, so the icon sits at x 356 from y 178 to 266, and
    // the title below it from 278 to 306.
    image->setFrame({ (w - imageSize) / 2, midY - imageAboveMiddle - imageSize, imageSize, imageSize });
    title->setFrame({ 0, midY - 22, w, 28 });
    // Measured with the same font the constructor gives the item; a change to one must be made to
    // both, or the row is no longer centred.
    const double detailWidth = QFontMetricsF(pixelFont(detailPixelSize, QFont::Medium))
                                   .horizontalAdvance(QString::fromUtf8(detailText))
        + 2;
    // Spinner, gap and text are centred as one row: a text width of 60 gives 16 + 8 + 60 = 84,
    // which starts at x 358 in a view 800 wide.
    const double row = spinnerSize + rowGap + detailWidth;
    const double rowX = (w - row) / 2;
    spinner->setPos(rowX, midY + 18);
    detail->setFrame({ rowX + spinnerSize + rowGap, midY + 16, detailWidth, 20 });
}

void LoadingOverlay::setShown(bool shown)
{
    root->setVisible(shown);
    spinner->setRunning(shown);
}

bool LoadingOverlay::isShown() const
{
    return root->isVisible();
}

void LoadingOverlay::applyTheme(const Theme& theme)
{
    title->setColor(toQColor(theme.primaryLabel()));
    detail->setColor(toQColor(theme.secondaryLabel()));
    spinner->setColor(toQColor(theme.secondaryLabel()));
}

void LoadingOverlay::setScale(double scale)
{
    title->setScale(scale);
    detail->setScale(scale);
    image->setScale(scale);
}

} // namespace veyra
