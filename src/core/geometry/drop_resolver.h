#pragma once
// Where a dragged icon would land: between the other items (reorder) or onto one of them (merge into a
// folder). Pure; any thread.

#include "core/geometry/rect.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace veyra {

// One laid-out item the drag may land on: its key, its whole cell and its icon.
struct DropSlot {
    std::string id;
    Rect cell;
    Rect icon;

    friend bool operator==(const DropSlot&, const DropSlot&) = default;
};

// Either `reorder(insertAt)`, a position in the item list without the dragged item, or
// `merge(targetID)`, the key of the item dropped onto. The payload of the other case is empty.
class DropIntent {
public:
    enum class Kind { reorder, merge };

    static DropIntent reorder(long insertAt) { return DropIntent(Kind::reorder, insertAt, {}); }
    static DropIntent merge(std::string targetID) { return DropIntent(Kind::merge, 0, std::move(targetID)); }

    Kind kind() const { return m_kind; }
    bool isMerge() const { return m_kind == Kind::merge; }
    // Meaningful for a reorder only; 0 for a merge.
    long insertAt() const { return m_insertAt; }
    // Meaningful for a merge only; empty for a reorder.
    const std::string& targetID() const { return m_targetID; }

    friend bool operator==(const DropIntent&, const DropIntent&) = default;

private:
    DropIntent(Kind kind, long insertAt, std::string targetID)
        : m_kind(kind)
        , m_insertAt(insertAt)
        , m_targetID(std::move(targetID))
    {
    }

    Kind m_kind;
    long m_insertAt;
    std::string m_targetID;
};

namespace DropResolver {

// `slots` are the items in layout order, the dragged one included at its current position. Hovering
// over the dragged item's own cell keeps it where it is; a point inside another item's icon merges
// when that item's key is in `mergeable`; anywhere else inserts before or after the item whose cell
// centre is nearest. Only icons count for merging, so the margin around an icon always reorders.
DropIntent resolve(const std::vector<DropSlot>& slots, Point point, const std::string& draggingID,
    const std::unordered_set<std::string>& mergeable);

} // namespace DropResolver

} // namespace veyra
