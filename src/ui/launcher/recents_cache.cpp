/*
 * Loads recents, pins and launch counts into one shared Lists and hands the grid callbacks that
 * answer from it.
 */
#include "ui/launcher/recents_cache.h"

#include "core/state/recents.h"

namespace veyra {

RecentsCache::RecentsCache()
    : lists(std::make_shared<Lists>())
{
}

namespace {
void readInto(RecentsCache::Lists& lists)
{
    lists.recents = Recents::load();
    lists.pinned = Recents::loadPinned();
    lists.counts = Recents::launchCounts();
}
} // namespace

void RecentsCache::reload()
{
    // Refills the existing Lists instead of replacing it, so sources already handed out see the
    // new values.
    readInto(*lists);
}

TileList::RecentsSource RecentsCache::source() const
{
    auto l = lists;
    return {
        [l] { return l->recents; },
        [l] { return l->pinned; },
        [l] { return l->counts; },
        [l](const std::unordered_set<std::string>& known, long limit) {
            return Recents::display(l->recents, l->pinned, known, limit);
        },
        [l] { readInto(*l); },
    };
}

} // namespace veyra
