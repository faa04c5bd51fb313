/*
 * Carries icon images from the rasterizer to the tile groups by two routes: paint() takes what is
 * ready at that moment, and arrived() delivers what finishes later. The presented flag stands
 * between them: restart() and cancel() lower it, and until finish() raises it request() drops
 * missing app icons. prepare() is bound to a generation number, so its late completion counts only
 * for the presentation that asked for it.
 */
#include "ui/grid/icon_presenter.h"

#include "ui/grid/tile_placer.h"
#include "ui/icons/icon_raster.h"

#include <algorithm>

namespace veyra {

IconPresenter::IconPresenter(IconRaster& raster, const TilePlacer& placer)
    : raster(raster)
    , placer(placer)
{
    // The callback stays stored in the rasterizer, which outlives the presenter. The weak pointer
    // expires together with `alive`, so a late update returns before it touches `this`.
    std::weak_ptr<int> guard = alive;
    raster.onUpdate = [this, guard](const std::string& path, const QImage& image,
                          const IconRaster::FolderImages& folders) {
        if (!guard.expired())
            arrived(path, image, folders);
    };
}

std::vector<std::string> IconPresenter::pathsAround(
    const std::vector<Tile>& tiles, long slots, long page, long around)
{
    slots = std::max(slots, 1L);
    // With 20 slots, page 2 and one page around, this gives tiles 20 up to 80, which are pages 1
    // to 3. On page 0 the start is clamped to 0, and a short list cuts the end.
    const long first = std::max(page - around, 0L) * slots;
    const long end = std::min<long>((page + around + 1) * slots, static_cast<long>(tiles.size()));
    std::vector<std::string> paths;
    for (long i = first; i < end; ++i) {
        const Tile& tile = tiles[static_cast<std::size_t>(i)];
        if (tile.path) {
            paths.push_back(*tile.path);
        } else {
            const std::size_t n = std::min<std::size_t>(tile.folderPaths.size(), folderIcons);
            paths.insert(
                paths.end(), tile.folderPaths.begin(), tile.folderPaths.begin() + static_cast<long>(n));
        }
    }
    return paths;
}

void IconPresenter::restart()
{
    // A prepare() still pending from an earlier presentation holds the old number, so its `ready`
    // is not called.
    ++generation;
    presented = false;
}

bool IconPresenter::prepare(const std::vector<std::string>& paths, std::function<void()> ready)
{
    const int mine = generation;
    // 0 while prepare() runs, 1 when it completed before returning, 2 once it has returned.
    auto phase = std::make_shared<int>(0);
    std::weak_ptr<int> guard = alive;
    raster.prepare(paths, [this, guard, mine, phase, ready = std::move(ready)] {
        if (*phase == 0) {
            *phase = 1;
            return;
        }
        // The guard is tested first because reading `generation` needs a living presenter.
        if (!guard.expired() && mine == generation)
            ready();
    });
    // Cached icons complete at once.
    if (*phase == 1)
        return true;
    *phase = 2;
    return false;
}

void IconPresenter::cancel()
{
    ++generation;
    presented = false;
}

void IconPresenter::request(const std::string& path)
{
    // Until the first pages have been prepared nothing is queued: prepare() renders those paths, and
    // queueing them as well would render them twice.
    if (presented)
        raster.requestAppImage(path, false);
}

void IconPresenter::paint(TileLayers& group, const Tile& tile)
{
    QImage image;
    if (tile.path) {
        image = raster.cachedAppImage(*tile.path);
        if (image.isNull())
            request(*tile.path);
    } else if (tile.folderID) {
        image = raster.requestFolderImage(*tile.folderID, tile.folderPaths);
        // Without a composite the missing member icons are requested one by one, up to the first
        // nine; the folder's picture can then come through arrived().
        if (image.isNull()) {
            const std::size_t n = std::min<std::size_t>(tile.folderPaths.size(), folderIcons);
            for (std::size_t i = 0; i < n; ++i) {
                if (raster.cachedAppImage(tile.folderPaths[i]).isNull())
                    request(tile.folderPaths[i]);
            }
        }
    }
    if (!image.isNull())
        group.setImage(image);
}

void IconPresenter::paintPage(const std::vector<Tile>& tiles, long slots, long page)
{
    // At least one slot per page, as in pathsAround(), so a zero cannot make every page's range
    // empty.
    slots = std::max(slots, 1L);
    // The neighbouring pages' icons are queued behind the visible ones and painted when they come.
    for (const long shown : { page, page - 1, page + 1 }) {
        if (shown < 0)
            continue;
        const long first = shown * slots;
        const long end = std::min<long>(first + slots, static_cast<long>(tiles.size()));
        for (long i = first; i < end; ++i) {
            const Tile& tile = tiles[static_cast<std::size_t>(i)];
            if (TileLayers* group = placer.find(tile.key, mainGroup))
                paint(*group, tile);
        }
    }
}

void IconPresenter::arrived(
    const std::string& path, const QImage& image, const std::vector<std::pair<std::string, QImage>>& folders)
{
    // The same app key can be drawn in the grid and in the recents band, so both are tried; folder
    // composites go to the main grid only.
    const std::string key = appKey(path);
    for (const TileGroupId in : { mainGroup, recentsGroup })
        if (TileLayers* group = placer.find(key, in))
            group->setImage(image);
    for (const auto& [id, composite] : folders) {
        if (TileLayers* group = placer.find(folderKey(id), mainGroup))
            group->setImage(composite);
    }
}

} // namespace veyra
