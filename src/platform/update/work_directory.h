#pragma once
// The private folder one update is downloaded and unpacked in: "veyra-update-<UUID>" in the system's
// temporary folder, made fresh with mode 0700. Making it fails when anything already has the name, so
// nobody can have prepared it beforehand. Any thread.

#include <optional>
#include <string>

namespace veyra::WorkDirectory {

struct Made {
    std::string path; // empty on failure
    std::string error; // the reason, on failure
};

// A new folder in `parent` (the system's temporary folder when empty).
Made create(const std::string& parent = {});

// Removes the folder and everything in it; failures are ignored.
void remove(const std::string& path);

} // namespace veyra::WorkDirectory
