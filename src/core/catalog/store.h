#pragma once
// "layout.json" in the data folder, and the copies kept of it. Stateless: every call reads or rewrites
// the files.

#include "core/catalog/node.h"

#include <filesystem>
#include <optional>

namespace veyra::Store {

std::filesystem::path fileURL();

// "layout.json.previous" beside the layout: the layout as it was before the last save that dropped an
// app or a folder (one generation), so a bad start can be undone.
std::filesystem::path previousURL();

// The saved layout; empty when there is none or it cannot be read.
Layout load();

// Writes the layout atomically; failures are silent. An unreadable file is kept aside first.
void save(const Layout& nodes);

// Writes `nodes` to the layout file `file` atomically; whether it took effect. An unreadable file is
// kept as "<file>.unreadable" first; a readable one that holds an app or a folder `nodes` lacks is
// first copied to "<file>.previous".
bool saveTo(const std::filesystem::path& file, const Layout& nodes);

// Writes `nodes` to the layout file `file` and keeps the readable layout it replaces as
// "<file>.previous", whatever it drops (an import, a restore: restoring again swaps them back). The
// copy is staged beside its place before the layout is written and put in place after, so a failure at
// any step loses neither layout. Whether the layout took effect.
bool replaceKeepingPrevious(const std::filesystem::path& file, const Layout& nodes);

// Ends what a replace killed between its writes left: a staged copy that differs from the layout file
// is the layout the replace wrote over, and takes its place as "<file>.previous"; one equal to it (the
// layout was never written) or unreadable goes.
void finishInterruptedReplace(const std::filesystem::path& file);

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
