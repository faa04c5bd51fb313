#pragma once
// The session autostart entry that starts Veyra at login, named after Veyra's desktop-file ID
// ("local.qol.vorela.desktop" in the autostart folder): what a given file means and what to write to
// change it. Pure; any thread.
//
// A file of that name is ours when its [Desktop Entry] group carries our marker key or runs a program
// named "veyra" (any folder, any case): the name is our desktop ID, and a desktop's autostart settings
// copy our menu entry there under it. Earlier versions wrote "veyra.desktop", a name anyone may use:
// such a file is ours only with the marker, or when it starts this very Veyra's program with the login
// marker. A file is switched off by "Hidden=true" or by "X-GNOME-Autostart-enabled=false"; desktops
// that offer a switch for autostart entries write the second key, and where a file has it the switch
// is kept rather than the file removed.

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

inline constexpr const char* fileName = "local.qol.vorela.desktop";
inline constexpr const char* olderFileName = "veyra.desktop";
inline constexpr const char* gnomeEnabledKey = "X-GNOME-Autostart-enabled";
// Written into every entry Veyra makes, so a later version knows the file for its own.
inline constexpr const char* markerKey = "X-Veyra-Autostart";

// The state of a file of our name with this content; absent content reads as `absent`.
State state(const std::optional<std::string>& content);

// The state of a "veyra.desktop" of earlier versions: ours when it carries the marker, or when its
// Exec starts `program` (also as the kernel names a replaced executable, with " (deleted)") with the
// login marker among its arguments; anything else of that name is foreign.
State olderState(
    const std::optional<std::string>& content, const std::string& program, const std::string& loginMarker);

// An older file of ours as it is kept under our name: the same lines (the desktop's switch included)
// with the marker added.
std::string movedContent(const std::string& older);

// The Exec line's value for `program` followed by `arguments`, quoted as desktop entries require;
// absent when an argument cannot be written into a desktop entry (a line break, a NUL).
std::optional<std::string> execValue(const std::string& program, const std::vector<std::string>& arguments);

// The words of an Exec value with their quoting removed; empty when there is none.
std::vector<std::string> execWords(const std::string& exec);
// The first of them; empty when there is none.
std::string execProgram(const std::string& exec);

// What to write so the entry starts `exec` at login, given the file there now: a fresh entry, or
// (where the desktop's switch key is in our file) the same file switched on with the new command.
std::string enabledContent(const std::optional<std::string>& current, const std::string& exec);

// What to write to stop the start at login: absent means remove the file; a content means the file
// is ours with the desktop's switch key, which is then set to false.
std::optional<std::string> disabledContent(const std::optional<std::string>& current);

} // namespace veyra::AutostartEntry
