// DOS-game commander files: recognised so that they can be refused with a message naming
// the commander, never loaded, converted or written. Such a file holds one scrambled data
// block that runs to 4 bytes before its end (those 4 bytes are the block's check value):
// the tag 17, a zero-run encoded section of 38,986 bytes, a table of 64 words, a 64-byte
// gap, a section of 21,813 bytes and the string block (81 to 1,024 bytes) with the
// commander's name and location.
//
// The scrambling is the DOS game's own: a running 32-bit key from a fixed seed, each
// 16-bit word XORed with the key's low half and the key stepped with the plain word.
// Those two constants sit in `kDosScrambler`, which this build leaves empty, as the
// release tables keep their placeholders: no real file is recognised by its block, a file
// that starts with the value 1 is refused as a commander file without a valid block, and
// any other goes on to the JSON reading. Tests and fuzzing pass a scrambler of their own.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::saves {

struct LegacyScrambler {
    std::uint32_t seed = 0;
    // The key after one word: from the key before it and the unscrambled word.
    std::uint32_t (*step)(std::uint32_t key, std::int16_t word) = nullptr;

    // The scrambled form of the tag's first word (0x0011), which marks a candidate block.
    constexpr std::uint16_t marker() const { return static_cast<std::uint16_t>(0x0011 ^ (seed & 0xFFFF)); }
};

// The DOS game's scrambler: not in this build.
inline constexpr std::optional<LegacyScrambler> kDosScrambler = std::nullopt;

inline constexpr std::size_t kLegacySection1 = 38'986;
inline constexpr std::size_t kLegacySection2 = 21'813;
inline constexpr std::size_t kLegacyStringsMax = 1'024;
inline constexpr std::size_t kLegacyTableBytes = 256;
inline constexpr std::size_t kLegacyGapBytes = 64;

struct LegacyCommander {
    std::string name;
    std::optional<std::string> location;
};

// One valid block: its three expanded sections.
struct LegacyBody {
    std::vector<std::uint8_t> section1;
    std::vector<std::uint8_t> section2;
    std::vector<std::uint8_t> strings;
};

// The commander of a whole file, or why not (texts that never reach the player).
orv_core::Result<LegacyCommander> legacy_import(std::span<const std::uint8_t> bytes,
                                                const std::optional<LegacyScrambler>& scrambler);

// Zero-run expansion from `position` on (0 then n stands for 1 + n zeros), at most `limit`
// bytes; `position` moves past what was consumed.
std::vector<std::uint8_t> legacy_expand(std::span<const std::uint8_t> block, std::size_t& position, std::size_t limit);

// The printable text from `offset` up to a zero byte inside the window, or none.
std::optional<std::string> legacy_text_field(std::span<const std::uint8_t> section, std::size_t offset,
                                             std::size_t window);

// The hand-over of the save reader for an input of 600 to 100,000 bytes whose first byte
// is not "{": the refusal of a recognised commander file, or none when the file is left
// to the JSON reading.
std::optional<orv_core::Error> legacy_refusal(std::span<const std::uint8_t> bytes,
                                              const std::optional<LegacyScrambler>& scrambler);

}  // namespace orvane::saves
