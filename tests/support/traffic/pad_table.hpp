// A synthetic landing-pad table: eighteen (x, y, z) entries of signed 32-bit numbers.
#pragma once

#include "orv_core/traffic/pads.hpp"
#include "support/bytes/byte_builder.hpp"

#include <array>
#include <cstdint>

namespace orv_test::traffic {

using PadEntries = std::array<std::array<std::int32_t, 3>, 18>;

Bytes pad_table(const PadEntries& entries);

// The pad table whose entry e holds (x0 + e, y0 + y_step x e, z).
orv_core::pads::Pads stepped_pads(std::int32_t x0, std::int32_t y0, std::int32_t y_step, std::int32_t z);

}  // namespace orv_test::traffic
