/*
 * Draws a sector step and then a star, on a system word that packs sector x in bits 0 to 12, y in
 * bits 13 to 25 and the star above them.
 */
#include "orv_core/missions/neighbour.hpp"

#include "orv_core/world/sector.hpp"

namespace orv_core::bbs {

std::uint32_t neighbour(const sector::Tables& sectors, std::uint32_t system, std::uint32_t mode, RandomState& rng) {
    std::uint32_t b = system;
    if (mode == 1 || mode == 2) {
        const auto steps = sector::search_offsets(mode);
        const std::uint32_t s1 = rng.rotate_add_step();
        const std::uint32_t s2 = rng.rotate_add_step();
        const sector::SearchOffset dx_step = steps[((s1 >> 16) * 12) >> 16];
        const sector::SearchOffset dy_step = steps[((s2 >> 16) * 12) >> 16];
        const std::uint32_t dx = static_cast<std::uint32_t>(dx_step.dx);
        const std::uint32_t dy = static_cast<std::uint32_t>(dy_step.dy);
        // Each coordinate is masked separately, so a step over the edge wraps within its 13 bits
        // and doesn't carry into the other.
        b = ((system + dy * 8192u) & 0x3FFE000u) | ((system + dx) & 0x1FFFu);
    } else if (mode != 0) {
        return 0;
    }
    const std::uint32_t count = sectors.star_count(b & 0x1FFF, (b >> 13) & 0x1FFF, 0);
    if (count < 1024) return 0;
    const std::uint32_t s = rng.rotate_add_step();
    // A count of 5,120 means 5 stars; a draw with upper half 0x8000 picks star 2.
    const std::uint32_t star = static_cast<std::uint32_t>((std::uint64_t{count >> 10} * (s >> 16)) >> 16);
    const std::uint32_t result = (star << 26) | (b & 0x3FFFFFFu);
    return result == system ? 0 : result;
}

}  // namespace orv_core::bbs
