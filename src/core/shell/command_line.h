#pragma once
// The desktop mode's command line. Options may come in any order; an unknown option, a plain argument
// or an option without its value is an error shown with the usage (Qt's own single-dash options pass,
// with their values). Pure; any thread.

#include "core/state/appearance_mode.h"

#include <optional>
#include <string>
#include <vector>

namespace veyra {

struct CommandLine {
    // The argument the autostart entry adds, so a start at login can be told from one by hand.
    static constexpr const char* loginMarker = "--login";
    static constexpr int defaultSnapshotWidth = 1440;
    static constexpr int defaultSnapshotHeight = 900;
    static constexpr int maxSnapshotEdge = 8192;

    bool toggle = false; // "--toggle": toggle the running launcher (or start one) and exit
    bool preview = false; // "--preview": an ordinary 1280 × 800 window
    bool quiet = false; // "--quiet": start without showing the launcher
    bool login = false; // loginMarker: started by the session's autostart; counts as quiet
    std::optional<std::string> snapshot; // "--snapshot FILE.png"
    int snapshotWidth = defaultSnapshotWidth; // "--size WxH"
    int snapshotHeight = defaultSnapshotHeight;
    std::optional<AppearanceMode> appearance; // "--appearance system|dark|light" (snapshots)
    std::optional<std::string> search; // "--search TEXT" (snapshots): a search under way
    bool help = false; // "--help" or "-h": print the usage and exit
    bool version = false; // "--version" or "-v": print the version and exit
    std::optional<std::string> exportLayout; // "--export-layout FILE": write the layout there and exit
    std::optional<std::string> importLayout; // "--import-layout FILE": make it the layout and exit
    // Whether the launcher stays hidden at start: "--quiet" or a start at login.
    bool isQuiet() const { return quiet || login; }
    // Why the arguments cannot be followed; empty when they can. `usageError` when the usage should
    // follow it (every error of the arguments themselves).
    std::string error;
    bool usageError = false;

    // The text of --help, ended by a line feed.
    static const char* usage();

    static CommandLine parse(const std::vector<std::string>& arguments);
    static CommandLine parse(int argc, const char* const* argv);
};

// "1440x900" as (1440, 900); absent unless both sides are whole numbers from 1 to maxSnapshotEdge.
std::optional<std::pair<int, int>> parseSize(const std::string& text);

} // namespace veyra
