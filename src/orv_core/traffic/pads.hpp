// The landing pads of surface starports: the DOS game's pad table (payload
// `base:gameplay/pads`), eighteen (x, y, z) entries in the starport model's own axes, and
// the offset of a pad from its port's centre in the system's coordinates.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace orv_core::pads {

// A port's orientation: three rows of three 1.31 fixed-point numbers.
using Orientation = std::array<std::array<std::int32_t, 3>, 3>;
using Offset = std::array<std::int64_t, 3>;

struct Pads {
    static constexpr std::size_t kSize = 216;
    static constexpr std::uint16_t kMaxPad = 7;

    std::array<std::uint8_t, kSize> bytes{};  // the table as it stands

    // Exactly 216 bytes, else "pad tables must be {} bytes, not {}".
    static Result<Pads> from_bytes(std::span<const std::uint8_t> bytes);

    // The pad's (x, y, z) in the port model's axes; `entry` below 18.
    std::array<std::int32_t, 3> entry(std::size_t entry) const;

    // The offset of pad `index` of a port of type `letter` from the port's centre;
    // "bay {} exceeds F880's maximum of {}" for an index above 7.
    Result<Offset> offset(std::uint8_t letter, std::uint16_t index, const Orientation& orientation) const;
    // As `offset` for a port with pads; (0, 0, -1) for one without.
    Result<Offset> position(std::uint8_t letter, std::uint16_t index, const Orientation& orientation,
                            bool has_pads) const;
};

}  // namespace orv_core::pads
