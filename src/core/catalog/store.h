#pragma once
// "layout.json" in the data folder, and the copies kept of it. Stateless: every call reads or rewrites
// the files.

#include "core/catalog/node.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veyra::Store {

std::filesystem::path fileURL();

// "layout.json.previous" beside the layout: the newest of the arrangements kept before a save that
// dropped an app or a folder, an import or a restore, so a bad start can be undone.
std::filesystem::path previousURL();

// The saved layout; empty when there is none or it cannot be read.
Layout load();

// Writes the layout atomically; failures are silent. An unreadable file is kept aside first.
void save(const Layout& nodes);

// Writes `nodes` to the layout file `file` atomically; whether it took effect. An unreadable file is
// kept as "<file>.unreadable" first; a readable one that holds an app or a folder `nodes` lacks is
// first kept as the newest arrangement (keep).
bool saveTo(const std::filesystem::path& file, const Layout& nodes);

// Writes `nodes` to the layout file `file` and keeps the readable layout it replaces as the newest
// arrangement, whatever it drops (an import, a restore: restoring again swaps them back). A layout
// equal to the current one changes nothing, the kept ones included. The replaced layout is kept
// before the new one is written, so a replace stopped at any step loses neither. Whether the layout
// is `nodes` afterwards.
bool replaceKeepingPrevious(const std::filesystem::path& file, const Layout& nodes);

// Older versions staged the replaced layout as "<file>.previous.next" and could be killed before
// putting it in place. A staged copy that is neither the layout nor one of the kept arrangements joins
// them by its time, behind every newer one (so it never overwrites a newer kept arrangement); one that
// is already there, older than ten kept ones, or unreadable, goes.
void finishInterruptedReplace(const std::filesystem::path& file);

// How many arrangements are kept: "<file>.previous" (the newest), then "<file>.previous.1" … ".9".
inline constexpr int keptCount = 10;
// Where the kept arrangement `slot` (0 the newest) of the layout file `file` is (beside the file a
// link "<file>.previous" ends at).
std::filesystem::path keptPath(const std::filesystem::path& file, int slot);

// One kept arrangement as found: its slot, when it was kept (the file's modification time, in
// nanoseconds since the epoch) and what its file identity is, so a reader may cache its contents.
struct KeptFile {
    int slot = 0;
    std::filesystem::path path;
    std::int64_t time = 0;
    std::string identity; // device, inode, size and time: changes whenever the file does
};
// The kept arrangements there are, newest first (gaps a stopped rotation left are skipped).
std::vector<KeptFile> keptFiles(const std::filesystem::path& file = fileURL());

// Keeps `layout` as the newest arrangement of `file`: the kept ones move one slot older and the oldest
// goes when all slots are taken. Only a file that reads as a layout is ever dropped that way, and only
// from the slots this rotation fills, so nothing Veyra did not keep is deleted. A layout equal to the
// newest kept one is not kept twice. Whether it is kept.
bool keep(const std::filesystem::path& file, const Layout& layout);

// For tests: called before each step that changes a file while keeping or replacing; false stops the
// operation there as a kill would (nothing after it runs, nothing is undone). Empty: no stops.
void setStepHook(std::function<bool()> hook);

// A layout file as read: missing, there but no layout (not JSON, no layout, not a regular file), or
// its nodes.
struct Reading {
    enum class Status { missing, unreadable, ok };
    Status status = Status::missing;
    Layout layout; // only with ok
    bool operator==(const Reading&) const = default;
};
Reading read(const std::filesystem::path& file);

// A layout file from anywhere (an export): absent when it is missing, unreadable or no layout.
std::optional<Layout> readFile(const std::filesystem::path& file);

// Writes the layout to `file` (an export) atomically, nothing kept; whether it took effect.
bool writeFile(const std::filesystem::path& file, const Layout& nodes);

// `veyra --export-layout FILE`: the saved layout (an empty one when there is none) written to `file`.
// False when the layout cannot be read (its file is unreadable) or `file` cannot be written.
bool exportTo(const std::filesystem::path& file);

// `veyra --import-layout FILE`: a layout file made the saved layout, the current one kept as
// previousURL(). Absent (nothing changed) when `file` holds no layout or it cannot be saved.
std::optional<Layout> importFrom(const std::filesystem::path& file);

// Where the copy of an unreadable layout file is kept ("layout.json.unreadable" beside the file a
// link ends at), or is kept at the next save; empty when the file is missing or reads as a layout.
std::filesystem::path unreadableCopy(const std::filesystem::path& file = fileURL());

} // namespace veyra::Store
