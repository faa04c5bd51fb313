#include "core/arrange/layout_history.h"

#include "core/catalog/catalog.h"

#include <algorithm>

namespace veyra {

LayoutHistory::LayoutHistory(std::size_t capacity)
    : capacity(std::max<std::size_t>(capacity, 1))
    , entries { Entry {} }
{
}

void LayoutHistory::reset(Layout current)
{
    entries.assign(1, Entry { std::move(current), std::nullopt });
    cursor = 0;
}

bool LayoutHistory::record(Layout after, std::optional<std::string> hiddenPath)
{
    if (after == entries[cursor].layout && !hiddenPath)
        return false;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(cursor) + 1, entries.end());
    entries.push_back(Entry { std::move(after), std::move(hiddenPath) });
    // capacity undo steps need capacity + 1 layouts.
    if (entries.size() > capacity + 1)
        entries.erase(
            entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(entries.size() - capacity - 1));
    cursor = entries.size() - 1;
    return true;
}

std::optional<LayoutHistory::Step> LayoutHistory::undo()
{
    if (!canUndo())
        return std::nullopt;
    const auto& undone = entries[cursor];
    --cursor;
    return Step { entries[cursor].layout, undone.hiddenPath, std::nullopt };
}

std::optional<LayoutHistory::Step> LayoutHistory::redo()
{
    if (!canRedo())
        return std::nullopt;
    ++cursor;
    return Step { entries[cursor].layout, std::nullopt, entries[cursor].hiddenPath };
}

void LayoutHistory::forgetApp(const std::string& path)
{
    rewrite([&](Entry& entry) {
        entry.layout = Catalog::remove(path, entry.layout);
        if (entry.hiddenPath == path)
            entry.hiddenPath.reset();
    });
}

void LayoutHistory::adoptScan(
    const std::unordered_set<std::string>& installed, const std::vector<std::string>& added)
{
    rewrite([&](Entry& entry) {
        // Each step keeps its own arrangement of the apps still installed (hidden ones too, so undoing
        // a hide still brings its app back) and gains the new ones at its end, as reconcile places them.
        std::vector<std::string> found;
        for (auto& path : Catalog::apps(entry.layout))
            if (installed.count(path))
                found.push_back(std::move(path));
        found.insert(found.end(), added.begin(), added.end());
        entry.layout = Catalog::reconcile(entry.layout, found, {});
        if (entry.hiddenPath && !installed.count(*entry.hiddenPath))
            entry.hiddenPath.reset();
    });
}

void LayoutHistory::rewrite(const std::function<void(Entry&)>& change)
{
    std::vector<Entry> kept;
    std::size_t newCursor = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry entry = entries[i];
        change(entry);
        // A step that no longer changes anything would make an undo that seems to do nothing.
        if (!kept.empty() && kept.back().layout == entry.layout && !entry.hiddenPath) {
            if (i <= cursor)
                newCursor = kept.size() - 1;
            continue;
        }
        kept.push_back(std::move(entry));
        if (i <= cursor)
            newCursor = kept.size() - 1;
    }
    entries = std::move(kept);
    cursor = newCursor;
}

} // namespace veyra
