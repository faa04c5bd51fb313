#pragma once

#include <string>
#include <string_view>

namespace veyra {

// Removes Unicode white space and line breaks (the White_Space property) from both ends of UTF-8 text.
// Bytes that are not valid UTF-8 are kept as they are.
std::string trimWhitespace(std::string_view text);

} // namespace veyra
