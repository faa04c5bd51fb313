#pragma once
// Brings the tiles' icons on screen through the view's IconRaster. A presentation starts each time
// the grid is about to show: the icons of the pages around the current one are prepared first (the
// view shows its loading card meanwhile), and until they are, nothing else is queued, so no icon is
// rendered twice. Afterwards a tile whose icon is missing queues it, the neighbouring pages' icons
// are queued behind the visible ones, and each icon that arrives is painted on every group showing it.
//
// Main thread. The rasterizer and the placer belong to the view and outlive the presenter.

#include "core/grid/tile.h"

#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veyra {

class IconRaster;
class TileLayers;
class TilePlacer;

class IconPresenter {
public:
    // Members of a folder whose icons make up its tile.
    static constexpr std::size_t folderIcons = 9;

    IconPresenter(IconRaster& raster, const TilePlacer& placer);

    // The icon paths of the tiles on the pages `around` the page `page` (of `slots` tiles each).
    static std::vector<std::string> pathsAround(
        const std::vector<Tile>& tiles, long slots, long page, long around);

    // Starts a presentation: nothing is queued until prepare() has been asked for and finished.
    void restart();
    // Prepares `paths`. Returns true when they were all ready at once; else `ready` is called when
    // they are, unless another presentation started or the presenter is gone by then.
    bool prepare(const std::vector<std::string>& paths, std::function<void()> ready);
    // The prepared pages are shown: from now on a missing icon is queued.
    void finish() { presented = true; }
    // Ends the presentation without waiting.
    void cancel();
    bool isPresented() const { return presented; }

    // Shows the tile's icon on its group if it is ready, and queues what is missing. A tile keeps the
    // image it has until a new one is ready.
    void paint(TileLayers& group, const Tile& tile);
    // Paints the groups of page `page`, then those of its neighbours.
    void paintPage(const std::vector<Tile>& tiles, long slots, long page);

private:
    void arrived(const std::string& path, const QImage& image,
        const std::vector<std::pair<std::string, QImage>>& folders);
    void request(const std::string& path);

    IconRaster& raster;
    const TilePlacer& placer;
    int generation = 0;
    bool presented = false; // the first pages' icons are prepared; later ones are queued
    std::shared_ptr<int> alive = std::make_shared<int>(0); // completions outlive the presenter
};

} // namespace veyra
