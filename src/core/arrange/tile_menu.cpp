/*
 * Assembles a tile's context menu by testing the tile's fields in a fixed sequence, so the order
 * of the pushes is the order of the items. What an action needs travels in its item as one string.
 * Ejecting needs two values, so one function joins them and another splits them again; both must
 * agree on the separator.
 */
#include "core/arrange/tile_menu.h"

namespace veyra::TileMenu {

std::vector<TileMenuItem> build(
    const TileMenuSubject& tile, const std::optional<std::string>& openFolderID, bool pinned)
{
    std::vector<TileMenuItem> items;
    if (tile.isFolder)
        items.push_back({ openFolderTitle, TileMenuAction::open, tile.key });
    else
        items.push_back({ openTitle, TileMenuAction::open, tile.key });
    if (tile.path)
        items.push_back({ revealTitle, TileMenuAction::reveal, *tile.path });
    if (tile.isFolder && tile.folderID)
        items.push_back({ renameTitle, TileMenuAction::rename, *tile.folderID });
    if (openFolderID && tile.path)
        items.push_back({ ejectTitle, TileMenuAction::eject, ejectValue(*tile.path, *openFolderID) });
    // The separator is added under the same condition as the items below it, so a folder's menu
    // never ends in one.
    if (!tile.isFolder && tile.path) {
        items.push_back({ "", TileMenuAction::separator, "" });
        if (pinned)
            items.push_back({ unpinTitle, TileMenuAction::unpin, *tile.path });
        else
            items.push_back({ pinTitle, TileMenuAction::pin, *tile.path });
        items.push_back({ aliasesTitle, TileMenuAction::aliases, *tile.path });
        items.push_back({ hideTitle, TileMenuAction::hide, *tile.path });
    }
    return items;
}

std::string ejectValue(const std::string& path, const std::string& folderID)
{
    return path + '\n' + folderID;
}

std::optional<EjectRequest> parseEject(const std::string& value)
{
    const auto feed = value.find('\n');
    if (feed == std::string::npos)
        return std::nullopt;
    return EjectRequest { value.substr(0, feed), value.substr(feed + 1) };
}

} // namespace veyra::TileMenu
