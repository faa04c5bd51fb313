#pragma once
// Applications the user chose not to show: "hidden.json" in the data folder, most recently hidden
// first. Stateless like the recents; main thread.

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace veyra::HiddenApps {

// The most hidden apps the file keeps: a longer file is read up to it, and hiding one more lets the
// oldest go.
inline constexpr std::size_t hiddenCap = 100'000;

std::filesystem::path fileURL();
std::vector<std::string> load();
void hide(const std::string& path);
void unhide(const std::string& path);
void unhideAll();
// Forgets hidden paths that are no longer installed; the file is only written when something changes.
void prune(const std::unordered_set<std::string>& installed);

} // namespace veyra::HiddenApps
