/*
 * Turns a lift stage code and its progress into the models to show, keeping nothing between calls.
 * Scaled and complemented forms of the progress are worked out first; the switch then combines
 * them with fixed depths and turns for its stage.
 */
#include "orv_core/world/lift.hpp"

#include "orv_core/fixed/wrapping.hpp"

namespace orv_core::lift {

std::optional<std::vector<Object>> objects(std::uint8_t stage, std::int32_t progress) {
    const auto p = static_cast<std::uint32_t>(progress);
    const auto half = static_cast<std::uint16_t>(p >> 1);
    const auto quarter = static_cast<std::uint16_t>(p >> 2);
    // Its 16 bits are 0xFFFF less half, so the word falls as progress grows: progress 0 gives
    // 0xFFFF and 0xFFFF gives 0x8000.
    const auto not_half = static_cast<std::uint16_t>(~p >> 1);
    const std::int32_t twice = fixed::wrapping_mul(progress, 2);
    const auto twice_low = static_cast<std::uint16_t>(twice);
    switch (stage) {
        case 12: return std::vector<Object>{{234, 196608, half, 0x8000}};
        case 14: return std::vector<Object>{{234, twice, 0, 0x8000}};
        case 16: return std::vector<Object>{{234, 0, quarter, quarter}};
        case 18: return std::vector<Object>{{234, 0, not_half, 0}};
        case 20: return std::vector<Object>{{236, -1, 0, 0}};
        case 22: return std::vector<Object>{{236, 0, half, 0}, {233, 191072, half, 0}};
        case 24: return std::vector<Object>{{233, twice, twice_low, 0}};
        case 26: return std::vector<Object>{{233, fixed::wrapping_sub(191072, twice), twice_low, 0}};
        case 28: return std::vector<Object>{{236, 0, not_half, 0}, {233, 191072, not_half, 0}};
        case 30: return std::vector<Object>{{236, -1, 0, 0}};
        case 32: return std::vector<Object>{{234, 0, half, 0}};
        // Zero or negative progress holds the starting depth; above that 32768 gives -131072 and
        // 98304 gives 0.
        case 34: return std::vector<Object>{{234, progress > 0 ? fixed::wrapping_sub(twice, 196608) : -196608, 0, 0}};
        case 42: return std::vector<Object>{{233, 0, 0, 0}};
        default: return std::nullopt;
    }
}

}  // namespace orv_core::lift
