// The combat computer's ships-in-range list over the 3D view and the console button that
// opens it.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/text.hpp"

#include <algorithm>

namespace orvane::screen {
namespace {

// Paints the list rows and the button directly into rgb, leaving any recompose to the caller. The
// list works from the current combat labels, placing a marker box and a coloured text for each row
// shown. The button is an image with alpha, blended over the pixels already there, so what lies
// beneath must be drawn first.
constexpr std::size_t kRows = 18;
constexpr std::size_t kColumnRows = 9;
constexpr std::int32_t kBox = 10;
constexpr std::uint8_t kEmptyColour = 17;
// The row text's colour by the label's kind (hostile, police, other, and a fourth kind).
constexpr std::uint8_t kKindColours[4] = {16, 67, 17, 0};

constexpr std::int32_t kButtonX = 237;
constexpr std::int32_t kButtonY = 174;

}  // namespace

void Screen::draw_npc_list() {
    const std::vector<combat_computer::CombatLabel> labels = combat_labels;
    if (labels.empty()) text_bytes_rows(10, 5, font_bytes("No ships in range."), kEmptyColour, 0, kHeight);
    const auto colours = blit_table();
    // Labels after the eighteenth are not shown.
    for (std::size_t k = 0; k < std::min(labels.size(), kRows); ++k) {
        const combat_computer::CombatLabel& label = labels[k];
        const std::int32_t x = k < kColumnRows ? 10 : 230;
        // Rows fill the left column first: k = 10 lands in the right column at y 5 + 15 x 1 = 20.
        const auto y = static_cast<std::int32_t>(5 + 15 * (k % kColumnRows));
        // The highlighted ship gets a plain filled square in place of the box picture.
        if (npc_highlight && label.id == npc_highlighted) {
            for (std::int32_t row = y; row < std::min(y + kBox, kHeight); ++row)
                for (std::int32_t column = x; column < std::min(x + kBox, kWidth); ++column)
                    rgb[static_cast<std::size_t>(row * kWidth + column)] = npc_highlight_colour;
        } else if (box_bitmap) {
            box_bitmap->blit_rgb(rgb, colours, x, y);
        }
        // Any stance above 3 takes the last colour, which keeps the index inside the table.
        const std::uint8_t colour = kKindColours[std::min<std::size_t>(label.stance, std::size(kKindColours) - 1)];
        text_bytes_rows(x + 15, y, font_bytes(orv_core::text::ascii_upper(combat_computer::row_label(label, k))),
                        colour, 0, kHeight);
    }
}

void Screen::draw_npc_button() {
    // The pressed picture needs both the pressed state and a loaded image; otherwise the normal
    // one serves.
    const std::optional<combat_computer::NpcIcon>& image = npc_pressed && npc_icon_pressed ? npc_icon_pressed : npc_icon;
    if (!image) return;
    using Icon = combat_computer::NpcIcon;
    for (std::uint32_t i = 0; i < Icon::height; ++i) {
        const auto y = kButtonY + static_cast<std::int32_t>(i);
        if (y >= kHeight) break;
        for (std::uint32_t j = 0; j < Icon::width; ++j) {
            const auto x = kButtonX + static_cast<std::int32_t>(j);
            if (x >= kWidth) break;
            // Four bytes a pixel, row by row: red, green, blue, then alpha.
            const std::size_t at = 4 * (i * Icon::width + j);
            const std::uint32_t a = image->pixels[at + 3];
            if (a == 0) continue;
            std::uint32_t& pixel = rgb[static_cast<std::size_t>(y * kWidth + x)];
            const auto blend = [&](std::uint32_t source, int shift) {
                const std::uint32_t under = pixel >> shift & 0xFF;
                // Weighted mean in whole numbers: source 200 over 100 at alpha 128 gives (25600 +
                // 12700) / 255 = 150. The shift applies after the division.
                return (source * a + under * (255 - a)) / 255 << shift;
            };
            // All three channels read the old pixel before the joined result replaces it.
            pixel = blend(image->pixels[at], 16) | blend(image->pixels[at + 1], 8) | blend(image->pixels[at + 2], 0);
        }
    }
}

}  // namespace orvane::screen
