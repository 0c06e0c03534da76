// A reader of the binary PPM (P6) pictures the game writes, for the tests: the size and the
// pixels as 0x00RRGGBB words.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace orv_test::ppm {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;  // rows top first

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
};

// "P6", the width, the height and 255, each after one white-space character, then exactly
// width x height red, green and blue bytes; none for anything else.
std::optional<Image> read(const Bytes& file);

}  // namespace orv_test::ppm
