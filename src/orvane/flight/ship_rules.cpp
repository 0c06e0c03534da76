// The DOS game's ship-system rules on the player record (declared in flight.hpp).
#include "orvane/flight/flight.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/collision.hpp"

#include <algorithm>
#include <limits>

namespace orvane::flight {

using namespace orv_core::fixed;
using damage::SystemEvent;
using damage::SystemEventKind;

namespace {

// Per drive class 0..14: the drive's mass when it breaks down or is hit, its mass when a
// mis-jump wrecks it (classes 2..4 differ), and the internal tank's capacity in charge
// (0x20000000 a unit of fuel; class 9 holds the whole 32-bit range).
struct DriveRow {
    std::uint16_t mass;
    std::uint16_t misjump_mass;
    std::uint32_t tank;
};
constexpr DriveRow kDrives[] = {
    {0, 0, 0},
    {4, 4, 0x20000000},
    {10, 6, 0x20000000},
    {25, 12, 0x40000000},
    {45, 24, 0x60000000},
    {80, 80, 0x80000000},
    {150, 150, 0xA0000000},
    {250, 250, 0xC0000000},
    {400, 400, 0xE0000000},
    {600, 600, 0xFFFFFFFF},
    {6, 6, 0x20000000},
    {12, 12, 0x40000000},
    {24, 24, 0x60000000},
    {36, 36, 0x80000000},
    {0, 0, 0x20000000},
};
constexpr std::size_t kDriveClasses = std::size(kDrives);

// A class above 14 breaks down with no mass and has no tank.
std::uint16_t drive_mass(std::uint8_t drive) { return drive < kDriveClasses ? kDrives[drive].mass : 0; }
std::uint32_t tank_capacity(std::uint8_t drive) { return drive < kDriveClasses ? kDrives[drive].tank : 0; }

constexpr std::uint32_t kFuelUnit = 0x20000000;
constexpr std::uint32_t kFullMargin = 0x1999999;  // 5% of a unit
constexpr std::size_t kHydrogen = 19;             // the fuel of classes 0..9, and the scoop's
constexpr std::size_t kHeavyFuel = 20;            // the fuel of classes 10 and above
constexpr std::size_t kSpentFuel = 29;            // one unit per unit of slot-20 fuel burnt
constexpr std::size_t kDriveWreck = 30;           // the mass of a broken drive
constexpr std::size_t kHoldSlots = 38;
constexpr std::int32_t kServicePeriod = 108000;

constexpr std::uint32_t kFasterCooling = 1u << 0;
constexpr std::uint32_t kAutoRefill = 1u << 1;
constexpr std::uint32_t kFullRegeneration = 1u << 28;
constexpr std::uint32_t kHeatShielding = 1u << 30;
constexpr std::uint32_t kSelfRepair = 1u << 31;

// The hull's full strength from its mass: 4 per tonne, 65,535 from 16,384 tonnes.
std::uint16_t hull_strength(std::uint16_t mass) {
    return mass >= 16384 ? std::uint16_t{65535} : static_cast<std::uint16_t>(mass * 4);
}

std::uint32_t bit(std::uint32_t n) { return 1u << n; }

// An equipment bit from a pick: 16..31 and 0..12, never 13..15.
std::uint8_t equipment_pick(std::uint16_t pick) {
    return static_cast<std::uint8_t>(((std::uint32_t{pick} * 29) >> 16) ^ 16);
}

std::uint8_t fuel_slot(std::uint8_t drive) { return drive < 10 ? kHydrogen : kHeavyFuel; }

// A hull's own limits: (-R, R, -R, R, F, R) from its forward and (negative) reverse thrust.
ThrustLimits hull_limits(const orv_core::ships::ShipStats& stats) {
    const std::int16_t f = stats.forward_thrust(), r = stats.reverse_thrust();
    const auto minus_r = static_cast<std::int16_t>(wrapping_neg(std::int32_t{r}));
    return {minus_r, r, minus_r, r, f, r};
}

}  // namespace

// The DOS engine lengthens a shorter hold to 30 or 31 slots when it adds to slot 29 or 30;
// a saved hold has none or 38 slots, so every short hold grows to 38 here.
void lengthen_hold(std::vector<std::uint16_t>& hold) {
    if (hold.size() < kHoldSlots) hold.resize(kHoldSlots, 0);
}

std::uint32_t thrust_sum(std::int16_t t0, std::int16_t t1, std::int16_t t2) {
    return unsigned_abs(t0) + unsigned_abs(t1) + unsigned_abs(t2);
}

namespace {

// Adds to slot 29 or 30 as a 16-bit word.
void add_to_slot(std::vector<std::uint16_t>& hold, std::size_t slot, std::uint16_t units) {
    lengthen_hold(hold);
    hold[slot] = static_cast<std::uint16_t>(hold[slot] + units);
}

}  // namespace

HitResult Flight::take_damage(std::uint32_t amount, std::uint16_t mass) {
    if (hull[1] == 0) {
        const std::uint16_t h = hull_strength(std::max<std::uint16_t>(mass, 1));
        hull = {h, h};
    }
    if (shields[1] == 0 && loadout.shield_generators != 0) {
        const auto s = static_cast<std::uint16_t>(loadout.shield_generators * 64);
        shields = {s, s};
    }
    hull_display = 30;
    const std::uint16_t s = std::min(shields[0], shields[1]);
    const std::uint16_t h = std::min(hull[0], hull[1]);
    // The DOS engine compares the low 16 bits of the amount, so a huge crash could do
    // nothing at all; every amount above the words' range counts as their maximum here.
    const auto d = static_cast<std::uint16_t>(std::min<std::uint32_t>(amount, 65535));
    if (s >= d) {
        shields[0] = static_cast<std::uint16_t>(s - d);
        hull[0] = h;
        return {0, hull[0]};
    }
    const auto rest = static_cast<std::uint16_t>(d - s);
    shields[0] = 0;
    if (rest >= h) {
        hull[0] = 0;
        return {2, 0};
    }
    hull[0] = static_cast<std::uint16_t>(h - rest);
    return {1, hull[0]};
}

HitResult Flight::take_contact_damage(const orv_core::collision::Sweep& contact, std::uint16_t mass) {
    if (contact.total <= 0) return {255, hull[0]};
    const auto amount = static_cast<std::uint32_t>(std::min<std::int64_t>(contact.total, 4294967295));
    return take_damage(amount, mass);
}

std::uint32_t Flight::take_damage_with_systems(std::uint32_t amount, std::uint16_t mass) {
    const HitResult hit = take_damage(amount, mass);
    std::uint32_t kind = 255, detail = 0;
    if (hit.code == 1) {
        const std::uint32_t q = std::max<std::uint32_t>(hit.hull / 4u, 1);
        bool struck = amount >= q;
        if (!struck) {
            const std::uint64_t chance = std::min<std::uint64_t>(std::uint64_t{amount} * 32768 / q, 65535);
            struck = random.pick_step() < chance;
        }
        if (struck) {
            const std::uint16_t roll = random.pick_step();
            const auto index = static_cast<std::uint8_t>((std::uint32_t{random.pick_step()} * 6) >> 16);
            if (const auto event = apply_subsystem_roll(roll, index)) {
                kind = static_cast<std::uint32_t>(event->kind);
                detail = event->index;
            }
        }
    }
    return hit.code | kind << 8 | detail << 16;
}

std::optional<SystemEvent> Flight::apply_subsystem_roll(std::uint16_t roll, std::uint8_t index) {
    if (roll >= 21845) {
        if (loadout.general == 0) return std::nullopt;
        // Missed picks keep their steps of the generator.
        for (int i = 0; i < 29; ++i) {
            const std::uint8_t b = equipment_pick(random.pick_step());
            if ((loadout.general & bit(b)) == 0) continue;
            loadout.general &= ~bit(b);
            damage.equipment |= bit(b);
            return SystemEvent{SystemEventKind::EquipmentDamaged, b};
        }
        return std::nullopt;
    }
    if (roll < 2184) {
        const std::uint8_t old = combat.drive;
        combat.drive = 0;
        loadout.drive = 0;
        combat.energy = 0;
        add_to_slot(hold, kDriveWreck, drive_mass(old));
        return SystemEvent{SystemEventKind::DriveDamaged, 0};
    }
    if (roll < 7281) {
        if (combat.drive == 0) return SystemEvent{SystemEventKind::DriveDamaged, 0};
        const std::uint8_t old = combat.drive;
        combat.drive = 1;
        loadout.drive = 1;
        // The DOS engine adds T1 - 4 as a 16-bit word, which wraps for a drive lighter than
        // the class 1 left behind; such a drive adds nothing here, as the mis-jump does.
        if (drive_mass(old) >= 4) add_to_slot(hold, kDriveWreck, static_cast<std::uint16_t>(drive_mass(old) - 4));
        return SystemEvent{SystemEventKind::DriveDamaged, 0};
    }
    if (index > 5 || !damage.thrusters) return std::nullopt;
    (*damage.thrusters)[index] = 0;
    return SystemEvent{SystemEventKind::ThrusterDamaged, index};
}

namespace {

// A draw of `cost` from `charge` on the record's tank; the tank refills itself from the
// hold with automatic refill fitted. True when it has just run dry for the first time.
bool draw(Flight& f, std::uint32_t charge, std::uint32_t cost) {
    if (charge > cost) {
        f.combat.energy = charge - cost;
        f.damage.engine_failed = false;
        return false;
    }
    f.combat.energy = 0;
    const std::size_t slot = fuel_slot(f.combat.drive);
    if ((f.loadout.general & kAutoRefill) != 0 && slot < f.hold.size() && f.hold[slot] != 0) {
        --f.hold[slot];
        if (slot == kHeavyFuel) add_to_slot(f.hold, kSpentFuel, 1);
        f.combat.energy = kFuelUnit;
        return false;
    }
    f.damage.engine_failed = true;
    if (f.damage.fuel_empty) return false;
    f.damage.fuel_empty = true;
    return true;
}

}  // namespace

bool Flight::charge_shot(std::uint32_t charge, std::uint32_t cost) { return draw(*this, charge, cost); }

bool Flight::spend_thrust_energy(std::uint32_t seconds, std::int16_t mass, std::uint32_t thrust) {
    const std::int32_t per_second = sar32(wrapping_mul(std::int32_t{mass}, static_cast<std::int32_t>(thrust)), 9);
    const std::uint32_t cost = wrapping_mul(static_cast<std::uint32_t>(per_second), seconds);
    return draw(*this, combat.energy, cost);
}

Refuel Flight::refuel_from_hold() {
    const std::uint32_t cap = tank_capacity(combat.drive);
    if (cap == 0 || combat.energy >= cap - std::min(cap, kFullMargin)) return Refuel::AlreadyFull;
    const std::size_t slot = fuel_slot(combat.drive);
    if (slot >= hold.size() || hold[slot] == 0) return Refuel::NoFuel;
    --hold[slot];
    if (slot == kHeavyFuel) add_to_slot(hold, kSpentFuel, 1);
    damage.engine_failed = false;
    damage.fuel_empty = false;
    const std::uint64_t next = std::uint64_t{combat.energy} + kFuelUnit;
    if (next > cap) {
        combat.energy = cap;
        return Refuel::NowFull;
    }
    combat.energy = static_cast<std::uint32_t>(next);
    return Refuel::Moved;
}

bool Flight::scoop_hydrogen(std::uint32_t limit) {
    std::uint64_t total = 0;
    for (std::uint16_t n : hold) total += n;
    if (total >= limit) return false;
    lengthen_hold(hold);
    if (hold[kHydrogen] != 65535) ++hold[kHydrogen];
    return true;
}

PlayerEvents Flight::player_events(std::uint32_t seconds, std::uint8_t flight_mode,
                                   const orv_core::ships::ShipStats& stats, std::uint32_t thrust) {
    PlayerEvents out;
    if (seconds == 0) return out;
    const bool frozen = flight_mode == 2;
    const std::uint32_t general = loadout.general;

    hull_display -= std::min(hull_display, seconds & 0xFFFF);
    if (hull_heat != 0) {
        const std::uint64_t cooled = std::uint64_t{seconds} * ((general & kHeatShielding) != 0 ? 512 : 128);
        hull_heat = static_cast<std::uint32_t>(hull_heat - std::min<std::uint64_t>(hull_heat, cooled));
    }
    if (auto event = service_events(seconds)) out.events.push_back(*event);
    const std::uint32_t u = frozen ? 0 : seconds;

    if (!damage.thrusters) damage.thrusters = hull_limits(stats);
    combat.cooling_booster = (general & kFasterCooling) != 0;
    if (!frozen) {
        const std::uint64_t cooled = std::uint64_t{seconds} * ((general & kFasterCooling) != 0 ? 4096 : 1024);
        const auto step = static_cast<std::uint16_t>(std::min<std::uint64_t>(cooled, 65535));
        combat.heat = static_cast<std::uint16_t>(combat.heat - std::min(combat.heat, step));
    }

    const auto mass = static_cast<std::uint16_t>(stats.mass);
    const std::uint16_t m = hull_strength(mass);
    if (shields[0] < shields[1]) {
        const std::uint32_t shift = (general & kFullRegeneration) != 0 ? 5 : 6;
        const std::uint64_t gain = (std::uint64_t{u} * shields[1]) >> shift;
        shields[0] = static_cast<std::uint16_t>(std::min<std::uint64_t>(shields[0] + gain, shields[1]));
    }
    if (m != 0 && hull[1] == 0) hull = {m, m};
    // The DOS engine also "repairs" a hull of mass 0 to 0; the repair waits for a mass here.
    if ((general & kSelfRepair) != 0 && m != 0 && hull[0] != m)
        hull[0] = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{hull[0]} + u, m));

    if (!frozen) out.fuel_warning = spend_thrust_energy(seconds, stats.mass, thrust);
    return out;
}

std::optional<SystemEvent> Flight::service_events(std::uint32_t seconds) {
    // The timer is kept unsigned but counted as a signed word: the default 4294967295 is
    // -1 and starts a period at once.
    const std::int32_t left = wrapping_sub(static_cast<std::int32_t>(damage.service_timer), static_cast<std::int32_t>(seconds));
    if (left > 0) {
        damage.service_timer = static_cast<std::uint32_t>(left);
        return std::nullopt;
    }
    damage.service_timer = static_cast<std::uint32_t>(wrapping_add(left, kServicePeriod));
    // The counters wrap below 0, as in the DOS engine: from then on nothing fails.
    auto& [equipment_counter, drive_counter] = damage.service_counters;
    --equipment_counter;
    --drive_counter;

    orv_core::RandomState words = random;
    const std::uint32_t r = words.xor_step();
    if ((r & 0xFF) > equipment_counter && loadout.general != 0) {
        for (int i = 0; i < 29; ++i) {
            const std::uint8_t b = equipment_pick(words.pick_step());
            if ((loadout.general & bit(b)) == 0) continue;
            random = words;
            loadout.general &= ~bit(b);
            damage.equipment |= bit(b);
            return SystemEvent{SystemEventKind::EquipmentFailure, b};
        }
    }
    const std::uint32_t w0 = words.xor_step();
    random = words;
    if ((w0 & 0xFF) > drive_counter && combat.drive != 0) {
        const std::uint8_t old = combat.drive;
        combat.drive = 0;
        loadout.drive = 0;
        combat.energy = 0;
        add_to_slot(hold, kDriveWreck, drive_mass(old));
        return SystemEvent{SystemEventKind::DriveFailure, 0};
    }
    return std::nullopt;
}

void Flight::misjump_drive() {
    if (combat.drive < kDriveClasses && kDrives[combat.drive].misjump_mass >= 4)
        add_to_slot(hold, kDriveWreck, static_cast<std::uint16_t>(kDrives[combat.drive].misjump_mass - 4));
    combat.drive = 1;
    loadout.drive = 1;
}

bool Flight::jettison(std::size_t slot) {
    if (slot >= hold.size() || hold[slot] == 0) return false;
    --hold[slot];
    return true;
}

ThrustLimits Flight::limits(const std::optional<orv_core::ships::ShipStats>& stats) const {
    if (damage.engine_failed) return {};
    if (damage.thrusters) return *damage.thrusters;
    if (stats) return hull_limits(*stats);
    return {4905, -4905, 4905, -4905, 16350, -4905};
}

}  // namespace orvane::flight
