/*
 * Holds the fixed item table and answers questions about a fit by scanning it: what it weighs,
 * which items are present and how often, how much cargo room is left, and what a station offers. A
 * Loadout stores codes, bits and counters rather than items, so weighing and validation go back to
 * the table, keyed by kind and code together. Gun mounts are no part of the loadout and are passed
 * to the methods that weigh or count guns. Reading from JSON fills the fields without judging
 * them, so validate has to run before loaded codes and counts are relied on.
 */
#include "orv_core/world/equipment.hpp"

#include "orv_core/json/arrays.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <algorithm>
#include <limits>

namespace orv_core::equipment {

namespace {
using K = Kind;
}  // namespace

// The catalogue in the DOS game's order: name, price, resale, mass, code, tech, kind,
// combat. Prices are in the units the station pages multiply by their factor.
const std::array<Item, kItems> kTable = {{
    {"XB13 Dummy Prox. Mine", 1, 1, 1, 192, 255, K::Missile, true},  // 0
    {"XB74 Proximity Mine", 3, 3, 1, 193, 58, K::Missile, true},  // 1
    {"KL760 Homing Missile", 5, 5, 1, 130, 98, K::Missile, true},  // 2
    {"LV111 Smart Missile", 7, 7, 1, 131, 196, K::Missile, true},  // 3
    {"NN500 Naval Missile", 10, 10, 1, 132, 235, K::Missile, true},  // 4
    {"MV1 Assault Missile", 13, 13, 1, 133, 235, K::Missile, true},  // 5
    {"MV2 Assault Missile", 16, 16, 1, 134, 235, K::Missile, true},  // 6
    {"Videveze Missile", 20, 20, 1, 135, 255, K::Missile, true},  // 7
    {"Diriro Missile", 1000, 0, 1, 136, 255, K::Missile, true},  // 8
    {"Nuclear Missile", 1000, 0, 1, 137, 255, K::Missile, true},  // 9
    {"Missile Viewer", 5, 5, 0, 25, 215, K::General, false},  // 10
    {"Auto targetter", 8, 5, 0, 23, 176, K::General, false},  // 11
    {"Chaff Dispenser", 8, 7, 1, 27, 98, K::General, false},  // 12
    {"New Equipment 4", 9, 8, 0, 28, 255, K::General, false},  // 13
    {"Auto Refueller", 10, 8, 1, 17, 137, K::General, false},  // 14
    {"Atmospheric Shielding", 20, 10, 1, 14, 58, K::General, false},  // 15
    {"Navigation computer", 18, 15, 0, 21, 156, K::General, false},  // 16
    {"Combat Computer", 30, 25, 0, 22, 215, K::General, false},  // 17
    {"Laser Cooling Booster", 40, 35, 1, 16, 156, K::General, true},  // 18
    {"Cargo Bay Life Support", 60, 50, 1, 1, 39, K::General, false},  // 19
    {"Scanner", 70, 55, 1, 2, 78, K::General, false},  // 20
    {"1MW Pulse Laser", 90, 70, 1, 136, 78, K::Laser, true},  // 21
    {"Radar Mapper", 100, 90, 1, 6, 176, K::General, false},  // 22
    {"E.C.M. System", 120, 100, 2, 3, 176, K::General, true},  // 23
    {"Automatic Pilot", 140, 120, 1, 5, 117, K::General, false},  // 24
    {"Extra Passenger Cabin", 150, 100, 5, 0, 19, K::Cabin, false},  // 25
    {"Hyperspace Cloud Analyser", 175, 150, 1, 8, 196, K::General, false},  // 26
    {"Shield Generator", 250, 200, 4, 0, 156, K::ShieldGenerator, true},  // 27
    {"5MW Pulse Laser", 300, 270, 3, 145, 117, K::Laser, true},  // 28
    {"Fuel Scoop", 350, 200, 6, 4, 78, K::General, false},  // 29
    {"Cargo Scoop Conversion", 400, 300, 2, 13, 98, K::General, false},  // 30
    {"Interplanetary drive", 500, 450, 4, 1, 98, K::Drive, false},  // 31
    {"MB4 Mining Machine", 650, 600, 30, 17, 215, K::MiningMachine, false},  // 32
    {"1MW Beam Laser", 700, 600, 5, 160, 137, K::Laser, true},  // 33
    {"Class 1 Hyperdrive", 800, 750, 10, 2, 98, K::Drive, false},  // 34
    {"Tractor Beam Cargo Scoop", 950, 950, 1, 26, 196, K::General, false},  // 35
    {"Energy Booster Unit", 1100, 1000, 5, 12, 215, K::General, false},  // 36
    {"30MW Mining Laser", 1200, 1100, 10, 154, 156, K::Laser, true},  // 37
    {"4MW Beam Laser", 1300, 1200, 20, 169, 196, K::Laser, true},  // 38
    {"Naval E.C.M. System", 1500, 1400, 2, 7, 235, K::General, true},  // 39
    {"Hull Auto-Repair System", 1750, 1500, 40, 15, 235, K::General, false},  // 40
    {"Energy Bomb", 1900, 1850, 4, 10, 235, K::General, true},  // 41
    {"Escape Capsule", 2000, 1800, 5, 11, 156, K::General, false},  // 42
    {"20MW Beam Laser", 2500, 2300, 75, 179, 235, K::Laser, true},  // 43
    {"Class 2 Hyperdrive", 1500, 1400, 25, 3, 137, K::Drive, false},  // 44
    {"100MW Beam Laser", 6000, 5600, 200, 188, 196, K::Laser, true},  // 45
    {"Class 3 Hyperdrive", 3000, 2900, 45, 4, 176, K::Drive, false},  // 46
    {"Class 1 Military Drive", 2500, 2400, 6, 10, 215, K::Drive, false},  // 47
    {"Class 4 Hyperdrive", 6000, 5800, 80, 5, 196, K::Drive, false},  // 48
    {"Class 2 Military Drive", 5000, 4800, 12, 11, 235, K::Drive, false},  // 49
    {"Fighter Launch Device", 25000, 20000, 100, 9, 255, K::General, false},  // 50
    {"Class 5 Hyperdrive", 12000, 11500, 150, 6, 215, K::Drive, false},  // 51
    {"Small Plasma Accelerator", 30000, 29000, 500, 198, 215, K::Laser, true},  // 52
    {"Class 3 Military Drive", 10000, 9500, 24, 12, 235, K::Drive, false},  // 53
    {"Class 6 Hyperdrive", 24000, 23000, 250, 7, 215, K::Drive, false},  // 54
    {"Large Plasma Accelerator", 60000, 58000, 900, 207, 215, K::Laser, true},  // 55
    {"Class 7 Hyperdrive", 48000, 46000, 400, 8, 215, K::Drive, false},  // 56
    {"Class 4 Military Drive", 80000, 72000, 36, 13, 255, K::Drive, false},  // 57
    {"Class 8 Hyperdrive", 96000, 92000, 600, 9, 255, K::Drive, false},  // 58
    {"\"Dezedirezo\" fighter", 10000, 9000, 14, 19, 255, K::General, false},  // 59
    {"Transmission jammer", 1000, 9000, 0, 20, 255, K::General, false},  // 60
    {"Military Cameras", 1000, 0, 0, 18, 255, K::General, false},  // 61
    {"Inter-Species Translator", 1000, 0, 0, 24, 255, K::General, false},  // 62
    {"Tracking Device", 1000, 0, 1, 29, 255, K::General, false},  // 63
    {"Vaccine Mining Machine", 1000, 0, 20, 18, 255, K::MiningMachine, false},  // 64
    {"Videveze Laser", 1000, 1000, 50, 213, 255, K::Laser, true},  // 65
}};

namespace {

// The ceiling of both saturating helpers: a mass or price that would pass it stays there instead
// of wrapping round to a small number.
constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
// Cabins and shield generators are held as plain counters with no code to look up, so mass() uses
// these two weights. They have to agree with the masses in table rows 25 and 27, which
// outfitting_with reports.
constexpr std::uint32_t kCabinMass = 5;
constexpr std::uint32_t kShieldMass = 4;

// The second operand is 64 bits wide so that a weight times a count arrives whole.
std::uint32_t add_sat(std::uint32_t a, std::uint64_t b) {
    const std::uint64_t sum = std::uint64_t{a} + b;
    return sum > kMax ? kMax : static_cast<std::uint32_t>(sum);
}
// Widening one factor first gives the full 64-bit product, which two 32-bit factors cannot
// overflow. A factor of 12 on the price 96,000 gives 1,152,000; a factor of 50,000 would give
// 4,800,000,000 and comes back as 4,294,967,295.
std::uint32_t mul_sat(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t product = std::uint64_t{a} * b;
    return product > kMax ? kMax : static_cast<std::uint32_t>(product);
}

// The first row of the kind with the code.
const Item* find(Kind kind, std::uint8_t code) {
    // Both parts of the key are needed: code 136 is the Diriro Missile among missiles and the 1MW
    // Pulse Laser among lasers.
    for (const Item& item : kTable)
        if (item.kind == kind && item.code == code) return &item;
    return nullptr;
}
// An unknown code weighs nothing instead of failing, so a loadout can be weighed before validate
// has accepted it.
std::uint32_t mass_of(Kind kind, std::uint8_t code) {
    const Item* item = find(kind, code);
    return item ? item->mass : 0;
}
bool is_code(Kind kind, std::uint8_t code) { return find(kind, code) != nullptr; }

// Code 0 would count the empty slots, so the callers pass the code of a table row; the laser and
// missile rows all have nonzero codes.
template <std::size_t N>
std::uint32_t holding(const std::array<std::uint8_t, N>& codes, std::uint8_t code) {
    return static_cast<std::uint32_t>(std::count(codes.begin(), codes.end(), code));
}
template <std::size_t N>
std::uint32_t filled(const std::array<std::uint8_t, N>& codes) {
    return static_cast<std::uint32_t>(codes.size() - std::count(codes.begin(), codes.end(), 0));
}

}  // namespace

std::uint32_t Loadout::mass(const Mounts& mounts) const {
    std::uint32_t total = 0;
    // A general item counts once, since its single bit cannot say how many. The shift binds
    // tighter than the &, so the test reads the item's own bit: the Scanner, code 2, sits at bit
    // 18 (2 XOR 16).
    for (const Item& item : kTable)
        if (item.kind == Kind::General && (general >> general_bit(item.code) & 1) != 0) total = add_sat(total, item.mass);
    total = add_sat(total, std::uint64_t{kCabinMass} * cabins);
    // Mounts are weighed slot by slot, so a gun fitted twice counts twice: two 5MW Pulse Lasers
    // add 6 tonnes. Pylons and mining slots below work the same way.
    for (std::uint8_t code : mounts)
        if (code != 0) total = add_sat(total, mass_of(Kind::Laser, code));
    total = add_sat(total, std::uint64_t{kShieldMass} * shield_generators);
    for (std::uint8_t code : missiles)
        if (code != 0) total = add_sat(total, mass_of(Kind::Missile, code));
    if (drive != 0) total = add_sat(total, mass_of(Kind::Drive, drive));
    for (std::uint8_t code : mining)
        if (code != 0) total = add_sat(total, mass_of(Kind::MiningMachine, code));
    return total;
}

std::uint32_t Loadout::count(std::size_t index, const Mounts& mounts) const {
    if (index >= kItems) return 0;
    const Item& item = kTable[index];
    // The answer depends on how the kind is stored: a bit or the drive field gives 0 or 1, cabins
    // and generators are counters, and guns and missiles are counted by matching codes.
    switch (item.kind) {
        case Kind::General:
        case Kind::Drive: return fitted(index, mounts) ? 1 : 0;
        case Kind::Cabin: return cabins;
        case Kind::Laser: return holding(mounts, item.code);
        case Kind::ShieldGenerator: return shield_generators;
        case Kind::Missile: return holding(missiles, item.code);
        // Both mining rows report the same number: one MB4 and two vaccine machines give 3 for row
        // 32 and 3 for row 64.
        case Kind::MiningMachine: return filled(mining);  // whatever machine each slot holds
    }
    return 0;
}

// count calls this for general items and drives, so those two cases must not be written in terms
// of count, or the two methods would call each other without end.
bool Loadout::fitted(std::size_t index, const Mounts& mounts) const {
    if (index >= kItems) return false;
    const Item& item = kTable[index];
    switch (item.kind) {
        case Kind::General: return (general >> general_bit(item.code) & 1) != 0;
        case Kind::Cabin: return cabins != 0;
        case Kind::Laser: return holding(mounts, item.code) != 0;
        // One field holds the drive, so at most one drive row can be true at a time.
        case Kind::Drive: return drive != 0 && drive == item.code;
        case Kind::ShieldGenerator: return shield_generators != 0;
        case Kind::Missile: return holding(missiles, item.code) != 0;
        case Kind::MiningMachine: return filled(mining) != 0;
    }
    return false;
}

std::int32_t Loadout::capacity(std::int32_t hull, const Loadout& base, const Mounts& mounts) const {
    // The sum is done in 64 bits because a mass can exceed the signed 32-bit range. The same
    // mounts are weighed on both sides, so gun mass cancels out unless a total saturates. A hull
    // of 100, a fit of 30 and a base of 10 leave 80 tonnes.
    const std::int64_t free = std::int64_t{hull} - mass(mounts) + base.mass(mounts);
    // An overloaded ship gets 0, not negative room.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(free, 0, std::numeric_limits<std::int32_t>::max()));
}

// Judges only the loadout's own fields; the mounts are not looked at. Empty slots and an absent
// drive, both 0, pass.
bool Loadout::validate() const {
    if ((general & 0x1C000u) != 0) return false;  // bits 14, 15, 16 belong to no item
    for (std::uint8_t code : missiles)
        if (code != 0 && !is_code(Kind::Missile, code)) return false;
    if (drive != 0 && !is_code(Kind::Drive, drive)) return false;
    for (std::uint8_t code : mining)
        if (code != 0 && !is_code(Kind::MiningMachine, code)) return false;
    // Every cabin may be occupied, but no more than that, so the limit of 100 bounds both
    // counters.
    return shield_generators <= 10 && cabins <= 100 && cabins >= occupied_cabins;
}

// The code is stored unchecked and has to be nonzero, because 0 is the mark of an empty slot. A
// gap left in the middle is filled before the slots after it.
bool Loadout::add_mining(std::uint8_t code) {
    for (std::uint8_t& slot : mining) {
        if (slot != 0) continue;
        slot = code;
        return true;
    }
    return false;
}

std::optional<std::uint8_t> Loadout::remove_mining() {
    // Testing before decrementing lets the unsigned index run from 9 down to 0 and stop without
    // wrapping. With 17, 0, 18 in the first three slots and the rest empty, the first call returns
    // 18 and the second 17; nothing is shifted.
    for (std::size_t k = mining.size(); k-- > 0;) {
        if (mining[k] == 0) continue;
        const std::uint8_t code = mining[k];
        mining[k] = 0;
        return code;
    }
    return std::nullopt;
}

std::uint32_t Loadout::mining_count() const { return filled(mining); }

// Codes below 32 map to distinct bits and no general code is repeated, so at most one row can
// match: bit 18 gives the Scanner.
std::optional<Item> general_for_bit(std::uint32_t bit) {
    for (const Item& item : kTable)
        if (item.kind == Kind::General && general_bit(item.code) == bit) return item;
    return std::nullopt;
}

std::vector<OutfittingRow> outfitting_with(std::uint16_t tech_level, const Loadout& loadout, const Mounts& mounts,
                                           std::int32_t price_switch, std::int32_t price_factor) {
    const std::uint32_t by_tech = tech_price_factor(tech_level);
    std::vector<OutfittingRow> rows;
    for (std::size_t i = 0; i < kItems; ++i) {
        const Item& item = kTable[i];
        // An item is offered from its own tech level upward, so equality passes; rows marked 255
        // need a level of at least 255.
        if (item.tech > tech_level) continue;
        // At tech level 196 with the switch at 0, the 4MW Beam Laser takes factor 11: price 1,300
        // becomes 14,300 and resale 1,200 becomes 13,200. With the switch at 1 and a price_factor
        // of 20 they become 26,000 and 24,000, while items not marked combat keep 11.
        const std::uint32_t factor =
            price_switch == 1 && item.combat ? static_cast<std::uint32_t>(price_factor) : by_tech;
        // Rows above the tech level are left out, so a position in the result is not a table
        // index; the index is carried along for calls such as count and fitted.
        rows.push_back({i, mul_sat(factor, item.price), mul_sat(factor, item.resale), item.mass,
                        loadout.fitted(i, mounts)});
    }
    return rows;
}

// --- JSON form -----------------------------------------------------------------------------

namespace {
// The position of a name here is the field number in the switches of write_json and read_json, so
// a reordering or an insertion has to be made in all three places.
constexpr json::Field kFields[] = {
    {"general"}, {"missiles"}, {"shield_generators"}, {"cabins"}, {"occupied_cabins"}, {"drive"}, {"mining"},
};
}  // namespace

void Loadout::write_json(json::Writer& out) const {
    json::write_record(out, kFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.integer(general); break;
            case 1: json::write_integers(w, missiles); break;
            case 2: w.integer(shield_generators); break;
            case 3: w.integer(cabins); break;
            case 4: w.integer(occupied_cabins); break;
            case 5: w.integer(drive); break;
            // Field 6, the last name. A new field needs a case of its own, or it would be written
            // as the mining slots.
            default: json::write_integers(w, mining); break;
        }
    });
}

Result<Loadout> Loadout::read_json(json::Reader& in) {
    // Filled as a local, so a failed read returns its error and no half-filled loadout.
    Loadout l;
    const json::RecordShape shape{"Loadout", kFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(l.general, r.read_integer<std::uint32_t>()); return {}; }
            case 1: return json::read_integers(r, l.missiles);
            case 2: { ORV_TRY(l.shield_generators, r.read_integer<std::uint8_t>()); return {}; }
            case 3: { ORV_TRY(l.cabins, r.read_integer<std::uint16_t>()); return {}; }
            case 4: { ORV_TRY(l.occupied_cabins, r.read_integer<std::uint16_t>()); return {}; }
            case 5: { ORV_TRY(l.drive, r.read_integer<std::uint8_t>()); return {}; }
            default: return json::read_integers(r, l.mining);
        }
    }));
    return l;
}

}  // namespace orv_core::equipment
