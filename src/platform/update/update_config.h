#pragma once
// The updater of this build: the product website and the trusted update keys are build settings
// (CMake: VEYRA_UPDATE_WEBSITE, VEYRA_UPDATE_PUBLIC_KEYS), and what the running copy is decides whether
// it installs updates itself. Any thread; no state.

#include "platform/update/app_updater.h"

#include <string>
#include <vector>

namespace veyra::UpdateConfig {

std::string website();
std::vector<std::string> publicKeys();
// The project's version, for copies that are not a bundle.
std::string buildVersion();

// Whether a bundle runs from "/Applications" or "~/Applications" (at any depth), by its path as given
// or resolved: a linked home, a linked "Applications" folder and a bundle linked into one count too.
bool runsFromApplicationsFolder(const std::string& bundle, const std::string& home);

// The settings for a copy running as `executablePath`, in a home folder `home`:
// - manifest addresses from the website (none when it is empty: no updater);
// - the running version from the bundle's Info.plist (CFBundleShortVersionString), else the build's;
// - an installer only for a bundle in an applications folder, in a build with keys; the installed
//   bundle is the running one's own path.
AppUpdater::Settings settingsFor(const std::string& executablePath, const std::string& home,
    const std::string& site, const std::vector<std::string>& keys);

} // namespace veyra::UpdateConfig
