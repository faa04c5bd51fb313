#pragma once
// Fresh identifiers for folders the user makes: random (version 4) UUIDs in the canonical upper-case
// text form, 8-4-4-4-12 hexadecimal digits joined by hyphens. Any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace veyra::Uuid {

// A new random identifier, e.g. "3F2504E0-4F89-41D3-9A0C-0305E82C3301".
std::string make();

// The text form of 16 bytes after setting the version (4) and variant (10xx) bits.
std::string format(std::array<std::uint8_t, 16> bytes);

// Whether `text` is exactly the form `make` writes: 8-4-4-4-12 upper-case hexadecimal digits.
bool isUuid(std::string_view text);

} // namespace veyra::Uuid
