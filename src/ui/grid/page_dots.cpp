/*
 * Draws the page indicator that GridChrome::pageIndicator() works out: a row of dots and, when it
 * asks for one, a text counter. update() reuses the plate items from call to call and rebuilds
 * `pages` beside them, so position i in both means the same dot. frames() and pageOf() rely on
 * that shared order and describe the last update().
 */
#include "ui/grid/page_dots.h"

#include "core/grid/grid_chrome.h"
#include "ui/grid/grid_items.h"
#include "ui/launcher/theme_colors.h"

#include <QtWidgets/QGraphicsScene>

namespace veyra {

PageDots::PageDots(QGraphicsScene& scene, double z)
    : layer(new ContainerItem)
{
    layer->setZValue(z);
    scene.addItem(layer);
}

void PageDots::setVisible(bool visible)
{
    layer->setVisible(visible);
}

void PageDots::update(
    long count, long active, Size view, const std::optional<Rect>& raised, const Theme& theme)
{
    const GridChrome::PageIndicator indicator = GridChrome::pageIndicator(count, active, view, raised);
    // Surplus dots go first, so below `items` is never longer than the new row and `i ==
    // items.size()` means exactly that the next dot is missing. Going from 3 dots to 5 creates
    // items at positions 3 and 4.
    while (items.size() > indicator.dots.size()) {
        delete items.back();
        items.pop_back();
    }
    pages.clear();
    for (std::size_t i = 0; i < indicator.dots.size(); ++i) {
        const auto& shown = indicator.dots[i];
        if (i == items.size())
            items.push_back(new PlateItem(layer));
        PlateItem* dot = items[i];
        // Named after the page it stands for: in the compact form the dots slide along the pages.
        const QString name = QStringLiteral("page-dot-%1").arg(shown.page);
        if (dot->objectName() != name)
            dot->setObjectName(name);
        dot->setRadius(indicator.dotDiameter / 2);
        dot->setFrame(toQt(shown.frame));
        // Compared by page, not by position, since the first dot need not stand for page 0.
        dot->setFill(toQColor(shown.page == active ? theme.pageDotActive() : theme.pageDotIdle()));
        pages.push_back(shown.page);
    }
    if (indicator.counter) {
        // The counter is created when first needed and afterwards only hidden, so its font is set
        // once.
        if (!pageCounter) {
            pageCounter = new TextItem(layer);
            QFont font;
            font.setPixelSize(static_cast<int>(counterPixelSize));
            font.setWeight(QFont::Medium);
            pageCounter->setFont(font);
            pageCounter->setAlignment(Qt::AlignLeft);
        }
        // Pages count from 0 but are shown from 1: active page 11 of 40 reads "12 / 40".
        pageCounter->setText(QStringLiteral("%1 / %2").arg(active + 1).arg(count));
        pageCounter->setColor(toQColor(theme.pageDotActive()));
        pageCounter->setFrame(toQt(*indicator.counter));
        pageCounter->setVisible(true);
    } else if (pageCounter) {
        pageCounter->setVisible(false);
    }
}

std::vector<Rect> PageDots::frames() const
{
    std::vector<Rect> out;
    out.reserve(items.size());
    for (const PlateItem* dot : items) {
        const QRectF f = dot->frame();
        out.push_back({ f.x(), f.y(), f.width(), f.height() });
    }
    return out;
}

std::optional<long> PageDots::pageOf(long index) const
{
    // The index counts dots, not pages: when the dots stand for pages 7, 8 and 9, index 1 gives
    // page 8 and index 3 gives nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= pages.size())
        return std::nullopt;
    return pages[static_cast<std::size_t>(index)];
}

} // namespace veyra
