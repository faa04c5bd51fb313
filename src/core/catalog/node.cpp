/*
 * Converts between the layout and its JSON form and builds the keys that entries are compared by.
 * Encoding writes each entry as an object with a single key naming its case. Decoding tests the
 * type of every value before reading it and passes failure upward, so one bad element rejects the
 * whole document instead of yielding a shortened layout.
 */
#include "core/catalog/node.h"

#include <nlohmann/json.hpp>

namespace veyra {
namespace {

std::optional<Node> decodeNode(const nlohmann::json& element)
{
    if (!element.is_object())
        return std::nullopt;
    auto app = element.find("app");
    auto folder = element.find("folder");
    const bool hasApp = app != element.end();
    const bool hasFolder = folder != element.end();
    // Equal flags mean both keys or neither. Other keys beside the one expected are ignored.
    if (hasApp == hasFolder) // "Invalid number of keys found, expected one."
        return std::nullopt;
    if (hasApp) {
        if (!app->is_object())
            return std::nullopt;
        auto path = app->find("path");
        if (path == app->end() || !path->is_string())
            return std::nullopt;
        return Node::app(path->get<std::string>());
    }
    if (!folder->is_object())
        return std::nullopt;
    auto id = folder->find("id");
    auto name = folder->find("name");
    auto paths = folder->find("paths");
    if (id == folder->end() || !id->is_string() || name == folder->end() || !name->is_string()
        || paths == folder->end() || !paths->is_array())
        return std::nullopt;
    std::vector<std::string> members;
    members.reserve(paths->size());
    for (const auto& p : *paths) {
        if (!p.is_string())
            return std::nullopt;
        members.push_back(p.get<std::string>());
    }
    return Node::folder(id->get<std::string>(), name->get<std::string>(), std::move(members));
}

} // namespace

// The prefixes keep an application and a folder apart even when the path and the identifier are
// the same text.
std::string appKey(const std::string& path)
{
    return "app:" + path;
}
std::string folderKey(const std::string& id)
{
    return "folder:" + id;
}

std::string Node::key() const
{
    if (auto a = asApp())
        return appKey(a->path);
    return folderKey(asFolder()->id);
}

std::optional<std::string> Node::folderID() const
{
    if (auto f = asFolder())
        return f->id;
    return std::nullopt;
}

nlohmann::json encodeLayout(const Layout& nodes)
{
    // Made explicitly as an array, so an empty layout is written as [] and not as null, which
    // decoding would reject.
    auto array = nlohmann::json::array();
    for (const auto& node : nodes) {
        if (auto a = node.asApp()) {
            // The nested braces matter: the library makes an object only from a list whose
            // elements are all pairs starting with a string.
            array.push_back({ { "app", { { "path", a->path } } } });
        } else {
            const auto* f = node.asFolder();
            array.push_back(
                { { "folder", { { "id", f->id }, { "name", f->name }, { "paths", f->paths } } } });
        }
    }
    return array;
}

std::optional<Layout> decodeLayout(const nlohmann::json& document)
{
    if (!document.is_array())
        return std::nullopt;
    Layout nodes;
    nodes.reserve(document.size());
    for (const auto& element : document) {
        auto node = decodeNode(element);
        if (!node)
            return std::nullopt;
        nodes.push_back(std::move(*node));
    }
    return nodes;
}

} // namespace veyra
