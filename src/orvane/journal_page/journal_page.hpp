// The news journal page's line wrapper: breaks a text in the DOS game's text codes into
// lines of at most a pixel width by turning breaking spaces into code 13, measuring with
// the DOS game's 256-entry character-width table. The model front wraps its free texts
// with it too.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::journal_page {

inline constexpr std::size_t kWidthTableBytes = 256;

// Wraps `text` in place at `width` pixels. Each width-table byte is a signed pixel width;
// a negative one marks a code that ends the line. Codes 1 and 2 take an argument byte
// (code 2 costs 10 pixels), code 3 costs nothing, and a 0 byte ends the text. When a line
// is full the nearest space before it breaks (or, when there is none, the first space of
// the text); a text without a usable space is left as it stands from there on.
void wrap(std::vector<std::uint8_t>& text, std::int32_t width, std::span<const std::uint8_t, kWidthTableBytes> widths);

}  // namespace orvane::journal_page
