#pragma once
// The grid's page indicator: a dot per page (the current one lit), or, with more pages than fit, the
// dots around the current page and a "current / total" counter beside them. Geometry comes from
// GridChrome::pageIndicator; this draws it.
//
// Main thread. Ownership: the items live in the scene handed in, which must outlive this object.

#include "core/geometry/rect.h"
#include "core/launcher/theme.h"

#include <optional>
#include <vector>

class QGraphicsScene;

namespace veyra {

class ContainerItem;
class PlateItem;
class TextItem;

class PageDots {
public:
    static constexpr double counterPixelSize = 12;

    PageDots(QGraphicsScene& scene, double z);

    // Shows the indicator for `pages` pages with `current` lit, in a view of `view` size, above an
    // open folder's `raised` panel when there is one.
    void update(long pages, long current, Size view, const std::optional<Rect>& raised, const Theme& theme);
    void setVisible(bool visible);

    // The dots, left to right; each is named "page-dot-N" after the page it turns to.
    const std::vector<PlateItem*>& dots() const { return items; }
    // The counter of the compact form; null until the first time it was needed.
    const TextItem* counter() const { return pageCounter; }
    // The dots' frames in the view, left to right.
    std::vector<Rect> frames() const;
    // The page the dot at `index` turns to.
    std::optional<long> pageOf(long index) const;

private:
    ContainerItem* layer;
    std::vector<PlateItem*> items;
    std::vector<long> pages; // the page each dot stands for
    TextItem* pageCounter = nullptr;
};

} // namespace veyra
