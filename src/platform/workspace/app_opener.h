#pragma once
// Opening applications and showing files in the file manager: the one door from the launcher to the
// desktop, so tests put a fake in its place. Main thread.

#include <functional>
#include <memory>
#include <string>

namespace veyra {

class AppOpener {
public:
    virtual ~AppOpener() = default;
    // Starts the application at `path`: a desktop entry through GIO, a bundle's own executable, or
    // whatever the desktop opens the path with. Answers whether something was started. Children get the
    // environment Veyra was started with (LaunchEnvironment).
    virtual bool open(const std::string& path) = 0;
    // Why the last open() that answered false started nothing, in a few words for the user; empty
    // when it does not know.
    virtual std::string lastError() const { return {}; }
    // Shows `path` selected in the file manager, or at least opens the folder that holds it.
    virtual void reveal(const std::string& path) = 0;
    // As reveal(), then calls `done` once the file manager answered or the folder was opened without it:
    // a process that quits after revealing must wait for that, or the fallback never runs.
    virtual void revealThen(const std::string& path, std::function<void()> done)
    {
        reveal(path);
        done();
    }
};

// How the desktop opener reveals files: the file manager's bus name, and what opens a folder when no
// file manager answers there (empty: the desktop's default handler for the folder).
struct RevealRoute {
    std::string fileManagerService = "org.freedesktop.FileManager1";
    std::function<bool(const std::string& folder)> openFolder;
};

// The opener of this desktop.
std::unique_ptr<AppOpener> makeDesktopAppOpener(RevealRoute route = {});

} // namespace veyra
