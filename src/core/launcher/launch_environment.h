#pragma once
// The environment an opened application starts with: the one Veyra was started with, so the user's
// own settings (QT_SCALE_FACTOR, QT_FONT_DPI, QT_STYLE_OVERRIDE, the input method…) reach every app,
// minus only what Veyra set or changed for its own process since (QT_QPA_PLATFORM=offscreen for a
// snapshot, say). Pure but for the remembered start, which main() takes first thing; any thread after.

#include <string>
#include <utility>
#include <vector>

namespace veyra::LaunchEnvironment {

// Takes the environment as the process got it ("NAME=value" entries of `environ`). Call once, at the
// top of main(), before anything sets a variable.
void rememberStart(const char* const* environment);
// The remembered start; absent before rememberStart().
const std::vector<std::string>* start();

// What to do to `current` to give a child the environment of `start`: the variables to remove (set
// since) and those to set (changed or removed since), each in the order met.
struct Changes {
    std::vector<std::string> unset;
    std::vector<std::pair<std::string, std::string>> set;
    bool operator==(const Changes&) const = default;
};
Changes sinceStart(const std::vector<std::string>& current, const std::vector<std::string>& start);

// `current` with those changes undone: the child's environment. Order kept; restored variables last.
std::vector<std::string> forChildren(
    const std::vector<std::string>& current, const std::vector<std::string>& start);

} // namespace veyra::LaunchEnvironment
