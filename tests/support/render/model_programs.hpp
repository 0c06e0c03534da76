// Whole model command streams shared by the decoder's tests, its benchmark and the fuzz
// seeds: one command of every family, and the crafted stream on which the prefix rule has
// the most prefixes to weigh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv_test::render {

// One command of every family, each record field distinct, for a model of 10 vertices;
// the commands start at 0x00, 0x08, 0x0e, 0x16, 0x20, 0x28, 0x32, 0x3a, 0x44, 0x48, 0x50,
// 0x58, 0x64, 0x6a, 0x7e, 0x88, 0x92, 0x96, 0xb6, 0xc4, 0xca, 0xd0, 0xd4 and 0xd6.
std::vector<std::uint8_t> every_family();

// `bytes` bytes (even, at least 8): a chain of forward bit branches, each to the next and
// the last to the stream's last word, end words between them, and a stray command last.
// The whole stream fails, and so does every prefix ending with an end word (a branch
// target lies past it): the prefix rule has about bytes / 2 prefixes to weigh.
std::vector<std::uint8_t> branch_chain(std::size_t bytes);

}  // namespace orv_test::render
