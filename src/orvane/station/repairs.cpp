// The workshop's rows and the carrying out of one of them.
#include "orvane/station/repairs.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/saturating.hpp"
#include "orv_core/world/equipment.hpp"

#include <algorithm>

namespace orvane::station {

namespace {

using orv_core::fixed::saturating_mul;

constexpr std::string_view kThrusterNames[6] = {"Left", "Right", "Bottom", "Top", "Main", "Reverse"};
// Both service counters are set back to this value by a service.
constexpr std::uint32_t kServiceCounter = 500;
// Whole credits for one hull unit of 250 kg; the entire-hull row multiplies it by the missing
// units.
constexpr std::uint32_t kHullStepPrice = 10;
constexpr std::uint32_t kThrusterPrice = 100;

constexpr std::string_view kServiced = "Your service has been completed, and payment deducted.";
constexpr std::string_view kRepaired = "Your repair has been completed, and payment deducted.";

}  // namespace

// Rows come out in a fixed order: services, hull, thrusters, equipment. Prices are whole credits,
// and `target` carries what `apply_repair` needs to find the part again, so it is meaningful only
// for thruster and equipment rows.
std::vector<RepairRow> repairs_for(std::uint16_t price_base, std::uint8_t drive, std::uint32_t hull,
                                   std::uint32_t damaged_equipment, const std::array<bool, 6>& damaged_thrusters,
                                   std::string_view drive_date, std::string_view equipment_date) {
    std::vector<RepairRow> rows;
    // This row is offered for all ships. With a price base of 3 it costs 240, against 150 + 150
    // for the two separate services.
    rows.push_back({.label = "Deluxe service (drive and equipment)",
                    .price = saturating_mul(price_base, 80),
                    .kind = RepairKind::FullService,
                    .target = 0});
    // Drive code 0 means there is no drive to service.
    if (drive != 0)
        rows.push_back({.label = orv_core::format("Drive Only service (last: {})", drive_date),
                        .price = saturating_mul(price_base, 50),
                        .kind = RepairKind::DriveService,
                        .target = 0});
    rows.push_back({.label = orv_core::format("Equipment Only service (last: {})", equipment_date),
                    .price = saturating_mul(price_base, 50),
                    .kind = RepairKind::EquipmentService,
                    .target = 0});
    // For example 0x00640060 unpacks to 96 now of 100 at most: 4 units missing, shown as 1 t of
    // damage, and 40 credits for the entire hull.
    const std::uint32_t now = hull & 0xFFFF;
    const std::uint32_t maximum = hull >> 16;
    // The test also keeps the unsigned subtraction below from wrapping when the hull is at or
    // above its maximum.
    if (maximum > now) {
        const std::uint32_t d = maximum - now;
        rows.push_back({.label = orv_core::format("Repair 250kg of hull ({:.2} t total damage)", d * 0.25),
                        .price = kHullStepPrice,
                        .kind = RepairKind::HullStep,
                        .target = 0});
        rows.push_back({.label = "Repair entire hull",
                        .price = saturating_mul(d, kHullStepPrice),
                        .kind = RepairKind::EntireHull,
                        .target = 0});
    }
    // The index serves as both the name's place and the row's target, so the flags must follow the
    // order of `kThrusterNames`.
    for (std::uint8_t t = 0; t < damaged_thrusters.size(); ++t)
        if (damaged_thrusters[t])
            rows.push_back({.label = orv_core::format("Repair {} thruster", kThrusterNames[t]),
                            .price = kThrusterPrice,
                            .kind = RepairKind::Thruster,
                            .target = t});
    for (std::uint8_t bit = 0; bit < 32; ++bit) {
        // The shift binds tighter than the mask, so this tests the single bit `bit`.
        if (!(damaged_equipment >> bit & 1)) continue;
        const auto item = orv_core::equipment::general_for_bit(bit);
        // A damaged bit that stands for no known item gets no row.
        if (!item) continue;
        rows.push_back({.label = orv_core::format("Repair {}", item->name),
                        .price = saturating_mul(5, item->price),
                        .kind = RepairKind::Equipment,
                        .target = bit});
    }
    return rows;
}

std::string apply_repair(flight::Flight& player, const std::optional<orv_core::ships::ShipStats>& hull,
                         const RepairRow& row, std::uint32_t today) {
    // Row prices are whole credits while the player's credits are tenths: a price of 240 takes
    // 2400. Saturating keeps a huge price from wrapping round to a small cost.
    const std::uint32_t cost = saturating_mul(row.price, 10);
    if (player.credits < cost) return orv_core::format("You cannot afford {}.", row.label);
    // Paid before the work is looked at: a row with nothing left to do is still paid.
    player.credits -= cost;
    // The two pairs are in opposite order: index 0 is the equipment in the counters but the drive
    // in the days. A service must therefore write different indices, as the two single services
    // below do.
    auto& counters = player.damage.service_counters;  // equipment, drive
    auto& days = player.service_days;                 // drive, equipment
    switch (row.kind) {
        case RepairKind::FullService:
            counters = {kServiceCounter, kServiceCounter};
            days = {today, today};
            return "Your deluxe service has been completed, and payment deducted.";
        case RepairKind::DriveService:
            counters[1] = kServiceCounter;
            days[0] = today;
            return std::string(kServiced);
        case RepairKind::EquipmentService:
            counters[0] = kServiceCounter;
            days[1] = today;
            return std::string(kServiced);
        case RepairKind::HullStep:
            // Index 0 is the present hull and index 1 its maximum; one unit is added and the
            // maximum is never passed.
            if (player.hull[1] != 0 && player.hull[0] < player.hull[1]) ++player.hull[0];
            return std::string(kRepaired);
        case RepairKind::EntireHull:
            player.hull[0] = player.hull[1];
            return std::string(kRepaired);
        case RepairKind::Equipment:
            // The item goes from the damaged set back into the fitted set, and only if it is still
            // damaged, so a stale row cannot add equipment. The bound on the target keeps the
            // shifts below 32 bits. Target 3 clears and sets the mask 8.
            if (row.target < 32 && (player.damage.equipment >> row.target & 1)) {
                player.damage.equipment &= ~(1u << row.target);
                player.loadout.general |= 1u << row.target;
            }
            return std::string(kRepaired);
        case RepairKind::Thruster:
            if (hull) {
                // Left, Right, Bottom, Top, Main, Reverse: the side thrusters and the
                // reverse one from the retro word, the main one from the main word.
                const std::int16_t side = hull->reverse_thrust();
                const std::int16_t main = hull->forward_thrust();
                // Opposite thrusters carry opposite signs: a side value of 40 gives -40, 40, -40,
                // 40, then the main value, then 40. The casts are needed because negation widens
                // to int, which a braced list will not narrow.
                const std::array<std::int16_t, 6> full = {static_cast<std::int16_t>(-side), side,
                                                          static_cast<std::int16_t>(-side), side, main, side};
                // An empty record is filled with full thrust for all six. An existing one has only
                // the target's entry replaced, so the other damaged thrusters stay damaged.
                if (!player.damage.thrusters) player.damage.thrusters = full;
                if (row.target < full.size()) (*player.damage.thrusters)[row.target] = full[row.target];
            }
            return std::string(kRepaired);
    }
    // Reached only by a kind outside the enumerators.
    return std::string(kRepaired);
}

}  // namespace orvane::station
