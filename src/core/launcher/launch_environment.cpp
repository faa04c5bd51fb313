#include "core/launcher/launch_environment.h"

namespace veyra {

bool LaunchEnvironment::isStripped(const std::string& entry)
{
    if (entry.rfind("QT_", 0) != 0)
        return false;
    const std::string name = entry.substr(0, entry.find('='));
    for (const char* kept : sessionVariables)
        if (name == kept)
            return false;
    return true;
}

std::vector<std::string> LaunchEnvironment::cleaned(const std::vector<std::string>& environment)
{
    std::vector<std::string> out;
    for (const auto& e : environment)
        if (!isStripped(e))
            out.push_back(e);
    return out;
}

std::vector<std::string> LaunchEnvironment::strippedNames(const std::vector<std::string>& environment)
{
    std::vector<std::string> out;
    for (const auto& e : environment)
        if (isStripped(e))
            out.push_back(e.substr(0, e.find('=')));
    return out;
}

} // namespace veyra
