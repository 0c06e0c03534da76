// The special ships the navigator puts into the live world: police ships launched from an
// offended station, a bay for a mission script's ship, and the targets of the player's
// strike contracts beside the place nearest the player; and the query whether such a
// target lies near a point.
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/spawn_world.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/construction.hpp"
#include "orv_core/traffic/police.hpp"
#include "orv_core/world/galaxy.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace orvane::navigation {

using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

namespace {

// Police ships are drawn from the spawner's list 14.
constexpr std::uint32_t kPoliceKind = 14;
// Strike bases are military hulls (role kind 4) held this far beyond a place's radius.
constexpr std::uint8_t kStrikeRoleKind = 4;
constexpr double kStrikeStandOff = 15'000'000.0;

// Overflow needs both operands to have the same sign, so the sign of b alone tells which limit to
// return.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// The coordinates become doubles before the subtraction, so points far apart cannot overflow a
// 64-bit integer.
double distance(const Triple64& a, const Triple64& b) {
    double sum = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double d = static_cast<double>(a[k]) - static_cast<double>(b[k]);
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace

// Works through the queued launches and empties the queue in the same step, so a launch is tried
// once. One that make_police cannot turn into a ship is credited back to its station.
void Navigator::spawn_police(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                             const Axes& orientation) {
    for (const PoliceLaunch& launch : std::exchange(police_launches, {})) {
        if (make_police(cache, specs, launch, orientation)) continue;
        // The launch goes back to the station's count.
        const auto port = traffic.find(launch.station);
        // A station without a traffic record has no count to credit, so the launch is dropped
        // without creating a record.
        if (port == traffic.end()) continue;
        orv_core::traffic::Starport& p = port->second;
        // A port with no count yet starts from bays * 8 + 8, which is 32 for 3 bays, and the
        // returned launch is added to that.
        const std::int32_t left = p.response.value_or(static_cast<std::int16_t>(p.bays * 8 + 8));
        p.response = static_cast<std::int16_t>(left + 1);
    }
}

// Chooses an outfit, finds its spec, and builds the ship at the station's launch offset. The
// checks that can fail all come before the ship joins the list, so a false answer means no ship
// was added.
bool Navigator::make_police(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                            const PoliceLaunch& launch, const Axes& orientation) {
    std::optional<orv_core::spawn::Outfit> outfit;
    const bool world = with_spawn_world(cache, [&](const orv_core::spawn::Context& context) {
        // The draw uses a copy that is written back at once. Whatever create drew stays drawn,
        // even if a later check rejects the launch.
        orv_core::RandomState rng = random;
        outfit = orv_core::spawn::create(kPoliceKind, context, rng);
        random = rng;
    });
    if (!world || !outfit || !specs) return false;
    const auto spec = specs(outfit->model);
    if (!spec) return false;
    if (launch.station >= bodies.size()) return false;
    const Body& body = bodies[launch.station];

    // The serial is taken from the current ship list, so it must be worked out after earlier ships
    // were added and before this one is.
    const std::uint32_t serial = next_serial(ships);
    const auto offset = orv_core::police::launch_offset(body.flag_bit, body.port_kind, launch.variant, body.axes);
    Triple64 point = body.position;
    for (std::size_t k = 0; k < 3; ++k) point[k] = orv_core::fixed::wrapping_add(point[k], offset[k]);

    // The ship is built from its own random words, made from model, variant and serial, and the
    // navigator's shared state is not handed to create.
    orv_core::RandomState words = police_words(outfit->model, launch.variant, serial);
    NpcShip s = NpcShip::create(*spec, Role::Police, point, point, words);
    s.apply_outfit(*outfit);
    s.id = serial;
    s.name = police_name(spec->name, serial);
    s.type_name = spec->name;
    s.forward = orientation[2];
    s.up = orientation[1];
    s.orbit_radius = static_cast<double>(body.radius);
    // A launch with flag 1 enters the fight at once and has no station, so station_snapshot gives
    // it no view. Other launches keep their station because they still have to leave it.
    if (launch.flag == 1) {
        s.hostile = true;
        s.responding = true;
        s.state = State::Attack;
        s.station.reset();
    } else {
        // Launched from the station; its tick turns it on the player once it is out.
        s.scrambled = true;
        s.state = State::Launch;
        s.station = launch.station;
    }
    ships.push_back(std::move(s));
    sync_object_slots();
    return true;
}

// Asks for a bay under the ship's key and, if the port is full, sends one holder back to transit
// and asks once more. With mission_fixes at 0 nothing is reserved, and no traffic record is
// created.
std::optional<std::uint16_t> Navigator::reserve_script_bay(std::size_t station, std::uint32_t serial) {
    if (mission_fixes == 0) return std::nullopt;
    orv_core::traffic::Starport& port = starport(station);
    const std::uint8_t key = bay_key(serial);
    auto answer = port.request_docking(key, false, 0);
    if (answer.code == orv_core::traffic::kNoFreeBay) {
        const auto holder = port.free_bay_holder();
        if (!holder) return std::nullopt;
        // A key is one byte, so different serials can share it. The state test narrows the match
        // to a ship that is approaching or docked.
        const auto evicted = std::find_if(ships.begin(), ships.end(), [&](const NpcShip& s) {
            return bay_key(s.id) == *holder && (s.state == State::Approach || s.state == State::Docked);
        });
        if (evicted != ships.end()) back_to_transit(*evicted);
        answer = port.request_docking(key, false, 0);
    }
    // A bay the key already held counts as success just like a newly given one, so asking again
    // for the same ship is harmless.
    if (answer.code == orv_core::traffic::kHeld || answer.code == orv_core::traffic::kGiven) return answer.bay;
    return std::nullopt;
}

// Adds one stationary military ship for each contract not handled before and returns the names of
// those placed. It does nothing unless the current system's ships have been spawned and the player
// is out of transit.
std::vector<std::string> Navigator::place_strike_bases(const orv_content::AssetLookup& cache,
                                                       const orv_core::npc::SpecSource& specs,
                                                       std::span<const StrikeContract> contracts) {
    std::vector<std::string> placed;
    if (spawned != system_index || transit || contracts.empty()) return placed;
    for (const StrikeContract& c : contracts) {
        if (std::find(contract_spawned.begin(), contract_spawned.end(), c.contract) != contract_spawned.end()) continue;
        // The contract is noted before the placing is tried, so it is passed over while its number
        // stays in this list, even if a step below finds no place, table or spec.
        contract_spawned.push_back(c.contract);

        // The place nearest the player; the first in body order wins a tie.
        std::optional<std::size_t> nearest;
        double best = 0;
        for (const std::size_t p : place_indices()) {
            const double d = distance(bodies[p].position, player_at);
            if (!nearest || d < best) {
                nearest = p;
                best = d;
            }
        }
        if (!nearest) continue;

        const auto system_payload = cache.payload("base:world/system-tables");
        if (!system_payload) continue;
        const auto systems = orv_core::galaxy::Tables::from_bytes(*system_payload);
        if (!systems) continue;
        // Dropping the low six bits leaves the size class: a class word of 200 gives 3.
        const std::uint32_t size_class = systems->details(system_code()).class_word >> 6;
        // The model, the ship and its laser are drawn from the shared random state in this order;
        // moving one of the calls changes the results of those after it.
        const std::uint32_t model = orv_core::npc::model_for(kStrikeRoleKind, size_class, random);
        const auto spec = specs ? specs(model) : std::nullopt;
        if (!spec) continue;

        const Body& place = bodies[*nearest];
        // The distance is measured from the place's centre: a radius of 5,000,000 puts the base
        // 20,000,000 units out along the place's second axis.
        const double reach = static_cast<double>(place.radius) + kStrikeStandOff;
        Triple64 position = place.position;
        // Both the conversion and the sum clamp at the 64-bit limits, so a place near the edge of
        // the range cannot wrap the base to the opposite side.
        for (std::size_t k = 0; k < 3; ++k)
            position[k] = saturating_add(place.position[k], orv_core::decimal::to_i64_saturating(place.axes[1][k] * reach));

        const std::uint32_t serial = next_serial(ships);
        NpcShip s = orv_core::npc::contract_target(*spec, serial, position, place.position, *nearest, c.contract, random);
        // These settings override what contract_target gave the ship. Hold, no station and zero
        // speeds keep it beside its place.
        s.role = Role::Military;
        s.state = State::Hold;
        s.laser = orv_core::npc::laser_code(Role::Military, *spec, random);
        s.name = c.name;
        s.station.reset();
        s.max_speed = 0;
        s.speed = 0;
        s.orbit_radius = 0;
        ships.push_back(std::move(s));
        sync_object_slots();
        placed.push_back(c.name);
    }
    return placed;
}

// Returns the first match in ship order, which need not be the nearest; a distance equal to within
// still counts. The state test relies on the enum listing the living states before Dead.
std::optional<std::uint32_t> Navigator::strike_base_near(const Triple64& position, double within) const {
    for (const NpcShip& s : ships)
        if (s.state < State::Dead && s.contract && distance(s.position, position) <= within) return s.contract;
    return std::nullopt;
}

}  // namespace orvane::navigation
