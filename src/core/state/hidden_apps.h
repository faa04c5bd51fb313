#pragma once
// Applications the user chose not to show: "hidden.json" in the data folder, most recently hidden
// first. Stateless like the recents; main thread.

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace veyra::HiddenApps {

std::filesystem::path fileURL();
std::vector<std::string> load();
void hide(const std::string& path);
void unhide(const std::string& path);
void unhideAll();
// Forgets hidden paths that are no longer installed; the file is only written when something changes.
void prune(const std::unordered_set<std::string>& installed);

} // namespace veyra::HiddenApps
