// Carrying out what the mission scripts asked of the live world. A script run only records
// actions in the player's record; once a frame `apply` takes them out and performs them on
// the navigator in order: it makes and places ships, script objects and cargo canisters,
// sets behaviours, targets, models, seeds and names, damages or removes ships, records an
// offence, changes a station market and adds script deliveries; last it keeps every script
// site's ship on its site.
#pragma once

#include "orv_core/npc/spawn.hpp"
#include "orv_core/render/model_math.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace orv_content {
class AssetLookup;
}
namespace orvane::flight {
struct Flight;
}
namespace orvane::navigation {
struct Navigator;
}

namespace orvane::scripts {

using Position = std::array<std::int64_t, 3>;

// The hull descriptions that the station services own: a ship model's (`ship`) and a
// script object's, asked for with the object flags 0x400 (`object`).
struct Specs {
    orv_core::npc::SpecSource ship;
    orv_core::npc::SpecSource object;
};

// Takes the record's pending actions out (leaving the list empty), carries them out in
// order on the navigator, refreshes the script sites once, then reassigns the object slots
// and brings missiles and decoys in line with them. `reference` is the player's position.
// Returns the script ids (serial + 16) of the attackers made, in the order made.
std::vector<std::uint32_t> apply(flight::Flight& record, navigation::Navigator& navigator,
                                 const orv_content::AssetLookup& cache, const Position& reference,
                                 const Specs& specs);

// Puts the live ship of script id `id` (at least 16), else the live effect tagged `id`, on
// the orbit that word `orbit` describes round `base`. One step of the navigator's
// generator gives the orbit's longitude and phase; the ship takes the orbit's velocity
// words. Nothing happens when neither exists.
void place_on_orbit(navigation::Navigator& navigator, const orv_core::model_math::SineTable& sine, std::int32_t id,
                    const Position& base, std::uint32_t orbit);

// The canister cargo code of jettisoned hold slot `slot`.
std::uint16_t jettison_cargo(std::uint64_t slot);

}  // namespace orvane::scripts
