// PNG files made from the byte layout, for decoder tests that need what the encoder never
// writes (16-bit and 1-bit samples): the signature, IHDR, one IDAT holding the filtered
// rows in a zlib stream of stored blocks, and IEND.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include <cstdint>

namespace orv_test::png {

// `rows`: each row as stored, its filter byte first.
Bytes file(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth, std::uint8_t colour_type, const Bytes& rows);

}  // namespace orv_test::png
