#pragma once
// Whether Veyra starts at login, kept as the session's autostart entry (see autostart_entry.h). No
// state of its own: every call reads the files. Main thread.
//
// The entry lives under our desktop-file ID. A "veyra.desktop" of an earlier version beside it is
// moved there once it is proven ours (the desktop's switch kept); one that is not ours is never
// touched, nor is a file of our name that runs something else.

#include "core/shell/autostart_entry.h"

#include <filesystem>
#include <string>

namespace veyra {

class LoginItem {
public:
    // Why a change was not made.
    enum class Failure {
        none,
        noPlace, // there is no autostart folder to write to
        noProgram, // the program to start is not there, or not an executable
        taken, // the file of our name belongs to another program
        refused, // the folder or the file refused the change
    };
    struct Outcome {
        Failure failure = Failure::none;
        std::filesystem::path subject; // the file taken or refused, or the program missing
        explicit operator bool() const { return failure == Failure::none; }
    };

    // `file` is the autostart entry (the older name is looked for beside it); `program` the executable
    // the entry starts, with the login marker (as `installedProgram` answers it).
    LoginItem(std::filesystem::path file, std::string program);

    // "$XDG_CONFIG_HOME/autostart/local.qol.vorela.desktop", else "~/.config/autostart/..."; empty when
    // there is neither a config folder nor a home.
    static std::filesystem::path defaultFile();
    // The running executable, as the kernel names it; empty when it cannot be told.
    static std::string runningProgram();
    // The installed program behind `running`: the kernel adds " (deleted)" once a package upgrade or an
    // update replaced the file, while the same path holds the new program.
    static std::string installedProgram(const std::string& running);

    // The state of our entry: under our name, else in an older file of ours; absent or foreign as the
    // file of our name is when neither is ours.
    AutostartEntry::State state() const;
    // Our entry is there and not switched off.
    bool isEnabled() const;
    // Writes the entry (atomically) or removes or switches it off, moving an older file of ours to our
    // name first. On failure the files are as they were. Asked to disable, a foreign file is left alone
    // and nothing of ours is on, which counts as done.
    Outcome setEnabled(bool flag);
    // Moves an older file of ours to our name, with its switch; the older one is removed once the new
    // one is written, or when a file of ours already has our name. False when a file of ours is still
    // waiting under the older name (ours is taken, or a write failed).
    bool moveOlderFile();

    // The alert's text for a failed change: what stood in the way, when that is known, then where the
    // entry can be added by hand.
    static std::string failureText(const Outcome& outcome);

    const std::filesystem::path& file() const { return path; }
    const std::filesystem::path& olderFile() const { return older; }

private:
    std::filesystem::path path;
    std::filesystem::path older;
    std::string program;
};

} // namespace veyra
