// The system map's diagram: a system's bodies laid out as icons, the primary at the left,
// its children along a row, their children in columns, and the two stars of a barycentre
// above and below it. Surface starports are not drawn.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::map_diagram {

// One drawn body, in the order of the walk.
struct Placed {
    std::int32_t visible = 0;  // 1 when x < 320 and y < 158
    std::int32_t x = 0;        // centre of the icon
    std::int32_t y = 0;
    std::int32_t extent = 0;   // half width + 1
    std::uint64_t body = 0;    // index of the body record
    std::int32_t left = 0;     // x minus the icon's x offset
    std::int32_t top = 0;      // y minus the icon's y offset
    std::uint16_t icon = 0;

    friend bool operator==(const Placed&, const Placed&) = default;
};

// The icon of each body type 0..34.
struct Icon {
    std::int32_t half_width;
    std::int32_t half_height;
    std::int32_t x_offset;
    std::int32_t y_offset;
    std::uint16_t icon;
};
inline constexpr std::uint16_t kIconTypes = 35;
std::span<const Icon, kIconTypes> icons();

// Lays out a body list (68-byte records). The walk ends at a body type above 34; a record
// past the end of `records` counts as the end of the list.
std::vector<Placed> layout(std::span<const std::uint8_t> records);

}  // namespace orv_core::map_diagram
