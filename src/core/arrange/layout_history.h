#pragma once
// Undo and redo for the user's arranging: a bounded list of whole layouts, one per arranging step,
// with a cursor on the layout shown. Pure values; the owner applies what undo and redo hand back (and
// saves it). Main thread, like the grid that owns it.

#include "core/catalog/node.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace veyra {

class LayoutHistory {
public:
    static constexpr std::size_t defaultCapacity = 50;

    // What to show after an undo or redo. A step that hid an application carries its path: undoing it
    // shows the application again (`unhide`), redoing it hides it again (`hide`).
    struct Step {
        Layout layout;
        std::optional<std::string> unhide;
        std::optional<std::string> hide;
    };

    // Keeps at most `capacity` undo steps (at least one); the oldest fall off.
    explicit LayoutHistory(std::size_t capacity = defaultCapacity);

    // Starts over from the layout shown now: nothing to undo or redo.
    void reset(Layout current);

    // Records the layout an arranging action produced. A layout equal to the current one records
    // nothing and returns false. A new step after an undo drops the steps that could have been redone.
    bool record(Layout after, std::optional<std::string> hiddenPath = std::nullopt);

    // Absent when there is nothing to undo (or redo).
    std::optional<Step> undo();
    std::optional<Step> redo();

    bool canUndo() const { return cursor > 0; }
    bool canRedo() const { return cursor + 1 < entries.size(); }
    const Layout& current() const { return entries[cursor].layout; }

    // An application left the machine (moved to the Trash): takes it out of every recorded layout, so
    // no undo brings it back; steps that become equal to their neighbour merge.
    void forgetApp(const std::string& path);

    // A rescan changed what is installed: every recorded layout loses the apps not in `installed` and
    // gains `added` (the apps the scan brought, in the order it placed them) at its end, so undo and
    // redo go on across the scan without bringing back removed apps or dropping new ones. Steps that
    // become equal to their neighbour merge.
    void adoptScan(const std::unordered_set<std::string>& installed, const std::vector<std::string>& added);

private:
    struct Entry {
        Layout layout;
        std::optional<std::string> hiddenPath; // the application this step hid
    };
    std::size_t capacity;
    void rewrite(const std::function<void(Entry&)>& change);

    std::vector<Entry> entries;
    std::size_t cursor = 0;
};

} // namespace veyra
