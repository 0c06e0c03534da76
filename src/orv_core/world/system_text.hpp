// The DOS game's coded system texts: plain bytes with display control sequences and
// 16-bit codes that stand for numbers from five parameter words or for texts the caller
// supplies. Expansion follows codes at most eight levels deep, and it ends after 65,536
// bytes written or 65,536 codes expanded: texts whose codes refer to themselves many times
// over stop there instead of growing, or working, without end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv_core::system_text {

using Words = std::array<std::int32_t, 5>;
// The caller's texts, for codes with bit 15 set.
using Lookup = std::function<std::optional<std::string>(std::uint16_t code)>;

// The expanded bytes of a coded text, read up to its end or its first 0x00 byte; at most
// 65,536 bytes, the walk ending at every level once that many are written or that many
// codes are expanded.
std::string expand(std::string_view text, const Words& words, const Lookup& lookup);

// The decimal text of a value, with a leading "-" when negative.
std::string write_int(std::int32_t value);

}  // namespace orv_core::system_text
