// Saves for the tests: a valid record, one whose document has an exact size (padded
// through the flight record's `script_name`), and DOS-game commander files built from the
// byte layout with a synthetic scrambler (the DOS game's own is not in this build).
#pragma once

#include "orvane/saves/legacy.hpp"
#include "orvane/saves/save_game.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_test::saves {

// A commander with two missions, in flight.
orvane::saves::SaveGame sample_save();
// `sample_save` whose encoded document is exactly `size` bytes (at least about 2 KiB).
orvane::saves::SaveGame save_of_size(std::size_t size);

// The scrambler of the test commander files, and its block marker.
orvane::saves::LegacyScrambler test_scrambler();

// Zero-run encoding: each run of up to 256 zero bytes as 0 and the run's length less one.
std::vector<std::uint8_t> zero_run(std::span<const std::uint8_t> plain);
// A string block of `size` bytes: `name` at offset 29 and `location` at 53, each followed
// by a zero byte unless `terminate` is false.
std::vector<std::uint8_t> string_block(std::string_view name, std::optional<std::string_view> location,
                                       std::size_t size = 120, bool terminate = true);
// The unscrambled block: the tag, section 1 (`section1` zeros), the word table, the gap,
// section 2 (`section2` zeros) and the encoded `strings`. One byte of section 2 is made
// non-zero when that is needed for the block's length to be even.
std::vector<std::uint8_t> plain_block(std::span<const std::uint8_t> strings,
                                      std::size_t section1 = orvane::saves::kLegacySection1,
                                      std::size_t section2 = orvane::saves::kLegacySection2);
// The block scrambled with `test_scrambler` (or another) and followed by its check value.
std::vector<std::uint8_t> scrambled(std::span<const std::uint8_t> plain);
std::vector<std::uint8_t> scrambled(std::span<const std::uint8_t> plain, const orvane::saves::LegacyScrambler& scrambler);
// A scrambler whose key never changes: a block inside another one then unscrambles alike.
orvane::saves::LegacyScrambler still_scrambler();
// A whole file: `prefix`, then each block scrambled, padded at the front with 0xAA bytes
// to `size` when given.
std::vector<std::uint8_t> commander_file(std::span<const std::uint8_t> prefix,
                                         std::span<const std::vector<std::uint8_t>> blocks,
                                         std::optional<std::size_t> size = std::nullopt);
// A file with one valid block of that name and location.
std::vector<std::uint8_t> commander_file(std::string_view name, std::optional<std::string_view> location,
                                         bool header = false);

std::string as_text(std::span<const std::uint8_t> bytes);

// Sets a file's modification time (the link itself for a link).
void set_time(const std::filesystem::path& path, std::int64_t seconds, std::int64_t nanoseconds = 0);

}  // namespace orv_test::saves
