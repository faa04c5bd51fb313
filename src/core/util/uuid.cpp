/*
 * Makes and checks identifiers: make draws 16 random bytes and format turns them into text.
 */
#include "core/util/uuid.h"

#include <random>

namespace veyra::Uuid {

std::string format(std::array<std::uint8_t, 16> bytes)
{
    // The high four bits of byte 6 become 0100, the top two of byte 8 become 10: 0xFF turns into
    // 0x4F and 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes land at text positions 8, 13, 18 and 23, the ones isUuid
        // tests.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::string make()
{
    // A fresh device per call: folders are made one at a time by hand, and this keeps the function
    // free of shared state.
    std::random_device device;
    // Drawn as unsigned because the standard distribution does not admit 8-bit types.
    std::uniform_int_distribution<unsigned> byte(0, 255);
    std::array<std::uint8_t, 16> bytes {};
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(byte(device));
    return format(bytes);
}

// Lower-case digits fail, as format writes only upper-case ones.
bool isUuid(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace veyra::Uuid
