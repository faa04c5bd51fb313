/*
 * Compares environments as lists of "NAME=value" entries matched by name. rememberStart keeps one
 * copy for start() to hand out; sinceStart gives the edits that lead back to a start list, and
 * forChildren the list those edits would produce. Both work only on their arguments, so the caller
 * passes the remembered start in.
 */
#include "core/launcher/launch_environment.h"

#include <mutex>
#include <optional>
#include <unordered_map>

namespace veyra::LaunchEnvironment {
namespace {

std::once_flag taken;
std::optional<std::vector<std::string>> remembered;

std::string nameOf(const std::string& entry)
{
    // Without a '=', find gives npos and the whole entry is the name. Only the first '=' splits:
    // "A=b=c" is name "A", value "b=c".
    return entry.substr(0, entry.find('='));
}

std::string valueOf(const std::string& entry)
{
    const auto eq = entry.find('=');
    return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
}

} // namespace

void rememberStart(const char* const* environment)
{
    // A second call leaves the first copy in place. A null `environment` is remembered as an empty
    // list, not as absent.
    std::call_once(taken, [environment] {
        std::vector<std::string> entries;
        for (const char* const* e = environment; e && *e; ++e)
            entries.emplace_back(*e);
        remembered = std::move(entries);
    });
}

const std::vector<std::string>* start()
{
    return remembered ? &*remembered : nullptr;
}

// With start A=1, B=2 and current A=9, C=3, C is to be unset, A set back to 1, and B set to 2 by
// the second loop.
Changes sinceStart(const std::vector<std::string>& current, const std::vector<std::string>& start)
{
    std::unordered_map<std::string, std::string> before, now;
    for (const auto& entry : start)
        before.emplace(nameOf(entry), entry);
    for (const auto& entry : current)
        now.emplace(nameOf(entry), entry);
    Changes changes;
    for (const auto& entry : current) {
        const auto it = before.find(nameOf(entry));
        if (it == before.end())
            changes.unset.push_back(nameOf(entry));
        else if (it->second != entry)
            changes.set.emplace_back(nameOf(entry), valueOf(it->second));
    }
    for (const auto& entry : start)
        if (!now.count(nameOf(entry)))
            changes.set.emplace_back(nameOf(entry), valueOf(entry));
    return changes;
}

std::vector<std::string> forChildren(
    const std::vector<std::string>& current, const std::vector<std::string>& start)
{
    std::unordered_map<std::string, std::string> before;
    for (const auto& entry : start)
        before.emplace(nameOf(entry), entry);
    std::vector<std::string> out;
    std::unordered_map<std::string, bool> placed;
    for (const auto& entry : current) {
        const auto it = before.find(nameOf(entry));
        if (it == before.end())
            continue;
        // Takes the start's entry at the current one's position, which undoes a changed value
        // without moving the variable.
        out.push_back(it->second);
        placed[it->first] = true;
    }
    for (const auto& entry : start)
        if (!placed.count(nameOf(entry)))
            out.push_back(entry);
    return out;
}

} // namespace veyra::LaunchEnvironment
