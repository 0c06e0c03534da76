// The hyperspace scene's streaks over the last flight view, and the countdowns drawn in
// the red glow ink ("ARRIVAL IN" during a jump, "CHARGING" before one).
#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/hyperspace_streaks/hyperspace_streaks.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::screen {
namespace {

constexpr std::int32_t kCountdownCentre = 160;
// Glyphs are nine rows high, so the caption covers rows 126 to 134 and the number 136 to 144, with
// row 135 left free between them.
constexpr std::int32_t kCaptionTop = 126, kNumberTop = 136;
constexpr double kMaxSeconds = 999.999;

}  // namespace

void Screen::draw_hyperspace_streaks() {
    // Stays empty until a flight view has been saved; otherwise it points into saved_view without
    // copying it.
    std::optional<std::span<const std::uint32_t>> picture;
    if (saved_view) picture = std::span<const std::uint32_t>(*saved_view);
    hyperspace_streaks::draw(std::span(rgb).first(kViewWords), kWidth, kViewHeight, background, picture,
                             hyperspace_elapsed, hyperspace_total);
}

// Infinity and NaN count as 0, not as the maximum; finite values are clamped, so -2 becomes 0 and
// 1500 becomes 999.999.
std::string countdown_number(double seconds) {
    const double value = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kMaxSeconds) : 0.0;
    return orv_core::format("{:07.3}", value);
}

// Gathers the set pixels of both texts first, then inks them in a single glow_ink call.
void Screen::draw_jump_countdown(std::string_view caption, double seconds) {
    const std::string number = countdown_number(seconds);
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    const auto collect = [&](std::string_view text, std::int32_t top) {
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        const auto width = font.width(bytes);
        // A width of 45 starts the text at 160 - 22 = 138; without a width it starts at the
        // centre.
        std::int64_t pen = width ? kCountdownCentre - static_cast<std::int64_t>(*width / 2) : kCountdownCentre;
        for (const std::uint8_t b : bytes) {
            const auto glyph = font.glyph(b);
            // A byte without a glyph leaves no gap, since the pen stays put.
            if (!glyph) continue;
            // Bit 7 is the leftmost column: a row of 0xA0 sets columns 0 and 2.
            for (std::int32_t r = 0; r < 9; ++r)
                for (std::int32_t k = 0; k < 8; ++k)
                    if (glyph->row(static_cast<std::size_t>(r)) & (0x80u >> k))
                        points.emplace_back(static_cast<std::int32_t>(pen + k), top + r);
            pen += glyph->advance();
        }
    };
    collect(caption, kCaptionTop);
    collect(number, kNumberTop);
    hyperspace_streaks::glow_ink(std::span(rgb).first(kViewWords), kWidth, kViewHeight, points);
}

}  // namespace orvane::screen
