// A planet information page over the frame the composer drew: the galaxy picture that
// fills the view, the system diagram's body pictures, then the page's texts with the DOS
// game's pen codes, each run word-wrapped by the page text drawer.
#include "orvane/screen/screen.hpp"

#include <algorithm>

namespace orvane::screen {
namespace {

constexpr std::uint8_t kNewLine = 13;
constexpr std::uint8_t kSkipArgument = 1;
constexpr std::uint8_t kPenX = 30, kPenXAlt = 253;
constexpr std::uint8_t kPenXY = 31, kPenXYAlt = 254;

// A page byte as a font byte: the screen's text mapping keeps 32..126 and shows every
// other character as "?".
constexpr std::uint8_t font_byte(std::uint8_t b) { return b >= 32 && b <= 126 ? b : '?'; }

}  // namespace

void Screen::draw_map_page(const map_pages::Page& page) {
    const std::array<std::uint32_t, 256> colours = blit_table();

    if (page.picture) {
        const std::size_t n = std::min(rgb.size(), page.picture->size());
        for (std::size_t i = 0; i < n; ++i) rgb[i] = colours[(*page.picture)[i]];
    }

    // The on-screen flag plays no part: the blit clips.
    for (const orv_core::map_diagram::Placed& entry : page.entries)
        if (entry.icon < primary.size() && primary[entry.icon])
            primary[entry.icon]->blit_rgb(rgb, colours, entry.left, entry.top);

    for (const map_pages::PageText& text : page.texts) {
        const PageTextArea area{.x = text.x, .wrap = text.wrap, .colour = text.colour};
        PagePen pen{.x = text.x, .y = text.y};
        std::vector<std::uint8_t> run;
        const auto flush = [&] {
            draw_page_text(area, run, pen);
            run.clear();
        };
        const auto& bytes = text.text;
        // The argument byte at i, 0 past the end.
        const auto argument = [&](std::size_t i) -> std::int32_t {
            return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
        };
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<std::uint8_t>(bytes[i]);
            if (b == kNewLine) {
                flush();
                pen = {.x = text.x, .y = clamp_i32(std::int64_t{pen.y} + 10)};
                i += 1;
            } else if (b == kPenX || b == kPenXAlt) {
                flush();
                pen.x = 2 * argument(i + 1);
                i += 2;
            } else if (b == kPenXY || b == kPenXYAlt) {
                flush();
                pen = {.x = 2 * argument(i + 1), .y = argument(i + 2)};
                i += 3;
            } else if (b == kSkipArgument) {
                i += 2;
            } else {
                if (b >= 32) run.push_back(font_byte(b));
                i += 1;
            }
        }
        flush();
    }
}

}  // namespace orvane::screen
