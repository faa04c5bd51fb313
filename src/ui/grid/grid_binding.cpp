#include "ui/grid/grid_binding.h"

#include "ui/grid/grid_view.h"
#include "ui/grid/tile_arranger.h"

namespace veyra {

GridBinding::GridBinding(Arrangement& arrangement, GridView& view)
    : model(arrangement)
    , grid(view)
{
    subscription = model.subscribe([this](const Arrangement::Change& change) { follow(change); });
    TileArranger& arranger = grid.arranger();
    arranger.attach(&model);
    arranger.showsOlderLayout = [this] { return behind; };
    arranger.onLanded = [this] {
        if (behind)
            catchUp();
    };
    GridView::Update update;
    update.recents = model.recentsSource();
    update.aliases = model.aliases();
    update.settings = model.settings();
    update.nodes = model.layout();
    grid.apply(std::move(update), true);
}

GridBinding::~GridBinding()
{
    model.unsubscribe(subscription);
    TileArranger& arranger = grid.arranger();
    arranger.attach(nullptr);
    arranger.showsOlderLayout = nullptr;
    arranger.onLanded = nullptr;
}

bool GridBinding::applyScan(const AppIndex& index, Arrangement::ScanFit fit)
{
    newIndex = &index;
    takingScan = true;
    const bool changed = model.applyScan(std::move(fit));
    takingScan = false;
    // Nothing to show from the arrangement now (or it waits for a drop): the names still change.
    if (newIndex) {
        GridView::Update update;
        update.index = newIndex;
        newIndex = nullptr;
        grid.apply(std::move(update), false);
    }
    return changed;
}

void GridBinding::follow(const Arrangement::Change& change)
{
    using Change = Arrangement::Change;
    // A scan or another program changed things while a tile is in the air: the drag goes on over what
    // it started with, and the grid catches up when it lands.
    if (grid.arranger().isTileInAir() && change.cause != Change::Cause::edit) {
        behind = true;
        return;
    }
    if (behind && !grid.arranger().isTileInAir()) {
        catchUp();
        return;
    }
    GridView::Update update;
    if (change.has(Change::aliases))
        update.aliases = model.aliases();
    if (change.has(Change::settings))
        update.settings = model.settings();
    if (change.has(Change::layout))
        update.nodes = model.layout();
    update.band = change.has(Change::band);
    if (newIndex && takingScan) {
        update.index = newIndex;
        newIndex = nullptr;
    }
    grid.apply(std::move(update), true);
}

void GridBinding::catchUp()
{
    behind = false;
    GridView::Update update;
    update.aliases = model.aliases();
    update.settings = model.settings();
    update.nodes = model.layout();
    if (newIndex && takingScan) {
        update.index = newIndex;
        newIndex = nullptr;
    }
    grid.apply(std::move(update), true);
}

} // namespace veyra
