#include "platform/workspace/app_remover.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace veyra::AppRemover {

namespace {

std::string realPathOf(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string toolName(const std::string& program)
{
    return program.substr(program.rfind('/') + 1);
}

RemovalOutcome failed(std::string reason)
{
    return { false, std::move(reason) };
}

RemovalOutcome trashAll(const std::vector<std::string>& paths, const Trash::Function& trash)
{
    if (paths.empty() || !trash)
        return failed("nothing to move to the Trash");
    // All checks first, so a refusal moves nothing. The rule was asked of real locations; a link
    // that appeared there since would make the Trash take the link and leave the app behind, or
    // point somewhere the rule never saw.
    for (const auto& path : paths) {
        const std::string real = realPathOf(path);
        if (real.empty())
            return failed(path + ": " + std::strerror(errno));
        if (real != path)
            return failed(path + " has changed since it was looked at");
        if (::access(folderOf(path).c_str(), W_OK) != 0)
            return failed(folderOf(path) + ": " + std::strerror(errno));
    }
    // Who each file is, so one already in the Trash can be found there again.
    std::vector<std::optional<Trash::Identity>> identities;
    for (const auto& path : paths)
        identities.push_back(Trash::identityOf(path));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string error;
        if (trash(paths[i], error))
            continue;
        // Half an app in the Trash (an AppImage without its entry, or the other way) is worse than
        // none: what went before comes back.
        for (std::size_t j = i; j-- > 0;) {
            std::string stuck;
            if (!identities[j] || !Trash::putBack(paths[j], *identities[j], stuck))
                error += " (" + paths[j] + " is already in the Trash)";
        }
        return failed(error);
    }
    return { true, {} };
}

RemovalOutcome runTool(const Removal& removal, const CommandRunner& run)
{
    if (!run || removal.program.empty())
        return failed("no program to run");
    const CommandResult result = run(removal.program, removal.arguments);
    if (!result.started)
        return failed(
            result.output.empty() ? toolName(removal.program) + " could not be started" : result.output);
    if (result.exitCode == 0)
        return { true, {} };
    if (!result.output.empty())
        return failed(result.output);
    return failed(result.exitCode < 0
            ? toolName(removal.program) + " stopped unexpectedly"
            : toolName(removal.program) + " ended with status " + std::to_string(result.exitCode));
}

} // namespace

RemovalOutcome remove(const Removal& removal, const CommandRunner& run, const Trash::Function& trash)
{
    return removal.method == RemovalMethod::trash ? trashAll(removal.trashPaths, trash)
                                                  : runTool(removal, run);
}

} // namespace veyra::AppRemover
