#pragma once
// One top-level entry of the layout: an application, or a folder of applications.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veyra {

struct AppEntry {
    std::string path;
    bool operator==(const AppEntry&) const = default;
};

struct FolderEntry {
    std::string id; // opaque, unique within the layout, never changes once made
    std::string name;
    std::vector<std::string> paths; // members in display order
    bool operator==(const FolderEntry&) const = default;
};

class Node {
public:
    static Node app(std::string path) { return Node(AppEntry { std::move(path) }); }
    static Node folder(std::string id, std::string name, std::vector<std::string> paths)
    {
        return Node(FolderEntry { std::move(id), std::move(name), std::move(paths) });
    }

    bool isApp() const { return std::holds_alternative<AppEntry>(value); }
    bool isFolder() const { return std::holds_alternative<FolderEntry>(value); }
    // Null when the node is of the other case.
    const AppEntry* asApp() const { return std::get_if<AppEntry>(&value); }
    const FolderEntry* asFolder() const { return std::get_if<FolderEntry>(&value); }
    FolderEntry* asFolder() { return std::get_if<FolderEntry>(&value); }

    // "app:" + path or "folder:" + id. Keys are only ever compared whole, never split.
    std::string key() const;
    // The folder's identifier; absent for an application.
    std::optional<std::string> folderID() const;

    bool operator==(const Node&) const = default;

private:
    explicit Node(std::variant<AppEntry, FolderEntry> v)
        : value(std::move(v))
    {
    }
    std::variant<AppEntry, FolderEntry> value;
};

using Layout = std::vector<Node>;

std::string appKey(const std::string& path);
std::string folderKey(const std::string& id);

// The layout file's JSON form: [{"app":{"path":…}}, {"folder":{"id":…,"name":…,"paths":[…]}}].
nlohmann::json encodeLayout(const Layout& nodes);
// Absent when any element breaks the reading rules: the whole file is then unreadable.
std::optional<Layout> decodeLayout(const nlohmann::json& document);

} // namespace veyra
