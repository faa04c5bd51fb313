#pragma once
// The environment an opened application starts with: the program's own, less the variables that tune
// Qt for this process (QT_QPA_PLATFORM, QT_SCALE_FACTOR…), which would otherwise leak into every app
// the user opens. The few Qt variables a desktop session sets for every application stay: the input
// method (without it, Chinese input would fail in the apps Veyra opens), the platform theme and the
// accessibility switch. Pure; any thread.

#include <string>
#include <vector>

namespace veyra::LaunchEnvironment {

// Qt variables that belong to the session rather than to this process.
inline constexpr const char* sessionVariables[]
    = { "QT_IM_MODULE", "QT_QPA_PLATFORMTHEME", "QT_ACCESSIBILITY" };

// Whether "NAME=value" (or a bare "NAME") is one of the variables kept from children.
bool isStripped(const std::string& entry);

// `environment` ("NAME=value" entries) without the stripped ones, order kept.
std::vector<std::string> cleaned(const std::vector<std::string>& environment);

// The names of the stripped variables in `environment`, order kept.
std::vector<std::string> strippedNames(const std::vector<std::string>& environment);

} // namespace veyra::LaunchEnvironment
