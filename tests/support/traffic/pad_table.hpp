// A synthetic landing-pad table: eighteen (x, y, z) entries of signed 32-bit numbers.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include <array>
#include <cstdint>

namespace orv_test::traffic {

using PadEntries = std::array<std::array<std::int32_t, 3>, 18>;

Bytes pad_table(const PadEntries& entries);

}  // namespace orv_test::traffic
