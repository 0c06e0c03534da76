// The docked page that the main loop hands to the screen for one frame: the title, the
// rows from the scroll position on, where the list stands, and the cargo, cabin and cash
// figures under it. The screen draws it with screen::Screen::draw_dock.
#pragma once

#include "orvane/station/dock_row.hpp"
#include "orvane/station/dock_state.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::station {

struct DockView {
    std::string title;
    std::vector<DockRow> rows;     // from row `scroll` on
    std::size_t scroll = 0;
    std::size_t selected = 0;      // not drawn: the page shows no cursor
    std::size_t row_count = 0;     // of the whole list
    std::int32_t cargo = 0;        // tonnes used (trade::Hold::used)
    std::int32_t capacity = 0;     // tonnes (trade::Hold::capacity)
    std::int32_t cash = 0;         // tenths, the player's credits capped at 2,147,483,647
    std::int32_t cabins_occupied = 0;
    std::int32_t cabins = 0;
    Screen screen = Screen::Services;

    friend bool operator==(const DockView&, const DockView&) = default;
};

}  // namespace orvane::station
