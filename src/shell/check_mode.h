#pragma once
// `veyra --check`: one scan, its count and the first names, on standard output. Needs no display,
// registers no setting defaults and writes nothing. Main thread.

#include "core/discovery/app_index.h"

#include <ostream>

namespace veyra::CheckMode {

// At most this many names follow the count line.
inline constexpr std::size_t maxNames = 12;

// Whether "--check" is anywhere in the argument list (the program path included).
bool requested(int argc, const char* const* argv);

// "apps <count>", then the first names in index order, one a line (a line break inside a name shows as
// a space).
void print(const AppIndex& index, std::ostream& out);

// Scans the standard roots (desktop entries as the setting says) and prints the report; returns the
// exit status.
int run(std::ostream& out);

} // namespace veyra::CheckMode
