#pragma once
// Where the user's files live. Worked out on every call from the environment, so tests and a changed
// environment are seen at once; nothing is created here.

#include <filesystem>

namespace veyra {

// $XDG_DATA_HOME/Vorela, else ~/.local/share/Vorela, else the temporary directory + "Vorela".
std::filesystem::path dataFolder();

// $XDG_CONFIG_HOME/Vorela, else ~/.config/Vorela, else the temporary directory + "Vorela".
std::filesystem::path configFolder();

// $XDG_CACHE_HOME/Vorela, else ~/.cache/Vorela, else the temporary directory + "Vorela".
std::filesystem::path cacheFolder();

// The user's home folder ($HOME, else the password database); empty when there is none.
std::filesystem::path homeFolder();

} // namespace veyra
