// The two fixed menus of the docked tree, Services and Shipyard: four entries each, in row
// order, each a launch request or the opening of a screen, with the note shown under it.
#pragma once

#include "orvane/station/dock_row.hpp"
#include "orvane/station/dock_state.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::station {

enum class EntryAction : std::uint8_t { LaunchRequest, Open };

struct Entry {
    EntryAction action = EntryAction::Open;
    Screen screen = Screen::Services;  // the screen to open
    std::string_view label;
    std::string_view note;             // the row's detail
};

inline constexpr std::array<Entry, 4> kServicesMenu = {{
    {EntryAction::LaunchRequest, Screen::Services, "Launch Request", "(Request launch permission from traffic control)"},
    {EntryAction::Open, Screen::Shipyard, "Shipyard", "(Ships refitted, repaired, bought and sold)"},
    {EntryAction::Open, Screen::Bulletin, "Bulletin Board", "(Advertisements for goods and services)"},
    {EntryAction::Open, Screen::Market, "Stockmarket", "(Direct trading on the local market)"},
}};

inline constexpr std::array<Entry, 4> kShipyardMenu = {{
    {EntryAction::Open, Screen::Upgrades, "Upgrades", "(Ship equipment fitted while you wait)"},
    {EntryAction::Open, Screen::Repairs, "Repairs and Servicing", "(in our fully automated workshop)"},
    {EntryAction::Open, Screen::Ships, "New and Reconditioned Ships", "(Ships part exchanged)"},
    {EntryAction::Open, Screen::Police, "Contact Local Police", "(for paying fines, etc)"},
}};

// The menu of Services or Shipyard; empty for the other screens.
inline std::span<const Entry> menu_of(Screen screen) {
    if (screen == Screen::Services) return kServicesMenu;
    if (screen == Screen::Shipyard) return kShipyardMenu;
    return {};
}

// The rows of a menu: the label, the note as detail.
inline std::vector<DockRow> menu_dock_rows(std::span<const Entry> menu) {
    std::vector<DockRow> rows;
    for (const Entry& e : menu)
        rows.push_back({.text = std::string(e.label), .columns = {}, .detail = std::string(e.note), .state = 0});
    return rows;
}

}  // namespace orvane::station
