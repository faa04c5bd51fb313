#pragma once
// Whether Veyra starts at login, kept as the session's autostart entry (see autostart_entry.h). No
// state of its own: every call reads the file. Main thread.

#include "core/shell/autostart_entry.h"

#include <filesystem>
#include <string>

namespace veyra {

class LoginItem {
public:
    // `file` is the autostart entry; `program` the executable the entry starts, with the login marker.
    LoginItem(std::filesystem::path file, std::string program);

    // "$XDG_CONFIG_HOME/autostart/veyra.desktop", else "~/.config/autostart/veyra.desktop"; empty when
    // there is neither a config folder nor a home.
    static std::filesystem::path defaultFile();
    // The running executable, as the kernel names it; empty when it cannot be told.
    static std::string runningProgram();

    AutostartEntry::State state() const;
    // Our entry is there and not switched off.
    bool isEnabled() const;
    // Writes the entry (atomically) or removes or switches it off; false when the folder or the file
    // refused the change, in which case the file is as it was. Leaves a foreign file alone when
    // asked to disable.
    bool setEnabled(bool flag);

    const std::filesystem::path& file() const { return path; }

private:
    std::filesystem::path path;
    std::string program;
};

} // namespace veyra
