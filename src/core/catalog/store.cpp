#include "core/catalog/store.h"

#include "core/fs/atomic_file.h"
#include "core/fs/state_file.h"
#include "core/state/data_folder.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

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

std::function<bool()>& stepHook()
{
    static std::function<bool()> hook;
    return hook;
}

// Whether the operation may go on to its next step (a test may stop it there).
bool proceed()
{
    return !stepHook() || stepHook()();
}

bool present(const std::filesystem::path& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}

// A kept arrangement the rotation may drop: a regular file holding a layout, as Veyra writes them.
bool droppable(const std::filesystem::path& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && read(path).status == Reading::Status::ok;
}

// Frees the slot `from` of `file`'s kept arrangements by moving it and the younger ones after it one
// slot older, up to the first free slot; when none is free, the oldest droppable one at or after
// `from` goes first. The freed slot's path, or absent when nothing could be moved.
std::optional<std::filesystem::path> makeRoom(const std::filesystem::path& file, int from)
{
    int gap = -1;
    for (int slot = from; slot < keptCount && gap < 0; ++slot)
        if (!present(keptPath(file, slot)))
            gap = slot;
    std::error_code failed;
    for (int slot = keptCount - 1; gap < 0 && slot >= from; --slot) {
        if (!droppable(keptPath(file, slot)))
            continue;
        if (!proceed() || !std::filesystem::remove(keptPath(file, slot), failed))
            return std::nullopt;
        gap = slot;
    }
    if (gap < 0)
        return std::nullopt;
    for (int slot = gap - 1; slot >= from; --slot) {
        if (!proceed())
            return std::nullopt;
        std::filesystem::rename(keptPath(file, slot), keptPath(file, slot + 1), failed);
        if (failed)
            return std::nullopt;
    }
    return keptPath(file, from);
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
        keep(file, *current);
    return StateFile::writeJson(file, encodeLayout(nodes), acceptsLayout);
}

void save(const Layout& nodes)
{
    saveTo(fileURL(), nodes);
}

bool replaceKeepingPrevious(const std::filesystem::path& file, const Layout& nodes)
{
    const auto current = readFile(file);
    if (!current) // nothing readable to keep: the copies kept before stay
        return StateFile::writeJson(file, encodeLayout(nodes), acceptsLayout);
    // Replacing the layout by itself would only push the kept arrangements one slot older.
    if (*current == nodes)
        return true;
    // Kept first and written second: stopped in between, the layout is still the current one and is
    // also the newest kept one; nothing waits to be settled.
    if (!keep(file, *current) || !proceed())
        return false;
    return StateFile::writeJson(file, encodeLayout(nodes), acceptsLayout);
}

void finishInterruptedReplace(const std::filesystem::path& file)
{
    const std::filesystem::path staged = keptPath(file, 0).string() + ".next";
    const Reading copy = read(staged);
    if (copy.status == Reading::Status::missing)
        return;
    std::error_code ignored;
    if (copy.status == Reading::Status::ok) {
        const Reading current = read(file);
        bool known = current.status == Reading::Status::ok && current.layout == copy.layout;
        // Where it goes among the kept ones by its time: before the first one that is not newer.
        struct stat info { };
        const std::int64_t time = ::stat(staged.c_str(), &info) == 0
            ? std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec
            : 0;
        int slot = -1;
        int after = 0;
        for (const KeptFile& kept : keptFiles(file)) {
            const Reading reading = read(kept.path);
            known = known || (reading.status == Reading::Status::ok && reading.layout == copy.layout);
            if (slot < 0 && kept.time <= time)
                slot = kept.slot;
            after = kept.slot + 1;
        }
        if (slot < 0)
            slot = after;
        if (!known && slot < keptCount) {
            // When it cannot be put in place it stays for the next start: nothing is lost.
            if (const auto room = makeRoom(file, slot))
                std::filesystem::rename(staged, *room, ignored);
            return;
        }
    }
    std::filesystem::remove(staged, ignored);
}

std::filesystem::path keptPath(const std::filesystem::path& file, int slot)
{
    const std::filesystem::path newest = AtomicFile::resolveLinks(file.string() + previousSuffix);
    return slot == 0 ? newest : std::filesystem::path(newest.string() + "." + std::to_string(slot));
}

std::vector<KeptFile> keptFiles(const std::filesystem::path& file)
{
    std::vector<KeptFile> found;
    for (int slot = 0; slot < keptCount; ++slot) {
        const std::filesystem::path path = keptPath(file, slot);
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        const std::int64_t time = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        found.push_back({ slot, path, time,
            std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":"
                + std::to_string(info.st_size) + ":" + std::to_string(time) });
    }
    return found;
}

bool keep(const std::filesystem::path& file, const Layout& layout)
{
    const std::vector<KeptFile> kept = keptFiles(file);
    if (!kept.empty()) {
        const Reading newest = read(kept.front().path);
        if (newest.status == Reading::Status::ok && newest.layout == layout)
            return true;
    }
    const auto room = makeRoom(file, 0);
    if (!room || !proceed())
        return false;
    if (writeFile(*room, layout))
        return true;
    // The newest one goes back to its name (which an import from the command line may be given).
    std::error_code ignored;
    if (!present(*room))
        std::filesystem::rename(keptPath(file, 1), *room, ignored);
    return false;
}

void setStepHook(std::function<bool()> hook)
{
    stepHook() = std::move(hook);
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
