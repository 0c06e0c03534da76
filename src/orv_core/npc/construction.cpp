/*
 * Builds a non-player ship from a hull's data, a role and the caller's random state, and
 * translates between numeric AI codes and the ship's State. `create` draws in a fixed sequence and
 * hands the result of `laser_code` to `fit_equipment`, because the laser's mass comes off the hold
 * before anything else is fitted. The number of draws depends on role and hull, so adding,
 * dropping or moving one changes what is drawn afterwards from the same state. `set_ai` and
 * `ai_state` translate in opposite directions through one table, and `apply_outfit` overwrites the
 * drawn gear with a given outfit.
 */
#include "orv_core/npc/construction.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/spawn_tables.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv_core::npc {

namespace {

constexpr std::uint32_t kEquipmentBase = 0x40000000;   // 0x4000 in the high half
// Already contains kEquipmentBase, so it is assigned whole, while kEcmPlain is a lone bit that has
// to be ORed into the word.
constexpr std::uint32_t kEcmStrong = 0x40800000;       // the word with the ECM of bit 23
constexpr std::uint32_t kEcmPlain = 0x00080000;        // the ECM of bit 19
constexpr std::uint32_t kRareEquipment = 0x04000000;

// The state each DOS AI code stands for; none for the unmapped codes.
constexpr std::optional<State> kCodeStates[] = {
    State::Transit, State::Attack,  State::Attack, State::Pass,   State::Attack, State::Attack,  // 0..5
    State::Hold,    State::Depart,  State::Transit, State::Trading, State::Escort, State::Escort,  // 6..11
    State::Evade,   State::Hold,    State::Hold,   State::Hold,   std::nullopt,  State::Jump,    // 12..17
    State::Jump,    std::nullopt,   std::nullopt,  std::nullopt,  std::nullopt,  State::Hold,    // 18..23
    std::nullopt,   std::nullopt,   std::nullopt,  std::nullopt,  std::nullopt,  State::Flee,    // 24..29
    std::nullopt,   State::Launch,  State::Docked, State::Launch, std::nullopt,  State::Approach,  // 30..35
    State::Docked,                                                                                // 36
};

// The code `ai_state` gives for a state whose stored code does not fit, by state.
constexpr std::uint8_t kDefaultCodes[] = {
    0,   // Transit
    9,   // Trading
    35,  // Approach
    32,  // Docked
    31,  // Launch
    7,   // Depart
    6,   // Hold
    10,  // Escort
    1,   // Attack
    3,   // Pass
    12,  // Evade
    29,  // Flee
    17,  // Jump
    28,  // Dead
    0,   // Escaped
};

// Codes past the end of the table and codes with an empty slot give the same answer, none; 28, the
// default for Dead, is one of the empty slots.
std::optional<State> state_of_code(std::uint8_t code) {
    if (code >= std::size(kCodeStates)) return std::nullopt;
    return kCodeStates[code];
}

// A Pirate's bounty by bits 12..15 of its draw.
std::uint32_t pirate_bounty(std::uint16_t draw) {
    // Only the top four bits count: 0..11 pay nothing, so three draws in four give no bounty. A
    // draw of 0xD000 has code 13 and pays kBounties[1], 100.
    constexpr std::uint32_t kBounties[] = {50, 100, 125, 150};
    const std::uint32_t code = (draw >> 12) & 15;
    return code < 12 ? 0 : kBounties[code - 12];
}

double turn_rate_of(std::uint32_t model) {
    if (model < 53) return 1.2;
    if (model < 59) return 0.6;
    return 0.3;
}

}  // namespace

std::optional<std::uint8_t> laser_code(Role role, const ships::ShipSpec& spec, RandomState& rng) {
    if (spec.laser_mount <= 0) return std::nullopt;
    switch (role) {
        case Role::Trader:
        case Role::Shuttle: return std::nullopt;
        case Role::Police:
        case Role::Military: return 0x91;
        case Role::Pirate: return 0x88;
        case Role::Videveze: break;
    }
    const std::uint32_t r = rng.pick_step();
    // The scaled draw adds 0..50; r = 0x8000 adds 25 and gives 203, which a capacity of 100 turns
    // into a value of 20,300 for the grade lookup.
    const std::uint32_t factor = 178 + ((r * 51) >> 16);  // 178..228
    const std::uint32_t value = fixed::wrapping_mul(factor, std::uint32_t{spec.capacity});
    const std::uint8_t code = spawn::kLaserGrades[spawn::laser_grade(value)].code;
    // A grade with code 0 means no laser, and it is reported as none so that `create` does not
    // charge the hold for a laser mass.
    if (code == 0) return std::nullopt;
    return code;
}

Equipment fit_equipment(const ships::ShipSpec& spec, Role role, bool laser_fitted, std::uint8_t laser_code,
                        RandomState& rng) {
    // The free tonnage is counted signed: a laser heavier than the hold leaves nothing
    // free rather than wrapping round to a huge hold.
    std::int32_t free = spec.capacity;
    // The code is read only when a laser is fitted; `create` passes 0 as a filler otherwise.
    if (laser_fitted) free -= spawn::laser_mass(laser_code);

    Equipment out;
    out.general = kEquipmentBase;
    if (free >= 2) {
        const std::uint16_t v = rng.pick_step();
        // A quarter of the draws give the strong ECM, half the plain one and a quarter none.
        // Either one takes two tonnes, which leaves less room for the missiles below.
        if (v >= 0xC000) {
            free -= 2;
            out.general = kEcmStrong;
        } else if (v >= 0x4000) {
            free -= 2;
            out.general |= kEcmPlain;
        }
    }

    std::int32_t count = 0;
    if (spec.missile_mountings > 0) {
        const std::uint32_t v = rng.pick_step();
        // Scales the draw to 0..mountings inclusive: 4 mountings and v = 0x8000 give 5 * 32768 >>
        // 16 = 2. The cap of 8 keeps the count inside the ten pylons.
        count = static_cast<std::int32_t>(((std::min<std::uint32_t>(spec.missile_mountings, 8) + 1) * v) >> 16);
    }

    // The missile code is drawn whether or not any missile is fitted.
    const std::uint16_t quality = rng.pick_step();
    if (free > 0 && count > 0) {
        // Each missile takes one tonne, so the hold can cut the count: 3 drawn with 2 tonnes free
        // fits 2. They fill the pylons from 0 up, all with the same code.
        const std::int32_t fitted = std::min(free, count);
        const std::uint8_t code = spawn::missile_code(quality >> 12);
        for (std::int32_t i = 0; i < fitted; ++i) out.pylons[static_cast<std::size_t>(i)] = code;
        free -= fitted;
    }

    if (role != Role::Police && free > 3) {
        const std::uint16_t v = rng.pick_step();
        // Passes for 1024 of the 65536 values, one draw in 64.
        if (v >= 0xFC00) out.general |= kRareEquipment;
    }
    return out;
}

NpcShip NpcShip::create(const ships::ShipSpec& spec, Role role, const Triple64& position, const Triple64& anchor,
                        RandomState& rng) {
    // s1 and s2 are drawn before the laser and equipment but used only further down; moving these
    // draws next to their use would change the whole ship.
    const std::uint16_t s1 = rng.pick_step();
    const std::uint16_t s2 = rng.pick_step();
    const std::optional<std::uint8_t> laser = laser_code(role, spec, rng);
    const Equipment equipment = fit_equipment(spec, role, laser.has_value(), laser.value_or(0), rng);
    const std::uint16_t s3 = rng.pick_step();
    std::uint32_t bounty = 0;
    if (role == Role::Pirate) bounty = pirate_bounty(rng.pick_step());

    NpcShip ship;
    ship.model = spec.model;
    ship.role = role;
    ship.name = spec.name;
    ship.type_name = spec.name;
    ship.position = position;
    ship.forward = {0, 0, 1};
    ship.up = {0, 1, 0};
    ship.radius = spec.radius;
    ship.collision_radius = spec.collision_radius;

    // Only the low byte of the shield value counts here, so the product is at most 1020 and fits
    // the word.
    const auto shields = static_cast<std::uint16_t>(4 * (spec.shield & 0xFF));
    ship.damage.shields = shields;
    ship.damage.shields_max = shields;
    // A full hull of 4 x mass, held to the 16-bit word.
    ship.damage.hull = spec.mass >= 16384 ? 65535 : static_cast<std::uint16_t>(4 * spec.mass);
    ship.damage.mass = spec.mass;
    ship.shield_strength = static_cast<std::int16_t>(spec.shield);
    ship.rating = spec.rating;
    ship.cargo = spec.capacity;

    // Attackers start hostile and in Attack. The other roles start in Hold, with the anchor, orbit
    // radius and phase set below.
    const bool attacker = role == Role::Pirate || role == Role::Videveze;
    ship.state = attacker ? State::Attack : State::Hold;
    ship.hostile = attacker;
    ship.anchor = anchor;
    // Gives 2,500,000 up to 3,499,984; s2 = 0x8000 gives exactly 3,000,000. The 64-bit product is
    // needed because s2 * 1,000,000 can exceed 32 bits.
    ship.orbit_radius = static_cast<double>(2'500'000 + ((std::uint64_t{s2} * 1'000'000) >> 16));
    ship.phase = static_cast<double>(s1) / 65536.0 * 2.0 * std::numbers::pi;
    // A negative thrust counts as 0 and a mass below 1 as 1, which avoids a division by zero.
    // Thrust 1000 and mass 10 give 7100; a hull with no thrust still gets the floor of 2000.
    const double top = 71.0 * std::max<double>(spec.thrust, 0) / std::max<double>(spec.mass, 1);
    ship.max_speed = std::clamp(top, 2000.0, 80000.0);
    ship.accel = ship.max_speed / 3.0;
    ship.turn_rate = turn_rate_of(spec.model);
    ship.limits = spec.limits;
    ship.motion.model = spec.model;
    ship.motion.drift = 60;

    ship.laser = laser;
    ship.guns.energy = std::uint32_t{spawn::drive_byte(spec.drive)} << 24;
    ship.general = equipment.general;
    ship.pylons = equipment.pylons;
    // One draw seeds both words of the ship's own missile generator. The shift leaves the low 13
    // bits of b to the constant, so b is non-zero even when s3 is 0.
    ship.missile_rng.a = s3;
    ship.missile_rng.b = (std::uint32_t{s3} << 13) ^ 0x456789ABu;
    ship.think_tics = 49710;
    ship.bounty = bounty;
    ship.class_flags = spec.class_flags;
    ship.drive = spec.drive;
    return ship;
}

// Ship indices are stored with 16 added: word 16 is ship 0 and 4095 is ship 4079. Other words, 0
// and negatives included, give the default target.
NpcShip::ScriptTarget NpcShip::ScriptTarget::from_word(std::int32_t word) {
    if (word == 1) return {Kind::Player, 0};
    if (word >= 16 && word <= 4095) return {Kind::Ship, static_cast<std::uint32_t>(word - 16)};
    return {};
}

// An unmapped code returns before anything is written, so the ship keeps its state, targets and
// stored code.
void NpcShip::set_ai(std::uint8_t code, ScriptTarget target) {
    const std::optional<State> next = state_of_code(code);
    if (!next) return;
    ai_code = code;
    state = *next;
    using Kind = ScriptTarget::Kind;
    switch (*next) {
        case State::Attack:
        case State::Pass:
            // A ship target leaves `hostile` as it was. Any other target, the default one
            // included, makes the ship hostile and clears `npc_target`, so an earlier ship target
            // cannot linger.
            if (target.kind == Kind::Ship) {
                npc_target = target.ship;
            } else {
                hostile = true;
                npc_target.reset();
            }
            break;
        case State::Hold:  // holds where it is
            anchor = position;
            orbit_radius = 0;
            break;
        case State::Trading:
            // With the default target neither test matches, and the earlier `npc_target` stays.
            if (target.kind == Kind::Ship) npc_target = target.ship;
            if (target.kind == Kind::Player) npc_target.reset();
            break;
        case State::Escort:
            if (target.kind == Kind::Ship) leader = target.ship;
            // Escorting the player is expressed as having no leader, with the formation offset
            // zeroed.
            if (target.kind == Kind::Player) {
                leader.reset();
                formation = {0, 0, 0};
            }
            break;
        default: break;
    }
}

std::uint8_t NpcShip::ai_state() const {
    // Several codes share one state, so the stored code is returned while it still maps to the
    // current state. After `set_ai(5)` this gives 5, not Attack's default of 1; if the state has
    // since become Flee, it gives 29.
    if (ai_code && state_of_code(*ai_code) == state) return *ai_code;
    // Indexed by the enum's value, so the table must keep the order of State and gain an entry
    // with each new state.
    return kDefaultCodes[static_cast<std::size_t>(state)];
}

// Pylon 0 receives missile slot 1 and so on, so `pylons` must hold at least one fewer than the
// outfit's slots.
void NpcShip::apply_outfit(const spawn::Outfit& outfit) {
    laser = outfit.laser != 0 ? std::optional<std::uint8_t>{outfit.laser} : std::nullopt;
    general = outfit.equipment;
    drive = outfit.drive;
    cargo_fuel = outfit.fuel;
    // Slot 0 of the outfit is never filled.
    std::copy(outfit.missiles.begin() + 1, outfit.missiles.end(), pylons.begin());
}

// Right is up x forward: the vectors set by `create` give (1, 0, 0). Only right is normalised; up
// and forward are returned as stored.
Axes NpcShip::axes() const {
    Vector right = {up[1] * forward[2] - up[2] * forward[1], up[2] * forward[0] - up[0] * forward[2],
                    up[0] * forward[1] - up[1] * forward[0]};
    const double length = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
    // Parallel or zero vectors have no usable cross product, so a fixed axis replaces a division
    // by almost zero.
    if (length < 1e-9)
        right = {1, 0, 0};
    else
        for (double& c : right) c /= length;
    return {right, up, forward};
}

std::uint32_t NpcShip::hull_per_mille() const {
    if (damage.mass == 0) return 0;
    // A hull point is a quarter of a mass unit, so 250 stands for 1000 / 4: mass 100 with hull 200
    // gives 500.
    return std::uint32_t{damage.hull} * 250 / damage.mass;
}

std::uint32_t NpcShip::shield_percent() const {
    if (damage.shields_max == 0) return 0;
    return std::uint32_t{damage.shields} * 100 / damage.shields_max;
}

}  // namespace orv_core::npc
