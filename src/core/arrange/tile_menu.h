#pragma once
// The context menu of a tile: which items it has, in which order, and the value each item carries for
// its action, so the action never looks the tile up again. Built fresh for every right click from the
// tile alone. Pure; any thread.

#include <optional>
#include <string>
#include <vector>

namespace veyra {

// What the menu needs of a tile: its key, whether it is a folder, its application path (absent for
// folders) and its folder identifier (absent for applications).
struct TileMenuSubject {
    std::string key;
    bool isFolder = false;
    std::optional<std::string> path;
    std::optional<std::string> folderID;
};

enum class TileMenuAction { open, reveal, rename, eject, pin, unpin, aliases, hide, separator };

struct TileMenuItem {
    std::string title; // empty for the separator
    TileMenuAction action = TileMenuAction::separator;
    std::string represented; // what the action works on; empty for the separator

    bool operator==(const TileMenuItem&) const = default;
};

namespace TileMenu {

inline constexpr const char* openFolderTitle = "打开文件夹";
inline constexpr const char* openTitle = "打开";
inline constexpr const char* revealTitle = "在文件管理器中显示";
inline constexpr const char* renameTitle = "重命名";
inline constexpr const char* ejectTitle = "移出文件夹";
inline constexpr const char* unpinTitle = "取消固定";
inline constexpr const char* pinTitle = "固定到最近使用";
inline constexpr const char* aliasesTitle = "搜索别名…";
inline constexpr const char* hideTitle = "不在 Veyra 里显示";

// The items for `tile`. `openFolderID` is the identifier of the folder shown open (absent when none);
// `pinned` says whether the tile's path is pinned (ignored for tiles without a path).
std::vector<TileMenuItem> build(
    const TileMenuSubject& tile, const std::optional<std::string>& openFolderID, bool pinned);

// The eject item's value: the path, a line feed, the folder's identifier.
std::string ejectValue(const std::string& path, const std::string& folderID);

struct EjectRequest {
    std::string path;
    std::string folderID;
    bool operator==(const EjectRequest&) const = default;
};

// Splits an eject value at its first line feed; absent when there is none.
std::optional<EjectRequest> parseEject(const std::string& value);

} // namespace TileMenu
} // namespace veyra
