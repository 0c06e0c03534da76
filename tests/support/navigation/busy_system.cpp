/*
 * Generates a crowded system from loop counters alone, without random numbers, so repeated
 * benchmark runs start from equal data. Bodies come first, as the navigator is made from them; the
 * ships are then added to it.
 */
#include "support/navigation/busy_system.hpp"

#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv_test::navigation {

namespace npc = orv_core::npc;

orvane::navigation::Navigator busy_system() {
    std::vector<Body> bodies;
    for (std::int64_t i = 0; i < 20; ++i) {
        // Body 0 is divisible by 5 and 7 too, so the star is tested first. This gives stations 5,
        // 10 and 15, starports 7 and 14, and 14 planets.
        const auto kind = i == 0 ? Kind::Star : i % 5 == 0 ? Kind::Station : i % 7 == 0 ? Kind::Starport : Kind::Planet;
        bodies.push_back(body({.kind = kind, .position = {i * 900'000'000, i * 40'000'000, -i * 70'000'000},
                               .radius = 3'000'000 + i * 100'000, .name = "Sorrel " + std::to_string(i),
                               .slot = static_cast<std::uint32_t>(20 + i)}));
    }
    Navigator n = navigator_of(std::move(bodies));
    n.spawned = n.system_index;
    for (std::uint32_t i = 0; i < 41; ++i) {
        const auto state = i % 3 == 0 ? npc::State::Attack : i % 3 == 1 ? npc::State::Transit : npc::State::Hold;
        // A signed copy, because negating the unsigned i would wrap around.
        const std::int64_t k = i;
        npc::NpcShip s = orv_test::npc::ship_in(state, i % 4 == 0 ? npc::Role::Pirate : npc::Role::Trader,
                                                {k * 700'000, -k * 300'000, 5'000'000 + k * 90'000});
        s.id = i + 1;
        s.hostile = state == npc::State::Attack;
        s.limits = orv_test::npc::ship_spec().limits;
        // Even ships get 5, 15 or 10, the numbers of the three station bodies.
        s.station = i % 2 == 0 ? std::optional<std::uint64_t>(5 * (1 + i % 3)) : std::nullopt;
        s.missile_rng = {0x1234 + i, 0x9876};
        // Different think times keep the ships from starting in step.
        s.think_tics = i * 1200;
        n.ships.push_back(s);
    }
    return n;
}

}  // namespace orv_test::navigation
