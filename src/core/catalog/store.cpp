#include "core/catalog/store.h"

#include "core/fs/atomic_file.h"
#include "core/fs/state_file.h"
#include "core/state/data_folder.h"

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_set>

namespace veyra::Store {
namespace {

constexpr const char* previousSuffix = ".previous";

// Whether `next` lacks an app or a folder that `current` holds.
bool drops(const Layout& current, const Layout& next)
{
    std::unordered_set<std::string> paths, folders;
    for (const auto& node : next) {
        if (const auto* app = node.asApp()) {
            paths.insert(app->path);
        } else {
            folders.insert(node.asFolder()->id);
            paths.insert(node.asFolder()->paths.begin(), node.asFolder()->paths.end());
        }
    }
    for (const auto& node : current) {
        if (const auto* app = node.asApp()) {
            if (!paths.count(app->path))
                return true;
            continue;
        }
        if (!folders.count(node.asFolder()->id))
            return true;
        for (const auto& path : node.asFolder()->paths)
            if (!paths.count(path))
                return true;
    }
    return false;
}

bool acceptsLayout(const nlohmann::json& current)
{
    return decodeLayout(current).has_value();
}

} // namespace

std::filesystem::path fileURL()
{
    return dataFolder() / "layout.json";
}

std::filesystem::path previousURL()
{
    return fileURL().string() + previousSuffix;
}

std::optional<Layout> readFile(const std::filesystem::path& file)
{
    auto document = StateFile::readJson(file);
    if (!document)
        return std::nullopt;
    return decodeLayout(*document);
}

bool writeFile(const std::filesystem::path& file, const Layout& nodes)
{
    auto bytes = StateFile::encode(encodeLayout(nodes));
    return bytes && AtomicFile::ensureFolder(file.parent_path()) && AtomicFile::write(file, *bytes);
}

Layout load()
{
    return readFile(fileURL()).value_or(Layout {});
}

bool saveTo(const std::filesystem::path& file, const Layout& nodes)
{
    if (auto current = readFile(file); current && drops(*current, nodes))
        writeFile(file.string() + previousSuffix, *current);
    return StateFile::writeJson(file, encodeLayout(nodes), acceptsLayout);
}

void save(const Layout& nodes)
{
    saveTo(fileURL(), nodes);
}

bool replaceKeepingPrevious(const std::filesystem::path& file, const Layout& nodes)
{
    const auto current = readFile(file);
    if (!current) // nothing readable to keep: the copy kept before stays
        return StateFile::writeJson(file, encodeLayout(nodes), acceptsLayout);
    const std::filesystem::path kept = AtomicFile::resolveLinks(file.string() + previousSuffix);
    const std::filesystem::path staged = kept.string() + ".next";
    std::error_code ignored;
    if (!writeFile(staged, *current) || !StateFile::writeJson(file, encodeLayout(nodes), acceptsLayout)) {
        std::filesystem::remove(staged, ignored);
        return false;
    }
    std::error_code renamed;
    std::filesystem::rename(staged, kept, renamed);
    if (renamed && writeFile(kept, *current))
        std::filesystem::remove(staged, ignored);
    return true;
}

void finishInterruptedReplace(const std::filesystem::path& file)
{
    const std::filesystem::path kept = AtomicFile::resolveLinks(file.string() + previousSuffix);
    const std::filesystem::path staged = kept.string() + ".next";
    const Reading copy = read(staged);
    if (copy.status == Reading::Status::missing)
        return;
    std::error_code ignored;
    const Reading current = read(file);
    if (copy.status == Reading::Status::ok
        && !(current.status == Reading::Status::ok && current.layout == copy.layout)) {
        std::filesystem::rename(staged, kept, ignored); // when it fails the copy stays for the next start
        return;
    }
    std::filesystem::remove(staged, ignored);
}

Reading read(const std::filesystem::path& file)
{
    const auto bytes = AtomicFile::read(file);
    if (bytes.status == AtomicFile::ReadResult::Status::missing)
        return {};
    auto document
        = bytes.status == AtomicFile::ReadResult::Status::ok ? StateFile::parse(bytes.bytes) : std::nullopt;
    auto layout = document ? decodeLayout(*document) : std::nullopt;
    if (!layout)
        return { Reading::Status::unreadable, {} };
    return { Reading::Status::ok, std::move(*layout) };
}

bool exportTo(const std::filesystem::path& file)
{
    const auto layout = readFile(fileURL());
    if (!layout && AtomicFile::read(fileURL()).status != AtomicFile::ReadResult::Status::missing)
        return false;
    return writeFile(file, layout.value_or(Layout {}));
}

std::optional<Layout> importFrom(const std::filesystem::path& file)
{
    auto imported = readFile(file);
    // The current layout is kept whatever the import drops, so an import can be undone like a bad start.
    if (!imported || !replaceKeepingPrevious(fileURL(), *imported))
        return std::nullopt;
    return imported;
}

std::filesystem::path unreadableCopy(const std::filesystem::path& file)
{
    if (AtomicFile::read(file).status == AtomicFile::ReadResult::Status::missing || readFile(file))
        return {};
    return AtomicFile::resolveLinks(file).string() + ".unreadable";
}

} // namespace veyra::Store
