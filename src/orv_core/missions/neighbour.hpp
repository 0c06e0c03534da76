// The random neighbouring system that adverts and arriving traffic name: a star of the
// system's own sector, or of a sector one or two steps away.
#pragma once

#include "orv_core/world/random_state.hpp"

#include <cstdint>

namespace orv_core::sector {
class Tables;
}  // namespace orv_core::sector

namespace orv_core::bbs {

// Mode 0 searches the system's own sector, 1 a near and 2 a far sector (two draws pick
// the step); any other mode gives 0 without a draw. A sector whose level-0 star count is
// below 1,024 gives 0; otherwise one draw picks the star, and the system itself gives 0.
std::uint32_t neighbour(const sector::Tables& sectors, std::uint32_t system, std::uint32_t mode, RandomState& rng);

}  // namespace orv_core::bbs
