#pragma once
// Which applications edit mode offers to move to the Trash: store-installed bundles (they carry a
// receipt) outside the system folder. Desktop entries never: their packages own them. Any thread.

#include <functional>
#include <string>

namespace veyra::Deletability {

inline constexpr const char* receiptPath = "Contents/_MASReceipt/receipt";
inline constexpr const char* systemPrefix = "/System/";
inline constexpr const char* desktopEntrySuffix = ".desktop";

// Whether a file exists at this path.
using FileExists = std::function<bool(const std::string& path)>;

// Asks the file system (a file, directory or link's target that exists).
bool fileExists(const std::string& path);

// Whether the application at `path` gets the delete badge.
bool isDeletable(const std::string& path, const FileExists& exists = fileExists);

} // namespace veyra::Deletability
