#include "core/state/file_state_store.h"

#include "core/catalog/store.h"
#include "core/fs/atomic_file.h"
#include "core/fs/state_file.h"
#include "core/state/data_folder.h"
#include "core/state/hidden_apps.h"
#include "core/state/preferences.h"
#include "core/state/recents.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <sys/stat.h>

namespace veyra {

namespace {

constexpr std::array<StatePart, 6> fileParts {
    StatePart::layout,
    StatePart::hidden,
    StatePart::recents,
    StatePart::pinned,
    StatePart::counts,
    StatePart::aliases,
};

int slot(StatePart part)
{
    return std::countr_zero(static_cast<unsigned>(part));
}

GridSettings readSettings()
{
    GridSettings s;
    s.showRecents = Preferences::showRecents();
    // Anything beyond a screenful of columns means "all of them" just as well; the clamp keeps the
    // arithmetic of the band's limit small.
    s.recentsMaxCount = static_cast<long>(std::clamp<std::int64_t>(Preferences::recentsMaxCount(), 0, 1000));
    s.density = Preferences::gridDensity();
    return s;
}

LauncherSettings readLauncherSettings()
{
    return { Preferences::appearanceMode(), Preferences::showInDock(), Preferences::screenPlacement(),
        Preferences::lastScreenNumber() };
}

void writeLauncherSettings(const LauncherSettings& now, const LauncherSettings& before)
{
    if (now.appearance != before.appearance)
        Preferences::setAppearanceMode(now.appearance);
    if (now.showInDock != before.showInDock)
        Preferences::setShowInDock(now.showInDock);
    if (now.placement != before.placement)
        Preferences::setScreenPlacement(now.placement);
    if (now.lastScreen != before.lastScreen)
        Preferences::setLastScreenNumber(now.lastScreen);
}

void writeSettings(const GridSettings& now, const GridSettings& before)
{
    // Only what changed, so a setting another program wrote in the meantime is not put back.
    if (now.showRecents != before.showRecents)
        Preferences::setShowRecents(now.showRecents);
    if (now.recentsMaxCount != before.recentsMaxCount)
        Preferences::setRecentsMaxCount(now.recentsMaxCount);
    if (now.density != before.density)
        Preferences::setGridDensity(now.density);
}

} // namespace

FileStateStore::FileStateStore(std::filesystem::path f)
    : folder(f.empty() ? dataFolder() : std::move(f))
    , writer([this] { run(); })
{
}

FileStateStore::~FileStateStore()
{
    {
        std::lock_guard guard(lock);
        // A last try for what could not be written (the space may have come back since).
        requeueFailed();
        stopping = true;
    }
    wake.notify_all();
    writer.join();
}

std::filesystem::path FileStateStore::fileOf(StatePart part) const
{
    switch (part) {
    case StatePart::layout:
        return folder / "layout.json";
    case StatePart::hidden:
        return folder / "hidden.json";
    case StatePart::recents:
        return folder / "recents.json";
    case StatePart::pinned:
        return folder / "pinned.json";
    case StatePart::counts:
        return folder / "launch-counts.json";
    case StatePart::aliases:
        return folder / "aliases.json";
    case StatePart::settings:
        break;
    }
    return {};
}

void FileStateStore::readPart(StatePart part, UserState& into) const
{
    const auto file = fileOf(part);
    switch (part) {
    case StatePart::layout: {
        auto document = StateFile::readJson(file);
        into.layout = document ? decodeLayout(*document).value_or(Layout {}) : Layout {};
        break;
    }
    case StatePart::hidden:
        into.hidden = JsonLists::readPaths(file, HiddenApps::hiddenCap);
        break;
    case StatePart::recents:
        into.recents = JsonLists::readPaths(file, Recents::recentsCap);
        break;
    case StatePart::pinned:
        into.pinned = JsonLists::readPaths(file, Recents::pinnedCap);
        break;
    case StatePart::counts:
        into.counts = JsonLists::readCounts(file, Recents::countsCap);
        break;
    case StatePart::settings:
        into.settings = readSettings();
        into.launcher = readLauncherSettings();
        break;
    case StatePart::aliases: {
        // Read event by event: a file of tens of megabytes would make a document many times its size.
        const auto read = AtomicFile::read(file);
        into.aliases = read.status == AtomicFile::ReadResult::Status::ok
            ? Aliases::decodeText(read.bytes).value_or(Aliases::Map {})
            : Aliases::Map {};
        break;
    }
    }
}

UserState FileStateStore::read(const std::filesystem::path& folder)
{
    // A store whose writer never gets a job: reading costs one idle thread for a moment.
    FileStateStore reader(folder);
    return reader.load();
}

UserState FileStateStore::loadFiles()
{
    UserState state;
    for (StatePart part : fileParts) {
        const std::string signature = signatureOf(part);
        readPart(part, state);
        std::lock_guard guard(lock);
        signatures[slot(part)] = signature;
    }
    return state;
}

void FileStateStore::loadSettings(UserState& state)
{
    readPart(StatePart::settings, state);
    knownSettings = state.settings;
    knownLauncher = state.launcher;
}

void FileStateStore::save(StateParts parts, const UserState& state)
{
    if (has(parts, StatePart::settings)) {
        writeSettings(state.settings, knownSettings);
        writeLauncherSettings(state.launcher, knownLauncher);
        knownSettings = state.settings;
        knownLauncher = state.launcher;
    }
    for (StatePart part : fileParts) {
        if (!has(parts, part))
            continue;
        Job job { part, {} };
        copyParts(static_cast<unsigned>(part), state, job.values);
        enqueue(std::move(job));
    }
}

void FileStateStore::saveKeepingPrevious(const UserState& state)
{
    Job job { StatePart::layout, {}, true };
    job.values.layout = state.layout;
    enqueue(std::move(job));
}

void FileStateStore::enqueue(Job job)
{
    {
        std::lock_guard guard(lock);
        const int at = slot(job.part);
        // A failed write of the same file is overtaken by this one, which keeps the previous layout if
        // the failed one was to.
        if (failed[at]) {
            job.keepPrevious = job.keepPrevious || failed[at]->keepPrevious;
            failed[at].reset();
            --pending[at];
        }
        // A waiting write of the same file is only ever overtaken by this one: replace it, keeping the
        // previous layout if either asked for it.
        auto waiting
            = std::find_if(queue.begin(), queue.end(), [&](const Job& j) { return j.part == job.part; });
        if (waiting != queue.end()) {
            job.keepPrevious = job.keepPrevious || waiting->keepPrevious;
            *waiting = std::move(job);
        } else {
            ++pending[at];
            queue.push_back(std::move(job));
        }
        // A change is also the moment to try again what failed before.
        requeueFailed();
    }
    wake.notify_one();
}

void FileStateStore::requeueFailed()
{
    for (auto& job : failed) {
        if (!job)
            continue;
        queue.push_back(std::move(*job));
        job.reset();
    }
}

void FileStateStore::retrySaves()
{
    {
        std::lock_guard guard(lock);
        requeueFailed();
    }
    wake.notify_one();
}

std::optional<SaveProblem> FileStateStore::saveProblem() const
{
    std::lock_guard guard(lock);
    return problem;
}

void FileStateStore::onSaveProblem(std::function<void()> changed)
{
    std::lock_guard guard(listenerLock);
    listener = std::move(changed);
}

void FileStateStore::tellProblem()
{
    std::lock_guard guard(listenerLock);
    if (listener)
        listener();
}

bool FileStateStore::didShowWelcome()
{
    return Preferences::didShowWelcome();
}

void FileStateStore::setDidShowWelcome(bool value)
{
    Preferences::setDidShowWelcome(value);
}

std::optional<DefaultsStore::Unreadable> FileStateStore::takeUnreadableSettings()
{
    return Preferences::store().takeUnreadable();
}

bool FileStateStore::keepsPreviousLayout() const
{
    return !Store::keptFiles(fileOf(StatePart::layout)).empty();
}

std::vector<StateStore::KeptStamp> FileStateStore::keptStamps()
{
    // A write still queued may be the one that changes them.
    flush();
    const std::vector<Store::KeptFile> files = Store::keptFiles(fileOf(StatePart::layout));
    // Readings of files no longer kept go. A rotation renames the files, which keeps their identities:
    // what was read under another slot is still what the file holds.
    std::vector<std::pair<Store::KeptFile, Store::Reading>> still;
    for (auto& cached : keptCache) {
        const std::string& identity = cached.first.identity;
        const auto now = std::find_if(files.begin(), files.end(),
            [&identity](const Store::KeptFile& other) { return other.identity == identity; });
        if (now != files.end())
            still.emplace_back(*now, std::move(cached.second));
    }
    keptCache = std::move(still);
    std::vector<KeptStamp> all;
    for (const Store::KeptFile& file : files)
        all.push_back({ file.slot, file.time, file.identity });
    return all;
}

Store::Reading FileStateStore::keptReading(const KeptStamp& stamp)
{
    for (const auto& [file, reading] : keptCache)
        if (file.identity == stamp.identity)
            return reading;
    // Kept for the next time: a scan or a change of the hidden apps fits them all again.
    const std::filesystem::path path = Store::keptPath(fileOf(StatePart::layout), stamp.slot);
    std::erase_if(keptCache, [&](const auto& entry) { return entry.first.path == path; });
    keptCache.emplace_back(
        Store::KeptFile { stamp.slot, path, stamp.time, stamp.identity }, Store::read(path));
    return keptCache.back().second;
}

void FileStateStore::flush()
{
    std::unique_lock guard(lock);
    idle.wait(guard, [this] { return queue.empty() && !writing; });
}

void FileStateStore::run()
{
    std::unique_lock guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) {
            if (stopping)
                return;
            continue;
        }
        Job job = std::move(queue.front());
        queue.pop_front();
        writing = true;
        // A file someone else changed since we last read or wrote it is not overwritten blindly: the
        // next refresh() reads theirs, and the arrangement goes on from it.
        const bool theirs
            = !signatures[slot(job.part)].empty() && signatures[slot(job.part)] != signatureOf(job.part);
        guard.unlock();
        const int error = theirs ? 0 : write(job);
        const std::string signature = signatureOf(job.part);
        guard.lock();
        const int at = slot(job.part);
        if (!theirs)
            signatures[at] = signature;
        // A failed write is held for the next try unless a newer one of the file is already waiting;
        // either way the file counts as failing until one of its writes lands.
        const bool overtaken
            = std::any_of(queue.begin(), queue.end(), [&](const Job& j) { return j.part == job.part; });
        failure[at] = error;
        if (error && !overtaken)
            failed[at] = std::move(job);
        else
            --pending[at];
        std::optional<SaveProblem> now;
        for (StatePart part : fileParts)
            if (failure[slot(part)]) {
                now = SaveProblem { fileOf(part), failure[slot(part)] };
                break;
            }
        const bool told = now != problem;
        problem = std::move(now);
        // Told before the write counts as done, so whoever flushed has been told when flush returns.
        if (told) {
            guard.unlock();
            tellProblem();
            guard.lock();
        }
        writing = false;
        if (queue.empty())
            idle.notify_all();
    }
}

int FileStateStore::write(const Job& job)
{
    const auto file = fileOf(job.part);
    const UserState& v = job.values;
    AtomicFile::setLastError(0);
    bool ok = true;
    switch (job.part) {
    case StatePart::layout:
        ok = job.keepPrevious ? Store::replaceKeepingPrevious(file, v.layout) : Store::saveTo(file, v.layout);
        break;
    case StatePart::hidden:
        ok = JsonLists::writePaths(file, v.hidden);
        break;
    case StatePart::recents:
        ok = JsonLists::writePaths(file, v.recents);
        break;
    case StatePart::pinned:
        ok = JsonLists::writePaths(file, v.pinned);
        break;
    case StatePart::counts:
        ok = JsonLists::writeCounts(file, v.counts);
        break;
    case StatePart::aliases:
        ok = StateFile::writeJsonCheckingText(file, Aliases::encode(v.aliases), Aliases::acceptsText);
        break;
    case StatePart::settings:
        break;
    }
    if (ok)
        return 0;
    // A writer that failed before touching the disk could not encode the content.
    return AtomicFile::lastError() ? AtomicFile::lastError() : EILSEQ;
}

std::vector<std::string> FileStateStore::watchedFolders() const
{
    return { folder.string(), configFolder().string() };
}

std::string FileStateStore::signatureOf(StatePart part) const
{
    struct stat info { };
    if (::stat(fileOf(part).c_str(), &info) != 0)
        return "absent";
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":"
        + std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "."
        + std::to_string(info.st_mtim.tv_nsec);
}

StateParts FileStateStore::refresh(UserState& state)
{
    StateParts changed = 0;
    for (StatePart part : fileParts) {
        {
            // The file is looked at under the lock, so a write of ours that ends meanwhile cannot leave
            // its signature replaced by an older one (which would make our next write look like
            // someone else's and drop it).
            std::lock_guard guard(lock);
            const std::string signature = signatureOf(part);
            if (pending[slot(part)] > 0 || signatures[slot(part)] == signature)
                continue;
            signatures[slot(part)] = signature;
        }
        UserState fresh, before;
        readPart(part, fresh);
        copyParts(static_cast<unsigned>(part), state, before);
        // A file touched without a change of content (an editor saving it unchanged) is no news.
        if (before == fresh)
            continue;
        copyParts(static_cast<unsigned>(part), fresh, state);
        changed = changed | part;
    }
    const GridSettings settings = readSettings();
    const LauncherSettings launcher = readLauncherSettings();
    if (!(settings == knownSettings) || !(launcher == knownLauncher)) {
        knownSettings = settings;
        knownLauncher = launcher;
        state.settings = settings;
        state.launcher = launcher;
        changed = changed | StatePart::settings;
    }
    return changed;
}

} // namespace veyra
