/*
 * Makes text on a screen readable by a test: code_font_screen builds a font whose glyph pixels
 * spell the character code, and read_text decodes those pixels again. The two must agree on the
 * glyph layout and on the advance of 4.
 */
#include "support/model_viewer/screen_text.hpp"

#include "orvane/indexed/low_palette.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv_test::model_viewer {

orvane::screen::Screen code_font_screen(std::uint32_t blank) {
    std::vector<std::uint8_t> font;
    // Ten bytes a glyph, the last being the advance. The cast drops the high bits of c << 4: 'A'
    // (0x41) gets 0x40, then 0x10.
    for (std::uint32_t c = 32; c < 148; ++c) {
        font.push_back(static_cast<std::uint8_t>(c & 0xF0));
        font.push_back(static_cast<std::uint8_t>(c << 4));
        font.insert(font.end(), 7, 0);
        font.push_back(4);
    }
    const auto palette = orvane::indexed::palette_rgb6(screen::palette_bytes());
    const auto panel = orvane::indexed::IndexedImage::create(320, 43, 0, 0, false, std::vector<std::uint8_t>(320 * 43, 3));
    auto made = orvane::screen::Screen::from_assets(screen::cabin_png(0), font, *panel, *palette);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().text);
    // Filling after creation wipes the cabin picture. `blank` must differ from the ink later read,
    // or empty slots would look like glyphs.
    std::fill(made->rgb.begin(), made->rgb.end(), blank);
    return std::move(*made);
}

std::string read_text(const orvane::screen::Screen& screen, std::int32_t x, std::int32_t y, std::uint8_t colour) {
    const std::uint32_t ink = screen.palette[colour];
    std::string out;
    const auto bit = [&](std::int32_t column, std::int32_t row) {
        return screen.rgb[static_cast<std::size_t>(row * 320 + column)] == ink;
    };
    for (std::int32_t slot = x; slot + 4 <= 320; slot += 4) {
        std::uint32_t code = 0;
        for (std::int32_t k = 0; k < 4; ++k) {
            // For 'A' column 1 of the top row adds 0x40 and column 3 of the next adds 0x01, giving
            // 0x41.
            if (bit(slot + k, y)) code |= 0x80u >> k;
            if (bit(slot + k, y + 1)) code |= 0x08u >> k;
        }
        // An untouched slot reads as 0. A space is 0x20 and has a lit pixel, so it does not end
        // the text.
        if (code < 32) break;
        out.push_back(static_cast<char>(code));
    }
    return out;
}

}  // namespace orv_test::model_viewer
