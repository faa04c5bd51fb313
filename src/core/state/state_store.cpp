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

void MemoryStateStore::save(StateParts parts, const UserState& state)
{
    copyParts(parts, state, stored);
    for (unsigned bit = 0; bit < statePartCount; ++bit)
        if (parts & (1u << bit))
            ++writeCount[bit];
    // Our own write replaces whatever another program left there.
    changed &= ~parts;
}

void MemoryStateStore::saveKeepingPrevious(const UserState& state)
{
    previous = { Store::Reading::Status::ok, stored.layout };
    save(static_cast<unsigned>(StatePart::layout), state);
}

int MemoryStateStore::writes(StatePart part) const
{
    return writeCount[std::countr_zero(static_cast<unsigned>(part))];
}

void MemoryStateStore::changeBehind(StateParts parts, const UserState& state)
{
    copyParts(parts, state, stored);
    changed |= parts;
}

StateParts MemoryStateStore::refresh(UserState& state)
{
    const StateParts parts = changed;
    changed = 0;
    copyParts(parts, stored, state);
    return parts;
}

} // namespace veyra
