// The station commerce's front: Upgrades buttons, the shipyard's Buy, the Repairs rows and
// the day numbers and dates of the services.
#include "orvane/actions/station_commerce.hpp"

#include "orv_core/base/decimal.hpp"
#include "orvane/galaxy_map/galaxy_map.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/outfitting/outfitting.hpp"
#include "orvane/station/upgrades.hpp"
#include "orvane/trade/trade.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {

namespace {

constexpr double kDay = 86'400.0;
constexpr std::uint32_t kServiceCounter = 500;
constexpr std::uint32_t kNewHullEnergy = 0x20000000;
// The gun mounting the scripts' fittings name: the front gun.
constexpr std::size_t kScriptMount = 0;

// None without a model front or for a model past the end of its table; callers then keep their own
// defaults.
std::optional<orv_core::ships::ShipStats> hull_stats(const model_viewer::ModelViewer* front, std::uint32_t model) {
    if (!front || model >= front->ship_stats.size()) return std::nullopt;
    return front->ship_stats[model];
}

// The service price base of a hull. No place in the 48-byte statistics block is known to
// hold it; until one is, every hull's base is 0 and the three services are free.
std::uint16_t service_price_base(const std::optional<orv_core::ships::ShipStats>&) { return 0; }

// A drive fitted to a ship that had none starts with a fresh drive service.
void fresh_drive_service(flight::Flight& player, const station::Dockside& dockside) {
    // The drive service's counter is entry 1, while its day below is entry 0: the two arrays are
    // not indexed alike.
    player.damage.service_counters[1] = kServiceCounter;
    player.damage.fuel_empty = false;
    player.service_days[0] = service_day(dockside.clock(), dockside.start_clock());
}

}  // namespace

outfitting::FitContext hull_facts(const flight::Flight& player, const model_viewer::ModelViewer* front) {
    outfitting::FitContext context{.mount = std::nullopt,
                                   .upgrade_factor = std::nullopt,
                                   .gun_mounts = outfitting::kMountings,
                                   .missile_pylons = outfitting::kPylons,
                                   .free_capacity = 0,
                                   .scoop_mounting = true,
                                   .drive_removable = true};
    // The permissive defaults above stand unless statistics are found. Mounting, price factor and
    // free capacity are left for the caller to fill in.
    if (const auto stats = hull_stats(front, player.ship)) {
        // A count byte of 0xFF reads as -1 and is raised to 0; without the floor, the cast to
        // size_t would make it an enormous count.
        context.gun_mounts = static_cast<std::size_t>(std::max<std::int8_t>(static_cast<std::int8_t>(stats->gun_mountings), 0));
        context.missile_pylons = stats->missile_pylons;
        context.scoop_mounting = stats->fuel_scoop;
        // A negative drive number marks a hull whose drive cannot be taken out.
        context.drive_removable = stats->drive >= 0;
    }
    return context;
}

bool outfit_for_scripts(const station::Dockside& dockside, const orv_content::AssetLookup& cache,
                        const flight::Flight& player, const model_viewer::ModelViewer* front, std::uint32_t item,
                        bool fitting, orv_core::equipment::Loadout& loadout, combat::Combat& combat,
                        std::int32_t purse, std::int32_t free_space) {
    // An unknown tech level counts as 0. The cap comes before the narrowing, since 65,536 would
    // otherwise wrap to 0.
    const auto tech =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(dockside.tech_level(cache).value_or(0), 0xFFFF));
    outfitting::FitContext context = hull_facts(player, front);
    context.mount = kScriptMount;
    context.free_capacity = free_space;
    // Copies taken before the call are the only way success is told here, as the message that fit
    // or remove returns is dropped.
    const orv_core::equipment::Loadout was = loadout;
    const orv_core::equipment::Mounts lasers = combat.lasers;
    // A negative purse counts as empty; cast directly, -1 would become 4,294,967,295 credits. The
    // price comes off this local copy, which serves only the comparison at the end.
    std::uint32_t credits = static_cast<std::uint32_t>(std::max(purse, 0));
    const std::uint32_t held = credits;
    if (fitting)
        (void)outfitting::fit(item, tech, loadout, combat, credits, context);
    else
        (void)outfitting::remove(item, tech, loadout, combat, credits, context);
    // A refusal changes nothing; whatever was fitted or removed changed the loadout, the
    // mounts or the purse.
    return !(loadout == was) || combat.lasers != lasers || credits != held;
}

// With a start clock of 90,000 the first day is already 3,600 seconds old. At clock 173,000,
// 83,000 seconds have passed, and 86,600 / 86,400 gives day 1; at 170,000 it is still day 0.
std::uint32_t service_day(double clock, double start_clock) {
    const double since = std::max(clock - start_clock, 0.0);
    const double into_first_day = std::fmod(std::max(start_clock, 0.0), kDay);
    return orv_core::decimal::to_saturating<std::uint32_t>(std::floor((since + into_first_day) / kDay));
}

std::string mission_date(std::uint32_t day) {
    const std::string text = galaxy_map::date_text(static_cast<double>(day) * kDay);
    // Cuts the text at its first space to drop what follows the date; with no space, the whole
    // text is kept.
    return text.substr(0, text.find(' '));
}

std::vector<station::RepairRow> station_repairs(const flight::Flight& player, const model_viewer::ModelViewer* front) {
    // Word 0 goes in the low half and word 1 in the high half: 100 and 200 pack to 13,107,300.
    const std::uint32_t hull = std::uint32_t{player.hull[0]} | std::uint32_t{player.hull[1]} << 16;
    return station::repairs_for(service_price_base(hull_stats(front, player.ship)), player.combat.drive, hull,
                                player.damage.equipment, player.damage.damaged_thrusters(),
                                mission_date(player.service_days[0]), mission_date(player.service_days[1]));
}

// May take two calls: one without a mounting can end in a question stored in `dock`, and a later
// one brings the answer in `mount`.
std::string fit_or_remove(station::Dockside& dockside, const orv_content::AssetLookup& cache, flight::Flight& player,
                          const model_viewer::ModelViewer* front, std::size_t row, bool remove,
                          std::optional<std::size_t> mount, station::DockState& dock) {
    const auto tech = static_cast<std::uint16_t>(std::min<std::uint32_t>(dockside.tech_level(cache).value_or(0), 0xFFFF));
    // The rows are rebuilt from the present loadout and lasers, so `row` is a position in this
    // list, while `index` is the equipment number the outfitting functions take.
    const auto rows = station::upgrades_with(tech, player.loadout, player.combat.lasers, dock.upgrade_factor);
    if (row >= rows.size()) return "No such equipment.";
    const std::size_t index = rows[row].index;

    outfitting::FitContext context = hull_facts(player, front);
    context.mount = mount;
    context.upgrade_factor = dock.upgrade_factor;
    const std::int64_t cargo = trade::hold_of(player, 0).used;
    // The subtraction runs in 64 bits and may go below zero: capacity 20 with 25 in the hold gives
    // -5. The clamp only guards the narrowing.
    context.free_capacity = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{trade::capacity(dockside, cache, player)} - cargo, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));

    if (const auto choice = outfitting::mount_choice(index, player.combat.lasers, context, remove)) {
        // Keeps the row, not the equipment index, matching what this function takes as `row`. The
        // flags mark the mountings on offer.
        station::Mounting pending{.item = row, .flags = {}, .remove = remove};
        for (std::size_t m : *choice) pending.flags[m] = true;
        dock.mounting = pending;
        return "Select Mounting.";
    }

    // Must be read before the call below, which can change the loadout.
    const bool had_drive = player.loadout.drive != 0;
    std::string message = remove ? outfitting::remove(index, tech, player.loadout, player.combat, player.credits, context)
                                 : outfitting::fit(index, tech, player.loadout, player.combat, player.credits, context);
    // A refusal changes nothing, so a drive that is there now was fitted by this call.
    if (!had_drive && player.loadout.drive != 0) fresh_drive_service(player, dockside);
    return message;
}

// Every refusal returns before the first write to the record, so a failed purchase leaves ship,
// equipment and credits as they were.
std::string buy_ship(station::Dockside& dockside, const orv_content::AssetLookup& cache, flight::Flight& player,
                     std::size_t index) {
    const auto docked = dockside.docked();
    if (!docked) return "Not docked.";
    auto offers = dockside.station_offers(cache, *docked);
    if (!offers) return offers.error().text;
    // The old hull and drive are handed over for the part exchange, so this must come before they
    // are overwritten.
    auto bought = (*offers)->buy(index, {.model = player.ship, .drive = player.loadout.drive}, player.credits);
    if (!bought) return bought.error().text;

    player.credits = bought->cash;
    player.ship = bought->model;
    const std::uint8_t drive = dockside.hull_drive(cache, bought->model);
    // Equipment does not move to the new hull. The loadout is cleared before the drive is set, or
    // the drive would be wiped too.
    player.loadout = {};
    player.loadout.drive = drive;
    dockside.mark_bought();
    player.combat.lasers = {};
    player.combat.energy = kNewHullEnergy;
    player.combat.missiles = {};
    // The combat record holds its own drive number, which station_repairs reads, so it must match
    // the loadout's.
    player.combat.drive = drive;
    player.combat.cooling_booster = false;
    player.damage.thrusters.reset();
    player.damage.engine_failed = false;
    // A hull sold without a drive skips this; fit_or_remove starts the service when one is fitted.
    if (drive > 0) fresh_drive_service(player, dockside);
    player.shields = {0, 0};
    // Zero in both words does not destroy the ship: destroy_at_empty_hull acts only when word 0 is
    // zero and word 1 is not.
    player.hull = {0, 0};
    return "Congratulations on your purchase. Call our upgrade department for the latest in additional equipment.";
}

}  // namespace orvane
