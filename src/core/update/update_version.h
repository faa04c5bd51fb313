#pragma once
// Version texts of the updater: how a manifest's or a bundle's version is cleaned, and the order in which
// two versions stand. Pure functions, any thread.

#include <string>
#include <string_view>

namespace veyra::UpdateVersion {

// The text with white space and line breaks trimmed from both ends and then one leading "v" or "V"
// dropped ("  v1.2.0\n" gives "1.2.0"). An empty text stays empty.
std::string normalized(std::string_view text);

// Orders two version texts the way a file browser orders names with numbers: runs of ASCII digits
// compare by their numeric value (so "1.10" is after "1.9", "1.02" equals "1.2"), everything else by
// its bytes; when one text is a prefix of the other, the shorter comes first ("1.2" before "1.2.0").
// Negative, zero or positive like strcmp.
int compare(std::string_view a, std::string_view b);

// Whether `latest` orders after `current`; both are taken as given (normalize them first).
bool isNewer(std::string_view latest, std::string_view current);

} // namespace veyra::UpdateVersion
