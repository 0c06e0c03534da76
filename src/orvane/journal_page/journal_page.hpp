// The news journal page's line wrapper: breaks a text in the DOS game's text codes into
// lines of at most a pixel width by turning breaking spaces into code 13, measuring with
// the DOS game's 256-entry character-width table. The model front wraps its free texts
// with it too.
#pragma once

#include "orv_core/missions/journal_library.hpp"
#include "orv_core/text/message_strings.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::journal_page {

inline constexpr std::size_t kWidthTableBytes = 256;

// Wraps `text` in place at `width` pixels. Each width-table byte is a signed pixel width;
// a negative one marks a code that ends the line. Codes 1 and 2 take an argument byte
// (code 2 costs 10 pixels), code 3 costs nothing, and a 0 byte ends the text. When a line
// is full the nearest space before it breaks (or, when there is none, the first space of
// the text); a text without a usable space is left as it stands from there on.
void wrap(std::vector<std::uint8_t>& text, std::int32_t width, std::span<const std::uint8_t, kWidthTableBytes> widths);

// ---- the page: layout, scrolling, arrows and the subscription line ----

// One article: its byline and its text (headline up to the first code 13, then paragraphs).
struct Source {
    std::vector<std::uint8_t> byline;
    std::vector<std::uint8_t> text;
};

struct Glyph {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t code = 0;
    friend bool operator==(const Glyph&, const Glyph&) = default;
};

struct Layout {
    std::vector<Glyph> glyphs;
    bool more = false;  // text remains below the visible box
};

// The font's advance of a code (0 for codes without a glyph).
using Advance = std::function<std::int32_t(std::uint8_t)>;

// The issue text of the articles in order: each headline upper-cased and centred with a
// code 30, a byline (the label, a space and the article's byline) under it starting 40
// pixels left of where the headline ends, every line after a code 13 indented by five
// spaces, each article wrapped to 300 pixels with the width table.
std::vector<std::uint8_t> issue_text(std::span<const Source> sources, std::span<const std::uint8_t> byline_label,
                                     std::span<const std::uint8_t, kWidthTableBytes> widths, const Advance& advance);

// Places the issue text in the box from the scroll offset `start_y` (the first line's y).
Layout layout(std::span<const std::uint8_t> text, std::int32_t start_y, const Advance& advance);

// The page's scroll actions.
inline constexpr std::uint32_t kLineUp = 5;
inline constexpr std::uint32_t kLineDown = 6;
inline constexpr std::uint32_t kPageUp = 14;
inline constexpr std::uint32_t kPageDown = 15;

// The scroll state: the first line's y (40 at the top) and the 2-pixel steps still to go.
struct Scroll {
    std::int32_t offset = 40;
    std::uint32_t up = 0;
    std::uint32_t down = 0;

    // One step (every 0.02 s): moves 2 pixels while steps are pending, never above offset 40
    // and never down once `more` is clear; otherwise a pressed action sets the steps to the
    // next line or page boundary. The value is the DOS engine's return word, kept as it was.
    std::uint32_t tick(bool pressed, std::uint32_t action, bool more);
};

// The action of a click on the up (5) or down (6) arrow, each `width` x `height` pixels.
std::optional<std::uint32_t> arrow_action(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// How long the subscription lasts: message 42501 with the issues left, or 42502 when the
// journal is not subscribed or fewer than a period of days are left; none when the message
// is missing.
std::optional<std::string> subscription_status(const orv_core::journal_library::Journal& journal, std::uint32_t today,
                                               const orv_core::message_strings::Messages& messages);

// An article text in the font's codes: line feeds as 13, 14 as 131, "&" as "+", 213 as an
// apostrophe, 127 dropped.
std::vector<std::uint8_t> copy_pass(std::span<const std::uint8_t> text);

}  // namespace orvane::journal_page
