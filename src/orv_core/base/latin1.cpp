/*
 * Converts between Latin-1 bytes and UTF-8 by moving bits, since Latin-1 values equal the first
 * 256 code points.
 */
#include "orv_core/base/latin1.hpp"

#include "orv_core/base/text.hpp"

namespace orv_core::text {

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // The top two bits go into the lead byte and the low six into the next: 0xE9 becomes
            // 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string utf8_to_latin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = character_length(text, i);
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool valid = is_valid_utf8(text.substr(i, n));
        if (n == 1 && lead < 0x80) {
            // Lead byte 0xC3 reaches up to U+00FF; 0xC4 starts at U+0100, which has no single
            // byte.
            out += text[i];
        } else if (n == 2 && valid && lead <= 0xC3) {
            out += static_cast<char>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
        } else {
            out += '?';
        }
        // Steps over the whole character, so a longer one yields a single '?'.
        i += n;
    }
    return out;
}

}  // namespace orv_core::text
