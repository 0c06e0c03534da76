/*
 * Pads text to a multiple of four, then folds each group of four into one word.
 */
#include "support/text/journal_builder.hpp"

namespace orv_test::text {

Bytes pack_article(const Bytes& plain) {
    Bytes chars = plain;
    chars.push_back(0);
    while (chars.size() % 4 != 0) chars.push_back(0);
    Bytes out;
    for (std::size_t g = 0; g < chars.size(); g += 4) {
        std::uint32_t w = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const std::uint32_t c = chars[g + k];
            w |= (c & 0x7F) << (21 - 7 * k);
            // A character 0x81 at k = 1 sets bits 14 and 30.
            w |= (c >> 7) << (31 - k);
        }
        for (int k = 3; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    }
    return out;
}

}  // namespace orv_test::text
