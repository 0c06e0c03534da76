// Missions states of a chosen size that pass the bounds check until a test changes them,
// and texts of a chosen length in bytes.
#pragma once

#include "orv_core/missions/missions.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv_test::missions {

// A mission with every field set away from its default (a settled MilitaryStrike of 3
// passengers), within every bound.
orv_core::missions::Mission sample_mission(std::uint32_t id);

// `missions` sample missions, `entries` log entries and `pages` pages, each distinct.
orv_core::missions::State sized_state(std::size_t missions, std::size_t entries, std::size_t pages);

// `n` ASCII letters: n bytes.
std::string text_of_bytes(std::size_t n);
// `n` two-byte letters (U+00E9): 2n bytes, n characters.
std::string two_byte_letters(std::size_t n);

}  // namespace orv_test::missions
