// The word-wrapped run drawer of the information and docked pages: a run of page text
// drawn word by word at a moving pen, shadowed.
#include "orvane/screen/screen.hpp"

namespace orvane::screen {

void Screen::draw_page_text(const PageTextArea& area, std::span<const std::uint8_t> run, PagePen& pen) {
    std::size_t start = 0;
    while (start < run.size()) {
        std::size_t end = start;
        while (end < run.size() && run[end] != ' ') ++end;
        const bool spaced = end < run.size();
        const auto word = run.subspan(start, end - start + (spaced ? 1 : 0));
        const auto trimmed = run.subspan(start, end - start);
        const auto width = static_cast<std::int64_t>(text_width(word));
        const auto trimmed_width = static_cast<std::int64_t>(text_width(trimmed));

        // The trimmed word's shadow ends on its last advance's blank column.
        const bool past_edge = area.edge >= 0 && std::int64_t{pen.x} + trimmed_width - 1 > area.edge;
        if (pen.x > area.x &&
            ((area.wrap > 0 && std::int64_t{pen.x} + trimmed_width - area.x >= std::int64_t{area.wrap}) || past_edge)) {
            pen.x = area.x;
            pen.y = clamp_i32(std::int64_t{pen.y} + 10);
        }
        if (pen.x >= 0 && pen.y >= 0) shadowed_text(pen.x, pen.y, word, area.colour);
        pen.x = clamp_i32(std::int64_t{pen.x} + width);
        start = end + (spaced ? 1 : 0);
    }
}

}  // namespace orvane::screen
