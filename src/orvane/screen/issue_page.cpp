// The news journal's issue page: the masthead above the text box, the issue text laid out
// from the scroll offset and clipped to the box, and the scroll arrows with their hint.
#include "orvane/screen/screen.hpp"

#include "orvane/journal_page/journal_page.hpp"

namespace orvane::screen {
namespace {

constexpr std::int32_t kMastheadY = 2;
constexpr std::int32_t kTop = 40;         // the offset at the top of the issue; the box's first row
constexpr std::int32_t kBoxEnd = 140;     // the row below the box
// The arrows and the hint one row higher than the DOS game's 146, so that the hint ends
// above the frame of the cockpit picture; the arrows' click areas stay where they were.
constexpr std::int32_t kArrowY = kPageBottom - 7;
constexpr std::int32_t kUpArrowX = 136;
constexpr std::int32_t kDownArrowX = 124;
constexpr std::int32_t kHintX = 154;
constexpr std::uint8_t kMoreHintColour = 15;

}  // namespace

void Screen::draw_issue(const IssueView& issue) {
    const std::array<std::uint32_t, 256> colours = blit_table();
    if (issue.masthead < primary.size())
        if (const auto& masthead = primary[issue.masthead])
            masthead->blit_rgb(rgb, colours, (kWidth - static_cast<std::int32_t>(masthead->width())) / 2, kMastheadY);

    const std::vector<std::uint8_t> hint = font_bytes(issue.hint);
    if (issue.offset < kTop) {
        if (up_arrow) up_arrow->blit_rgb(rgb, colours, kUpArrowX, kArrowY);
        text_bytes_rows(kHintX, kArrowY, hint, page_text_colour, 0, kHeight);
    }

    const journal_page::Layout layout = journal_page::layout(
        issue.text, issue.offset, [this](std::uint8_t b) -> std::int32_t { return glyph_advance(b).value_or(0); });
    for (const journal_page::Glyph& glyph : layout.glyphs) {
        const std::uint8_t code[1] = {glyph.code};
        text_bytes_rows(glyph.x, glyph.y, code, page_text_colour, kTop, kBoxEnd);
    }

    if (layout.more) {
        if (down_arrow) down_arrow->blit_rgb(rgb, colours, kDownArrowX, kArrowY);
        text_bytes_rows(kHintX, kArrowY, hint, kMoreHintColour, 0, kHeight);
    }
}

}  // namespace orvane::screen
