/*
 * Builds the scene and the fixed items around the tiles, and switches, frames, scales and colours
 * them together. The constructor creates everything once; after that, layout gives positions and
 * show gives visibility, and neither does the other's work. Stacking comes from the z constants
 * alone, so the order in which items are added does not decide what covers what.
 */
#include "ui/grid/grid_scene.h"

#include "core/grid/grid_chrome.h"
#include "ui/grid/folder_chrome.h"
#include "ui/grid/grid_items.h"
#include "ui/grid/loading_overlay.h"
#include "ui/grid/page_dots.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

namespace veyra {

namespace {

// Lifted tiles ride at 50, above the eject bar.
constexpr double zPanel = 0, zRecents = 1, zStrip = 2, zDots = 3, zEmpty = 4, zTitle = 5, zLoading = 10,
                 zEject = 40;

const char* const emptyText = "没有匹配的应用";
const char* const captionText = "最近使用";

} // namespace

// The caption takes bandHost as its parent in the initializer list, so bandHost has to be
// declared, and therefore built, before it.
GridScene::GridScene(QObject& owner)
    : graphics(new QGraphicsScene(&owner))
    , bandHost(new ContainerItem)
    , caption(new TextItem(bandHost))
    , pageStrip(new ContainerItem)
    , empty(new TextItem)
{
    // Moving items (every tile when the strip turns) would keep a BSP index busy; a linear scan of
    // a few thousand items is cheaper.
    graphics->setItemIndexMethod(QGraphicsScene::NoIndex);

    bandHost->setZValue(zRecents);
    // Hiding the host hides the caption and whatever else is parented to it, so show needs to
    // switch only this one item.
    bandHost->setVisible(false);
    graphics->addItem(bandHost);
    caption->setText(QString::fromUtf8(captionText));
    caption->setFont(pixelFont(captionPixelSize, QFont::Medium));
    caption->setColor(QColor::fromRgbF(1, 1, 1, 0.55));

    pageStrip->setZValue(zStrip);
    graphics->addItem(pageStrip);

    pageDots = std::make_unique<PageDots>(*graphics, zDots);

    empty->setZValue(zEmpty);
    empty->setFont(pixelFont(emptyPixelSize, QFont::Normal));
    empty->setColor(QColor::fromRgbF(1, 1, 1, 0.8));
    empty->setText(QString::fromUtf8(emptyText));
    empty->setVisible(false);
    graphics->addItem(empty);

    // The folder's parts get three depths, so its panel lies under the tiles on the strip (0
    // against 2) while its title (5) and eject bar (40) lie over them.
    folderChrome = std::make_unique<FolderChrome>(*graphics, zPanel, zTitle, zEject);
    loadingCard = std::make_unique<LoadingOverlay>(*graphics, zLoading);
}

void GridScene::attach(QGraphicsView& view, Size size) const
{
    view.setScene(graphics);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setTransformationAnchor(QGraphicsView::NoAnchor);
    view.setResizeAnchor(QGraphicsView::NoAnchor);
    view.setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    view.setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    view.setRenderHints(
        QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    view.setBackgroundBrush(Qt::NoBrush);
    view.viewport()->setAutoFillBackground(false);
    view.setSceneRect(0, 0, size.width, size.height);
}

// Defined here, where the chrome classes are complete types, as unique_ptr needs to delete them.
// The scene is a plain pointer and is left to its QObject parent.
GridScene::~GridScene() = default;

void GridScene::applyTheme(const Theme& theme)
{
    empty->setColor(toQColor(theme.primaryLabel()));
    caption->setColor(toQColor(theme.secondaryLabel()));
    folderChrome->applyTheme(theme);
    loadingCard->applyTheme(theme);
}

void GridScene::setScale(double scale)
{
    caption->setScale(scale);
    empty->setScale(scale);
    folderChrome->setScale(scale);
    loadingCard->setScale(scale);
}

void GridScene::layout(Size view, const Rect& panel, const QString& folderTitle, bool loading)
{
    empty->setFrame(toQt(GridChrome::emptyFrame(view)));
    caption->setFrame(toQt(GridChrome::recentCaptionFrame(view.width)));
    folderChrome->layout(panel, folderTitle, !loading);
}

void GridScene::show(bool loading, bool band, bool nothing, bool queried)
{
    pageStrip->setVisible(!loading);
    pageDots->setVisible(!loading);
    bandHost->setVisible(band && !loading);
    empty->setVisible(nothing && !loading);
    // An empty grid without a query keeps the line visible but blank, since the text speaks of a
    // search that matched nothing.
    empty->setText(queried ? QString::fromUtf8(emptyText) : QString());
}

} // namespace veyra
