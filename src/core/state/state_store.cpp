/*
 * Holds the steps shared by every store and the whole of the in-memory one. State moves between a
 * caller and a store through `copyParts`, which touches only the parts whose bits are set. In
 * memory, `stored` plays the files, and `changed` collects the parts altered from outside until
 * `refresh` hands them over or a save of our own overrides them. Kept arrangements sit in two
 * parallel vectors, contents and identities, which must change together.
 */
#include "core/state/state_store.h"

#include <bit>

namespace veyra {

void copyParts(StateParts parts, const UserState& from, UserState& to)
{
    if (has(parts, StatePart::layout))
        to.layout = from.layout;
    if (has(parts, StatePart::hidden))
        to.hidden = from.hidden;
    if (has(parts, StatePart::recents))
        to.recents = from.recents;
    if (has(parts, StatePart::pinned))
        to.pinned = from.pinned;
    if (has(parts, StatePart::counts))
        to.counts = from.counts;
    // One bit stands for two fields, so the grid's and the launcher's settings cannot be copied
    // apart.
    if (has(parts, StatePart::settings)) {
        to.settings = from.settings;
        to.launcher = from.launcher;
    }
    if (has(parts, StatePart::aliases))
        to.aliases = from.aliases;
}

MemoryStateStore::MemoryStateStore(UserState initial)
    : stored(std::move(initial))
{
}

UserState StateStore::load()
{
    // The files come first because they replace the whole state; loadSettings then fills in the
    // settings they left at their initial values.
    UserState state = loadFiles();
    loadSettings(state);
    return state;
}

UserState MemoryStateStore::loadFiles()
{
    std::lock_guard guard(lock);
    UserState files = stored;
    files.settings = {};
    files.launcher = {};
    return files;
}

void MemoryStateStore::loadSettings(UserState& state)
{
    std::lock_guard guard(lock);
    copyParts(static_cast<unsigned>(StatePart::settings), stored, state);
}

void MemoryStateStore::save(StateParts parts, const UserState& state)
{
    std::lock_guard guard(lock);
    copyParts(parts, state, stored);
    for (unsigned bit = 0; bit < statePartCount; ++bit)
        if (parts & (1u << bit))
            ++writeCount[bit];
    // Our own write replaces whatever another program left there.
    changed &= ~parts;
}

std::vector<StateStore::Kept> StateStore::keptLayouts()
{
    std::vector<Kept> all;
    for (const KeptStamp& stamp : keptStamps())
        all.push_back({ stamp.slot, stamp.time, keptReading(stamp) });
    return all;
}

Store::Reading StateStore::previousLayout()
{
    // Only the newest is read.
    const std::vector<KeptStamp> all = keptStamps();
    return all.empty() ? Store::Reading {} : keptReading(all.front());
}

void MemoryStateStore::setPrevious(Store::Reading newest)
{
    std::vector<Kept> all;
    if (newest.status != Store::Reading::Status::missing)
        all.push_back({ 0, 0, std::move(newest) });
    setKept(std::move(all));
}

void MemoryStateStore::setKept(std::vector<Kept> all)
{
    // Every entry gets a number not used before, even if its contents are the same, so a caller
    // comparing identities reads it again.
    kept = std::move(all);
    keptIdentities.clear();
    for (std::size_t i = 0; i < kept.size(); ++i)
        keptIdentities.push_back(nextIdentity++);
}

std::vector<StateStore::KeptStamp> MemoryStateStore::keptStamps()
{
    std::vector<KeptStamp> all;
    for (std::size_t i = 0; i < kept.size(); ++i)
        all.push_back({ kept[i].slot, kept[i].time, "memory:" + std::to_string(keptIdentities[i]) });
    return all;
}

Store::Reading MemoryStateStore::keptReading(const KeptStamp& stamp)
{
    // Matched by identity and not by slot, because slots shift when a newer arrangement is kept. A
    // stamp whose arrangement is gone gives a default reading.
    for (std::size_t i = 0; i < kept.size(); ++i)
        if ("memory:" + std::to_string(keptIdentities[i]) == stamp.identity)
            return kept[i].reading;
    return {};
}

void MemoryStateStore::saveKeepingPrevious(const UserState& state)
{
    if (state.layout == stored.layout)
        return;
    // Taken before the save below overwrites `stored`.
    const Store::Reading current { Store::Reading::Status::ok, stored.layout };
    // As the files do: not kept twice in a row, the oldest goes when every slot is taken.
    if (kept.empty() || !(kept.front().reading == current)) {
        kept.insert(kept.begin(), { 0, ++keptClock, current });
        keptIdentities.insert(keptIdentities.begin(), nextIdentity++);
        if (kept.size() > std::size_t(Store::keptCount)) {
            kept.resize(Store::keptCount);
            keptIdentities.resize(Store::keptCount);
        }
        // The insertion moved every older entry one place down, so slots are numbered again from
        // 0, the newest.
        for (std::size_t i = 0; i < kept.size(); ++i)
            kept[i].slot = int(i);
    }
    // `save` takes the lock itself and a std::mutex cannot be locked twice by one thread, so it
    // must not be held here.
    save(static_cast<unsigned>(StatePart::layout), state);
}

int MemoryStateStore::writes(StatePart part) const
{
    // `part` must be a single bit, whose position is the index: `recents` is 4, giving 2.
    return writeCount[std::countr_zero(static_cast<unsigned>(part))];
}

void MemoryStateStore::changeBehind(StateParts parts, const UserState& state)
{
    std::lock_guard guard(lock);
    copyParts(parts, state, stored);
    changed |= parts;
}

StateParts MemoryStateStore::refresh(UserState& state)
{
    std::lock_guard guard(lock);
    const StateParts parts = changed;
    changed = 0;
    copyParts(parts, stored, state);
    return parts;
}

} // namespace veyra
