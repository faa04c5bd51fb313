#pragma once
// "layout.json" in the data folder. Stateless: every call reads or rewrites the file.

#include "core/catalog/node.h"

#include <filesystem>

namespace veyra::Store {

std::filesystem::path fileURL();

// The saved layout; empty when there is none or it cannot be read.
Layout load();

// Writes the layout atomically; failures are silent. An unreadable file is kept aside first.
void save(const Layout& nodes);

} // namespace veyra::Store
