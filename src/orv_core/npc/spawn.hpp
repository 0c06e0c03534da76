// Traffic spawning. The arrival spawn plans a system's traders, docked bay ships, parked
// bulk carriers and pirate groups (`spawn::run`, outfitting each hull) and places the
// plan around the system's anchors (`npc::spawn_plan`); the direct spawn builds ships at
// once (`npc::spawn`) when traffic is made again. Also the model choice for a role and
// the single ships of mission scripts and contracts.
//
// Every draw comes from a generator the caller passes in, in the DOS engine's order;
// nothing here keeps state or reports an error: every shortfall makes fewer ships.
#pragma once

#include "orv_core/npc/npc.hpp"
#include "orv_core/npc/spawn_tables.hpp"
#include "orv_core/ships/hull_description.hpp"
#include "orv_core/world/random_state.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::galaxy {
class Tables;
struct Details;
}  // namespace orv_core::galaxy

namespace orv_core::sector {
class Tables;
}  // namespace orv_core::sector

namespace orv_core::spawn {

// What outfitting needs of a hull's statistics.
struct HullData {
    std::int16_t mass = 0;               // tonnes
    std::uint32_t capacity = 0;          // cargo capacity; its low 16 bits are used
    std::int16_t missile_mountings = 0;
    std::uint16_t drive_word = 0;        // class in bits 0..3, alternative in 8..11, bit 15: no hyperdrive
};
using HullSource = std::function<std::optional<HullData>(std::uint32_t model)>;

// What the arrival spawn needs of the world; the navigator builds it.
struct Context {
    std::vector<std::uint32_t> places;  // anchors where bulk carriers may park
    const sector::Tables& sectors;
    const galaxy::Tables& galaxy;
    HullSource spec;
    std::vector<std::uint32_t> excluded;  // never chosen as a neighbour
    std::uint32_t system = 0;
    std::uint32_t size_class = 0;  // the record's class word >> 6, unclamped
    std::uint32_t economy = 0;     // the record's byte 4
    std::uint16_t tech_level = 0;
    std::uint32_t station_count = 0;  // anchors 0 .. station_count - 1 are the stations
};

// What a planned ship is.
enum class Entry : std::uint8_t { Arriving = 0, Docked = 2, Parked = 3, Leader = 4, Wingman = 5 };

// One planned ship of the arrival spawn.
struct Spawned {
    std::uint32_t placed = 0;  // 1: belongs to `anchor`
    std::uint32_t anchor = 0;
    std::uint32_t has_route = 0;  // 1 for arriving traders
    std::uint32_t system = 0;     // an arriving trader's neighbouring system
    Outfit outfit{};              // for an arriving trader, `fuel` is what is left after its jump
    std::uint8_t has_bounty_code = 0;
    std::uint8_t bounty_code = 0;
    Entry entry = Entry::Arriving;

    friend bool operator==(const Spawned&, const Spawned&) = default;
};

// Answers whether the station at an anchor index takes one more docked ship (and counts it).
using BayCheck = std::function<bool(std::uint32_t anchor)>;

// The outfit of model `model` for outfit `kind`; none (and no draw) without hull data.
std::optional<Outfit> outfit(std::uint8_t kind, std::uint32_t model, const Context& ctx, RandomState& rng);
// A model drawn from list `kind` (beyond 18 an empty list, model 0), outfitted for `kind`.
std::optional<Outfit> create(std::uint32_t kind, const Context& ctx, RandomState& rng);
// The arriving traders' and bay ships' model: list 2 x size class + 1, the range cut to
// (economy x length) >> 2 below economy 4. One draw; 0 when the index is outside the list.
std::uint32_t trader_model(const Context& ctx, RandomState& rng);

std::optional<Spawned> trader(const Context& ctx, RandomState& rng);
std::optional<Spawned> bay_ship(const Context& ctx, RandomState& rng, const BayCheck& bay_check);
std::vector<Spawned> pirates(const Context& ctx, RandomState& rng);
// The whole plan for pirate level `pirate_level` and trade level `trade_level`.
std::vector<Spawned> run(const Context& ctx, std::uint32_t pirate_level, std::uint32_t trade_level, RandomState& rng,
                         const BayCheck& bay_check);

// One neighbour search for a ship of `mass` with `drive_class` and `fuel`.
struct Candidate {
    bool found = false;
    std::uint32_t system = 0;     // the neighbour when found
    std::uint32_t time = 0;       // the jump time, 1/65,536 day
    std::uint16_t range = 0;      // the drive's range for this mass
    std::uint8_t fuel_left = 0;
    std::uint32_t probed = 0;     // the last system looked at; 0 when none was given

    friend bool operator==(const Candidate&, const Candidate&) = default;
};
Candidate candidate(const galaxy::Tables& galaxy, const sector::Tables& sectors, std::span<const std::uint32_t> excluded,
                    std::uint32_t current, RandomState& rng, std::int32_t mass, std::int8_t drive_class,
                    std::uint8_t fuel, std::uint32_t mode);
// Up to four searches with modes 1, 1, 0, 0; `probed` is the last non-zero system over all.
Candidate jump_words_attempt(const galaxy::Tables& galaxy, const sector::Tables& sectors,
                             std::span<const std::uint32_t> excluded, std::uint32_t current, RandomState& rng,
                             std::int32_t mass, std::int8_t drive_class, std::uint8_t fuel);

// A ship's way out of the system: `jump_words_attempt`'s result as the hyperspace words of
// a ship leaving (destination, jump time, range; `post_mode` stays 0, as `NpcShip::jump_out`
// stores the ship's own AI code there), with the fuel left and the last system probed.
struct JumpWords {
    bool found = false;
    object_record::HyperspaceWords words{};
    std::uint8_t fuel_left = 0;
    std::uint32_t probed = 0;

    friend bool operator==(const JumpWords&, const JumpWords&) = default;
};
JumpWords jump_words(const galaxy::Tables& galaxy, const sector::Tables& sectors, std::span<const std::uint32_t> excluded,
                     std::uint32_t current, RandomState& rng, std::int32_t mass, std::int8_t drive_class,
                     std::uint8_t fuel);

// A docked ship's stay in seconds from the xor value x: (x >> 28) days and (x << 4) / 49,700.
double docked_stay(std::uint32_t x);

}  // namespace orv_core::spawn

namespace orv_core::npc {

// The ship description of a model, or none.
using SpecSource = std::function<std::optional<ships::ShipSpec>(std::uint32_t model)>;

// Places an arrival plan around the anchor nearest `reference`; each ship draws from its
// own generator seeded by the plan position, names and ids count the ships made.
std::vector<NpcShip> spawn_plan(const Triple64& reference, std::span<const Anchor> anchors,
                                std::span<const spawn::Spawned> plan, const SpecSource& specs);

// The direct spawn's counts.
struct Counts {
    std::uint32_t traders = 0;
    std::uint32_t docked = 0;
    std::uint32_t parked = 0;
    std::uint32_t pirates = 0;
    std::uint32_t police = 0;  // 0 or 1

    friend bool operator==(const Counts&, const Counts&) = default;
};
Counts counts_with_places(const galaxy::Details& levels, std::uint32_t stations, RandomState& rng);

inline constexpr std::uint32_t kSpawnRespawn = 0x1;
inline constexpr std::uint32_t kSpawnPiratesAhead = 0x100;
inline constexpr std::uint32_t kSpawnArrival = 0x10000;

// The direct spawn: at most 40 ships (the police ship beyond), all drawing from `rng`.
std::vector<NpcShip> spawn(const Triple64& reference, const Vector& heading, std::span<const Anchor> anchors,
                           const galaxy::Details& levels, std::uint32_t size_class, RandomState& rng,
                           std::uint32_t flags, const SpecSource& specs);

// A model for role kind `role` (a Role's number), drawn from its list.
std::uint32_t model_for(std::uint8_t role, std::uint32_t size_class, RandomState& rng);
// A model from list t + 2 min(s, 4) for t below 2, else t; 19 and above read list 0.
std::uint32_t model_for_type(std::uint64_t list, std::uint32_t size_class, RandomState& rng);
// The same list's entry (fraction x length) >> 16; no draw.
std::uint32_t model_for_fraction(std::uint64_t list, std::uint32_t size_class, std::uint16_t fraction);

// Single ships of the mission scripts: a Trader holding still, an attacking Pirate and a
// still unarmed object named without a number.
NpcShip script_ship(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& placement, RandomState& rng);
NpcShip script_attacker(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& placement,
                        RandomState& rng);
NpcShip script_object(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& placement, RandomState& rng);
// A trader docked at `station` for `stay` seconds.
NpcShip pad_trader(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& placement, std::uint64_t station,
                   RandomState& rng, double stay);
// A contract's target arriving at `arrival` and heading for `head_for`.
NpcShip contract_target(const ships::ShipSpec& spec, std::uint32_t index, const Triple64& arrival,
                        const Triple64& head_for, std::uint64_t station, std::uint32_t contract, RandomState& rng);

}  // namespace orv_core::npc
