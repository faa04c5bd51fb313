#pragma once

namespace veyra {

// Registers the UI's compiled-in resources (icons, images). The UI is a static library, so its
// resources must be registered once by the program that links it.
void initUiResources();

} // namespace veyra
