// The scanner view of a frame. Only its zoom level stands here yet, which picks the
// console's scanner picture; the contacts and their projection come with the targeting.
#pragma once

#include <cstdint>

namespace orvane::scanner {

struct View {
    std::uint8_t zoom = 0;  // 0..7
};

}  // namespace orvane::scanner
