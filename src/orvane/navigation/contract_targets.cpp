// Contract targets: each contract's target ship, with its escorts, placed once beside the
// station or starport nearest the player.
#include "orv_core/base/decimal.hpp"
#include "orv_core/npc/construction.hpp"
#include "orv_core/npc/spawn.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orvane/navigation/navigator.hpp"

#include <algorithm>
#include <limits>

namespace orvane::navigation {

namespace vm = orv_core::vector_math;
using orv_core::npc::NpcShip;

namespace {

// Added to the radius of the chosen place, so the target's distance is measured from the surface
// and not from the centre.
constexpr double kStandOff = 8'000'000.0;
// The escort offsets are added along the system's fixed axes and are not turned to the target's
// heading. The first escort is therefore at x + 500,000 and z - 400,000 from the target.
constexpr std::int64_t kEscortSide = 500'000;
constexpr std::int64_t kEscortBehind = -400'000;

// A sum can overflow just when both operands have the same sign, so the sign of b tells which
// limit to return: the maximum plus 1 stays the maximum, and the minimum plus -1 stays the
// minimum.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

Triple64 offset_by(const Triple64& p, const Triple64& d) {
    return {saturating_add(p[0], d[0]), saturating_add(p[1], d[1]), saturating_add(p[2], d[2])};
}

}  // namespace

// One above the highest id in use, or 0 without ships. Gaps are not filled: ids 3 and 7 give 8.
std::uint32_t next_serial(std::span<const NpcShip> ships) {
    std::uint32_t next = 0;
    for (const NpcShip& s : ships) next = std::max(next, s.id + 1);  // wraps past 0xFFFFFFFF as the words do
    return next;
}

// Returns the names of the targets placed by this call; escorts are added to ships but not named
// in the result.
std::vector<std::string> Navigator::place_contract_targets(const orv_content::AssetLookup& cache,
                                                           const orv_core::npc::SpecSource& specs,
                                                           std::span<const std::uint32_t> contracts) {
    std::vector<std::string> placed;
    // Leaving here marks no contract, so the same contracts can still be placed by a later call
    // once this system has been spawned and the transit is over.
    if (spawned != system_index || transit || contracts.empty()) return placed;
    for (const std::uint32_t c : contracts) {
        if (std::ranges::find(contract_spawned, c) != contract_spawned.end()) continue;
        contract_spawned.push_back(c);  // once per game, whether or not a ship results

        std::vector<std::size_t> places = place_indices();
        // Indexed by body, not by position in places, because the sort below moves the places
        // around. Entries of other bodies stay 0 and are not read.
        std::vector<double> distance(bodies.size());
        for (const std::size_t p : places) distance[p] = vm::distance(bodies[p].position, player_at);
        // Being stable, the sort keeps the order of place_indices for places equally far from the
        // player.
        std::ranges::stable_sort(places, [&](std::size_t a, std::size_t b) { return distance[a] < distance[b]; });
        if (places.empty()) continue;
        const Body& t = bodies[places[0]];
        const Body& r = bodies[places.size() > 1 ? places[1] : places[0]];

        // Beside the target place, on the side facing the next place ("above" it alone).
        auto direction = vm::difference(t.position, r.position);
        const double length = vm::length(direction);
        // A lone place is compared with itself and gives length 0, as do two places at one point.
        // The fixed z direction avoids dividing by that; for a place of radius 2,000,000 the
        // target then stands 10,000,000 along z from its centre.
        direction = length < 1.0 ? orv_core::npc::Vector{0, 0, 1} : vm::scaled(direction, 1.0 / length);
        const double reach = static_cast<double>(t.radius) + kStandOff;
        Triple64 position{};
        for (std::size_t k = 0; k < 3; ++k)
            position[k] = saturating_add(t.position[k], orv_core::decimal::to_i64_saturating(direction[k] * reach));

        const auto system_payload = cache.payload("base:world/system-tables");
        if (!system_payload) continue;
        const auto systems = orv_core::galaxy::Tables::from_bytes(*system_payload);
        if (!systems) continue;
        // The allegiance word stands for the size class of the drawn hulls.
        const std::uint32_t size_class = systems->details(system_code()).class_word >> 6;
        // Picks a model for this size class and looks up its spec. An empty spec source or a model
        // without a spec gives no ship, and a failed draw for the target also means no escorts.
        const auto draw = [&]() -> std::optional<orv_core::ships::ShipSpec> {
            const std::uint32_t model = orv_core::npc::model_for(0, size_class, random);
            return specs ? specs(model) : std::nullopt;
        };
        const auto spec = draw();
        if (!spec) continue;

        // Taken before the target is added. The escorts use the following numbers, serial + 1 and
        // serial + 2, which are free because serial is above the ids in use.
        const std::uint32_t serial = next_serial(ships);
        NpcShip target =
            orv_core::npc::contract_target(*spec, serial, position, position, places[0], c, random);
        // The name is copied out first, since the next line moves the ship away.
        placed.push_back(target.name);
        ships.push_back(std::move(target));
        sync_object_slots();

        const auto escort = [&](const orv_core::ships::ShipSpec& escort_spec, std::uint32_t id, std::int64_t side) {
            const Triple64 formation{side, 0, kEscortBehind};
            const Triple64 at = offset_by(position, formation);
            NpcShip s = orv_core::npc::hyperspace_arrival(escort_spec, id, at, at, places[0], random);
            // The laser depends on the role that hyperspace_arrival has just given the ship, so it
            // cannot be set earlier.
            s.laser = orv_core::npc::laser_code(s.role, escort_spec, random);
            // The link is the target's id, not its index in ships.
            s.leader = serial;
            s.formation = formation;
            ships.push_back(std::move(s));
            sync_object_slots();
        };
        // Two further draws at most. If both succeed there is an escort on each side; if the
        // second fails, one remains on the positive side. If the first fails, the retry gives a
        // single escort on the negative side, still with serial + 1 so that the ids have no gap.
        if (const auto first = draw()) {
            escort(*first, serial + 1, kEscortSide);
            if (const auto second = draw()) escort(*second, serial + 2, -kEscortSide);
        } else if (const auto retry = draw()) {
            escort(*retry, serial + 1, -kEscortSide);
        }
    }
    return placed;
}

}  // namespace orvane::navigation
