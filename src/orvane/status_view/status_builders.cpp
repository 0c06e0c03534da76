/*
 * Turns the player's flight state into plain rows and flags for the status pages, without laying
 * them out. status_sections decides which pages are offered, and the other builders each fill one
 * page or a part of one. A missing drive, laser, model or cargo name falls back to a fixed text or
 * an empty string, so the page is still built. Nothing is kept between calls, so each result shows
 * the state at the moment of the call. The one step that can run outside code is the contract text
 * callback, which shapes how the script contracts are walked.
 */
#include "orvane/status_view/status_builders.hpp"

#include "orv_core/base/float_text.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/world/equipment.hpp"
#include "orv_core/world/market.hpp"
#include "orvane/actions/station_commerce.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/ships/ship_list.hpp"
#include "orvane/station/dockside.hpp"
#include "orvane/trade/trade.hpp"

#include <algorithm>

namespace orvane {
namespace {

using orv_core::format;
using orv_core::equipment::Kind;
using orv_core::missions::Mission;
using orv_core::missions::Status;
namespace missions = orv_core::missions;

// These numbers index the flags in status_sections; 2 is left out because nothing here sets that
// page.
constexpr std::size_t kEquipmentPage = 0, kProfilePage = 1, kCargoPage = 3, kRosterPage = 4, kContractsPage = 5,
                      kMiningPage = 6;

// In the order of player.combat.lasers, so one index gives both a mount's label and its laser.
constexpr std::array<std::string_view, 4> kMountLabels = {"Front Gun Mounting", "Rear Gun Mounting",
                                                          "Top Turret Mounting", "Bottom Turret Mounting"};
// The turrets row puts two laser names in its value, and that value starts further left than a
// single gun's.
constexpr std::size_t kGunValueX = 90;
constexpr std::size_t kTurretsValueX = 52;

// The first table row that matches wins. The kind is compared as well as the code because drives,
// general items and lasers are all looked up in this one table.
std::optional<std::string_view> equipment_name(Kind kind, std::uint32_t code) {
    for (const auto& item : orv_core::equipment::kTable)
        if (item.kind == kind && item.code == code) return item.name;
    return std::nullopt;
}

bool active(const Mission& m) { return m.status == Status::Active; }

bool active_of(const missions::State& state, std::initializer_list<missions::Kind> kinds) {
    return std::any_of(state.missions.begin(), state.missions.end(), [&](const Mission& m) {
        return active(m) && std::find(kinds.begin(), kinds.end(), m.kind) != kinds.end();
    });
}

}  // namespace

screen::StatusFlags status_sections(const orv_content::AssetLookup& cache, const flight::Flight& player,
                                    navigation::Navigator* navigator) {
    // Value initialisation clears every flag, so a page stays hidden unless a line below sets it.
    screen::StatusFlags flags{};
    flags[kEquipmentPage] = 1;
    flags[kProfilePage] = 1;
    // The hold is measured against a capacity that is read through the navigator, so without one
    // the cargo page stays hidden even with goods aboard.
    if (navigator) {
        const station::NavigatorDockside dockside(*navigator);
        if (trade::hold_of(player, trade::capacity(dockside, cache, player)).used > 0) flags[kCargoPage] = 1;
    }
    using K = missions::Kind;
    // These are the kinds that mission_roster gives rows for; keep the two lists equal, or the
    // page opens empty or hides a mission.
    if (active_of(player.missions, {K::Passenger, K::Parcel, K::MilitaryDelivery})) flags[kRosterPage] = 1;
    if (active_of(player.missions, {K::Assassination, K::MilitaryStrike}) ||
        !player.missions.script_contracts.empty())
        flags[kContractsPage] = 1;
    if (player.loadout.mining_count() > 0 || !player.mining.empty()) flags[kMiningPage] = 1;
    return flags;
}

// The remainder is padded to two digits, so 1205 gives "12.05" and 7 gives "0.07".
std::string range_text(std::int32_t hundredths) {
    return format("{}.{:02}", hundredths / 100, hundredths % 100);
}

screen::EquipmentStatus equipment_status(const orv_content::AssetLookup& cache, const flight::Flight& player,
                                         const navigation::Navigator* navigator,
                                         const model_viewer::ModelViewer* model_front) {
    screen::EquipmentStatus page;
    page.title = format("SHIP EQUIPMENT STATUS - {}", ships::model_name(cache, player.ship).value_or(""));

    const std::string drive(equipment_name(Kind::Drive, player.loadout.drive).value_or("None"));
    // Without a navigator, or when it has no ranges to give, both ranges read 0.00.
    const auto ranges = navigator ? navigator->drive_ranges() : std::nullopt;
    const auto [maximum, current] = ranges.value_or(std::pair<std::int32_t, std::int32_t>{0, 0});
    const auto [hull_now, hull_max] = player.hull;
    // A hull maximum of 0 counts as undamaged, which avoids a division by zero. The factor 100.0
    // keeps the fraction: 45 of 60 gives 75 percent.
    const double condition = hull_max == 0 ? 100.0 : hull_now * 100.0 / hull_max;
    page.lines = {
        format("Drive System:\t{} (max.{} ly)", drive, range_text(maximum)),
        format("Hull Condition:\t{}%\t(current {} ly)", orv_core::float_text::fixed(condition, 1),
               range_text(current)),
        format("Shield Generators:\t{} unit(s)", player.loadout.shield_generators),
    };

    // The shift binds tighter than the mask, so the bit for the code is moved down to position 0
    // before it is tested. A set bit whose code has no table row adds no item.
    for (std::uint8_t code = 0; code < 32; ++code) {
        if ((player.loadout.general >> orv_core::equipment::general_bit(code) & 1u) == 0) continue;
        if (const auto name = equipment_name(Kind::General, code)) page.items.push_back({std::string(*name), false});
    }

    // One mounting is assumed when the hull's model data is not at hand. The count is read as a
    // signed byte, and a negative one becomes 0, which gives no mount rows.
    std::int32_t mountings = 1;
    if (model_front && player.ship < model_front->ship_stats.size() && model_front->ship_stats[player.ship])
        mountings = std::max<std::int32_t>(static_cast<std::int8_t>(model_front->ship_stats[player.ship]->gun_mountings), 0);
    // Code 0 is an empty mount and never reaches the table; a code the table does not know reads
    // "Empty" too.
    const auto laser = [&](std::size_t mount) {
        const std::uint8_t code = player.combat.lasers[mount];
        return std::string(code == 0 ? "Empty" : equipment_name(Kind::Laser, code).value_or("Empty"));
    };
    // Exactly four mountings take three rows, the two turrets sharing the last. Any other count
    // gives one row per mount, at most four: 2 gives the front and rear guns.
    if (mountings == 4) {
        page.mounts = {{std::string(kMountLabels[0]), laser(0), kGunValueX},
                       {std::string(kMountLabels[1]), laser(1), kGunValueX},
                       {"Turrets T-B", format("{} - {}", laser(2), laser(3)), kTurretsValueX}};
    } else {
        for (std::size_t i = 0; i < std::min<std::size_t>(static_cast<std::size_t>(mountings), 4); ++i)
            page.mounts.push_back({std::string(kMountLabels[i]), laser(i), kGunValueX});
    }
    page.scroll = 0;
    return page;
}

std::vector<std::pair<std::string, std::uint16_t>> cargo_inventory(const orv_content::AssetLookup& cache,
                                                                   std::span<const std::uint16_t> hold) {
    // If the tables are absent or cannot be read, the rows are still made, each with the name "?".
    std::optional<orv_core::market::Tables> tables;
    if (const auto bytes = cache.payload("base:market/tables")) {
        if (auto read = orv_core::market::Tables::from_bytes(*bytes)) tables = std::move(*read);
    }
    std::vector<std::pair<std::string, std::uint16_t>> rows;
    // The slot's position in the hold is also its number in the market tables, so empty slots are
    // skipped without renumbering the rest.
    for (std::size_t i = 0; i < hold.size(); ++i) {
        if (hold[i] == 0) continue;
        const auto name = tables ? tables->name(static_cast<std::uint32_t>(i)) : std::nullopt;
        rows.emplace_back(name ? std::string(*name) : std::string("?"), hold[i]);
    }
    return rows;
}

std::vector<screen::RosterRow> mission_roster(const missions::State& state) {
    std::vector<screen::RosterRow> rows;
    for (const Mission& m : state.missions) {
        if (!active(m)) continue;
        const auto add = [&](std::string client, std::string group) {
            rows.push_back({.client = std::move(client), .group = std::move(group), .destination = m.destination_name,
                            .payment = m.reward});
        };
        switch (m.kind) {
        case missions::Kind::Passenger: add(m.client, std::to_string(m.passengers)); break;
        case missions::Kind::Parcel: add(m.client, "Parcel"); break;
        // A military delivery names a service in place of a client, chosen by bit 0x4000 of
        // basic_data: clear gives "Fed.Military", set "Imp. Navy". The deadline goes into the same
        // text, since the row has no field filled with it.
        case missions::Kind::MilitaryDelivery:
            add(format("{} (by {})", (m.basic_data & 0x4000) == 0 ? "Fed.Military" : "Imp. Navy",
                       mission_date(m.deadline_day)),
                "-");
            break;
        default: break;
        }
    }
    return rows;
}

std::vector<screen::ContractRow> mission_contracts(const missions::State& state, const ContractText& contract_text) {
    std::vector<screen::ContractRow> rows;
    for (const Mission& m : state.missions) {
        if (!active(m) || (m.kind != missions::Kind::Assassination && m.kind != missions::Kind::MilitaryStrike))
            continue;
        rows.push_back({.description = m.row_text(),
                        .location = m.destination_name,
                        .location_detail = m.origin_name,
                        .deadline = mission_date(m.deadline_day),
                        .payment = m.reward,
                        .full_width = false});
    }
    // Appended last, so the script contracts follow all ordinary ones whatever their deadlines.
    for (auto& row : script_contract_rows(state, contract_text)) rows.push_back(std::move(row));
    return rows;
}

std::vector<screen::ContractRow> script_contract_rows(const missions::State& state,
                                                      const ContractText& contract_text) {
    std::vector<screen::ContractRow> rows;
    // Calling an empty std::function would throw, so without a callback there are no script rows.
    if (!contract_text) return rows;
    // The text is the scripts' answer, and a script run may add or drop contracts: the
    // ids are taken first.
    std::vector<std::int32_t> ids;
    for (const auto& contract : state.script_contracts) ids.push_back(contract.id);
    // Only the copied ids are walked: a contract added by a script during the loop gets no row in
    // this call, and an id that yields no text is passed over.
    for (const std::int32_t id : ids) {
        const auto text = contract_text(id);
        if (!text) continue;
        rows.push_back({.description = *text,
                        .location = {},
                        .location_detail = {},
                        .deadline = {},
                        .payment = 0,
                        .full_width = true});
    }
    return rows;
}

}  // namespace orvane
