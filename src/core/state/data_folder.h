#pragma once
// Where the user's files live. Worked out on every call from the environment, so tests and a changed
// environment are seen at once. Nothing is created here, except the private fallback folder in the
// temporary directory when there is no home.

#include <filesystem>

#include <sys/types.h>

namespace veyra {

// $XDG_DATA_HOME/Vorela, else ~/.local/share/Vorela, else the temporary directory + "Vorela" when that
// is this user's and private (0700), else the temporary directory + "Vorela-<uid>".
std::filesystem::path dataFolder();

// $XDG_CONFIG_HOME/Vorela, else ~/.config/Vorela, else the same fallback as dataFolder().
std::filesystem::path configFolder();

// $XDG_CACHE_HOME/Vorela, else ~/.cache/Vorela, else the same fallback as dataFolder().
std::filesystem::path cacheFolder();

// Removes what interrupted writes of the user's files left in the data and config folders (their
// ".<name>.XXXXXX" temporaries). Call at start, once this process is the only Veyra.
void removeStaleTemporaries();

// Whether `folder` is a real folder (no link) owned by `user` that nobody else may enter (mode 0700);
// made so (mkdir 0700) when it is missing. What is found there is never changed: a folder someone else
// made, or made open, stays as it is and the answer is false.
bool isPrivateFolderOf(const std::filesystem::path& folder, uid_t user);

// The user's home folder ($HOME, else the password database); empty when there is none.
std::filesystem::path homeFolder();

} // namespace veyra
