// The docked pages of one frame: from the docked menu state and the lists the main loop
// gathered this frame, the rows of the open screen, the title and figures, and the page
// the screen draws (a docked page, the market page, or a docked page with the ship
// information page of a viewed hull). Building also keeps the menu state's cursor and
// scroll inside the list, as the DOS game does every frame.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/missions/missions.hpp"
#include "orv_core/script/menu.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/station/dock_row.hpp"
#include "orvane/station/dock_state.hpp"
#include "orvane/station/dock_view.hpp"
#include "orvane/station/repairs.hpp"
#include "orvane/station/texts.hpp"
#include "orvane/station/upgrades.hpp"
#include "orvane/trade/trade.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::docked {

// A hull for sale as the Ships screen lists it.
struct ShipRow {
    std::string name;
    std::uint32_t price = 0;     // whole credits
    std::int64_t exchange = 0;   // the price less the part-exchange allowance; may be negative
    std::int32_t tonnes = 0;     // the hull's capacity
    std::uint32_t model = 0;
    std::uint16_t seed = 0;      // the hull's name seed (its registration)
};

// A journal of the Journal screen: its slot in the news library, its name, and its
// subscription status when it has one.
struct JournalRow {
    std::uint32_t index = 0;
    std::string name;
    std::optional<std::string> status;
};

// The military offers of a station as last made, and what they were made for: the system
// code, the station's body, the day, the number of known systems, the allegiance and the
// player's military points.
struct MilitaryDesk {
    std::optional<std::array<std::uint64_t, 6>> made_for;
    std::vector<orv_core::missions::Offer> offers;
};

// The scripts' menu types that are shown over a list of built-in offers: the bulletin
// board's posts and the military offers.
inline constexpr std::int32_t kBoardMenu = 2;
inline constexpr std::int32_t kMilitaryMenu = 7;

// A mission script's menu shown over the Bulletin or Military list: its entries, and the
// script's texts of the entries that are not built-in offers, in order.
struct ScriptMenu {
    std::vector<orv_core::script::menu::Entry> entries;
    std::vector<std::string> texts;
};

// Everything the docked pages show, gathered by the main loop for this frame. Lists that
// do not belong to the open screen may stay empty.
struct Lists {
    // The figures.
    std::string station_name;
    trade::Hold hold;
    std::uint32_t credits = 0;  // tenths
    std::uint16_t cabins_occupied = 0;
    std::uint16_t cabins = 0;
    // Market: whether the market tables load, the listing (none: it failed), the tables'
    // bytes for the galactic averages and whether the market_average enhancement is on,
    // and the black-market dealer's company name.
    bool market_tables = false;
    std::optional<std::vector<trade::Listing>> listing;
    std::span<const std::uint8_t> market_bytes;
    bool market_average = false;
    std::optional<std::string> company_name;
    std::vector<station::UpgradeRow> upgrades;
    std::vector<station::RepairRow> repairs;
    std::vector<ShipRow> ships;
    std::vector<std::string> posts;                // the board's adverts
    std::optional<ScriptMenu> board_menu;          // a pending script menu of kind 2
    std::uint32_t fine = 0;                        // tenths owed here
    std::vector<JournalRow> journals;
    std::vector<orv_core::missions::Offer> military;  // the station's military offers
    std::optional<ScriptMenu> military_menu;       // a pending script menu of kind 7
    std::vector<std::string> script_rows;          // the Script screen's texts, its title apart
    std::string script_title;
    // The player's missions (mission log, pages, offers held) and the game day.
    orv_core::missions::State missions;
    std::uint32_t day = 0;
    // The current system, for the reply dialog's rows.
    std::uint32_t system = 0;
    std::string system_name;
};

// The scripts' pending menu over a list screen when its type is `kind` (2 over the
// Bulletin, 7 over the Military screen): its entries, and of `texts` (the Script screen's
// texts, one per entry in entry order) those of the entries that are not built-in offers.
// None when the menu is of another type.
std::optional<ScriptMenu> script_menu_over(const orv_core::script::menu::Menu& menu, std::int32_t kind,
                                           std::span<const std::string> texts);

// The military offers the player does not hold already (taken today).
std::vector<const orv_core::missions::Offer*> military_shown(const Lists& lists);

// The whole row list of the open screen (the Ships list shrinks to the viewed hull).
std::vector<station::DockRow> screen_rows(const station::DockState& dock, const Lists& lists);

// Whether the screen's rows are free text whose heights come from wrapping.
bool text_screen(station::Screen screen);

// The ship information page's clocks, main-loop values in seconds: the session clock and
// the page's own clock, which grows by `step` in every frame that builds the page.
struct ShipClocks {
    double session = 0;
    double page = 0;
    double step = 0;
};

// The page of one frame; all empty when none is built (the market listing failed).
struct Frame {
    std::optional<station::DockView> dock;
    std::optional<screen::MarketView> market;
    std::optional<screen::ShipViewFrame> ship_view;
};

// The frame's page; keeps `dock`'s cursor and scroll inside the list and leaves a viewed
// hull that is no longer listed. `cache` gives the viewed hull's statistics and names.
Frame build_frame(station::DockState& dock, const Lists& lists, const orv_content::AssetLookup& cache,
                  const station::Measure& measure, ShipClocks& clocks);

// The text screens' first-row bound: walking the heights from row `scroll`, the first row
// counts and the next counts while y + h + 10 <= 147 (y from 15, heights below 11 as 10);
// the bound is the row count less the counted rows, or the row count when `scroll` is at
// or past the last height. Kept as the DOS game works it: walking from `scroll` itself, the
// bound only ever stops the first row past the end of the list.
std::size_t text_scroll_bound(std::span<const std::int32_t> heights, std::size_t scroll);

}  // namespace orvane::docked
