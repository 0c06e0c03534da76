// A PNG reader for the tests (libpng underneath): what a written PNG decodes to, without any
// transformation, and the list of its chunks.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv_test::png {

struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colour_type = -1;
    int bit_depth = 0;
    Bytes palette;       // red, green, blue per entry, as the PLTE chunk holds it
    Bytes transparency;  // the tRNS chunk's palette alpha values, empty without
    Bytes pixels;        // the rows top first, as stored samples
};

// The decoded file, or none when libpng refuses it.
std::optional<Decoded> read(const Bytes& file);

// The chunk types in file order ("IHDR", "PLTE", "IDAT", ...), or none for a malformed file.
std::optional<std::vector<std::string>> chunk_types(const Bytes& file);

}  // namespace orv_test::png
