// A planet information page over the frame the composer drew: the galaxy picture that
// fills the view, the system diagram's body pictures, then the page's texts with the DOS
// game's pen codes, each run word-wrapped by the page text drawer. The texts keep inside
// the frame of the cockpit picture: a line that the page starts left of x 5 (the economy
// page's first column and headings at x 2) starts at 5, a word that would run past the
// frame's right side starts a new line, and a one-line text without codes that would
// overprint one drawn before it (the galaxy picture's region names, placed by their
// sectors) moves down a line, or up, to the nearest free place inside the frame.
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

// The cells a shadowed line of text takes (inclusive), as the page text drawer draws it.
struct Cells {
    std::int64_t x0, y0, x1, y1;
    bool meets(const Cells& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

std::int32_t in_page(std::int32_t x) { return std::max(x, kPageLeft); }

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

    std::vector<Cells> taken;
    for (const map_pages::PageText& text : page.texts) {
        const std::int32_t x = in_page(text.x);
        std::int32_t y = text.y;
        const bool plain = std::all_of(text.text.begin(), text.text.end(),
                                       [](char c) { return static_cast<std::uint8_t>(c) >= 32; });
        if (plain && !text.text.empty()) {
            std::vector<std::uint8_t> line;
            for (const char c : text.text) line.push_back(font_byte(static_cast<std::uint8_t>(c)));
            const auto w = static_cast<std::int64_t>(text_width(line));
            // The ink on rows 1..7 of the glyph cells, the shadow a row and a column beyond,
            // and two blank columns after it.
            const auto at = [&](std::int64_t top) { return Cells{x, top + 1, x + w + kLineGap, top + 8}; };
            const auto free = [&](std::int64_t top) {
                return top >= kPageTop - 1 && top <= kPageLastLine &&
                       std::none_of(taken.begin(), taken.end(), [&](const Cells& c) { return c.meets(at(top)); });
            };
            if (!free(y))
                for (std::int64_t step = 10; step < kViewHeight; step += 10) {
                    if (free(y + step)) {
                        y = clamp_i32(y + step);
                        break;
                    }
                    if (free(y - step)) {
                        y = clamp_i32(y - step);
                        break;
                    }
                }
            taken.push_back(at(y));
        }
        const PageTextArea area{.x = x, .wrap = text.wrap, .colour = text.colour, .edge = kPageRight};
        PagePen pen{.x = x, .y = y};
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
                pen = {.x = x, .y = clamp_i32(std::int64_t{pen.y} + 10)};
                i += 1;
            } else if (b == kPenX || b == kPenXAlt) {
                flush();
                pen.x = in_page(2 * argument(i + 1));
                i += 2;
            } else if (b == kPenXY || b == kPenXYAlt) {
                flush();
                pen = {.x = in_page(2 * argument(i + 1)), .y = argument(i + 2)};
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
