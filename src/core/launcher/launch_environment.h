#pragma once
// The environment an opened application starts with: the program's own, less the variables that tune
// Qt for this process (QT_QPA_PLATFORM, QT_SCALE_FACTOR…), which would otherwise leak into every app
// the user opens. Pure; any thread.

#include <string>
#include <vector>

namespace veyra::LaunchEnvironment {

// Whether "NAME=value" (or a bare "NAME") is one of the variables kept from children.
bool isStripped(const std::string& entry);

// `environment` ("NAME=value" entries) without the stripped ones, order kept.
std::vector<std::string> cleaned(const std::vector<std::string>& environment);

// The names of the stripped variables in `environment`, order kept.
std::vector<std::string> strippedNames(const std::vector<std::string>& environment);

} // namespace veyra::LaunchEnvironment
