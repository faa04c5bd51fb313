#pragma once
// The session autostart entry that starts Veyra at login ("veyra.desktop" in the autostart folder):
// what a given file means and what to write to change it. Pure; any thread.
//
// A file is ours when its [Desktop Entry] group runs a program named "veyra" (any folder, any case).
// It is switched off by "Hidden=true" or by "X-GNOME-Autostart-enabled=false"; desktops that offer a
// switch for autostart entries write the second key, and where a file has it the switch is kept
// rather than the file removed.

#include <optional>
#include <string>
#include <vector>

namespace veyra::AutostartEntry {

enum class State {
    absent, // no file
    enabled, // ours and not switched off
    switchedOff, // ours, Hidden=true or X-GNOME-Autostart-enabled=false
    foreign, // a file of that name that runs something else, or is not a desktop entry
};

inline constexpr const char* fileName = "veyra.desktop";
inline constexpr const char* gnomeEnabledKey = "X-GNOME-Autostart-enabled";

// The state of a file with this content; absent content reads as `absent`.
State state(const std::optional<std::string>& content);

// The Exec line's value for `program` followed by `arguments`, quoted as desktop entries require;
// absent when an argument cannot be written into a desktop entry (a line break, a NUL).
std::optional<std::string> execValue(const std::string& program, const std::vector<std::string>& arguments);

// The first word of an Exec value with its quoting removed; empty when there is none.
std::string execProgram(const std::string& exec);

// What to write so the entry starts `exec` at login, given the file there now: a fresh entry, or
// (where the desktop's switch key is in our file) the same file switched on with the new command.
std::string enabledContent(const std::optional<std::string>& current, const std::string& exec);

// What to write to stop the start at login: absent means remove the file; a content means the file
// is ours with the desktop's switch key, which is then set to false.
std::optional<std::string> disabledContent(const std::optional<std::string>& current);

} // namespace veyra::AutostartEntry
