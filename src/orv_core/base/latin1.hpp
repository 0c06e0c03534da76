// The DOS game's 8-bit texts read as Latin-1 and back: its mission, advert and name texts
// are kept as bytes until they are shown, and turned into UTF-8 one byte per character.
#pragma once

#include <string>
#include <string_view>

namespace orv_core::text {

// Each byte read as the Latin-1 character of that code point, written as UTF-8.
std::string latin1_to_utf8(std::string_view bytes);
// The reverse: each character of a UTF-8 text as the one byte of its code point. A
// character above U+00FF has no such byte and becomes '?', as does an invalid sequence.
std::string utf8_to_latin1(std::string_view text);

}  // namespace orv_core::text
