// One row of a docked screen's list, as the docked page draws it: the label, values at
// fixed x positions, an optional smaller second line and, on Upgrades, the item's fitted
// state. Rows are rebuilt every frame and hold copies only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::station {

// A value drawn at a fixed x on the row.
struct DockColumn {
    std::int32_t x = 0;
    std::string text;
    std::uint8_t colour = 125;
    friend bool operator==(const DockColumn&, const DockColumn&) = default;
};

struct DockRow {
    std::string text;
    std::vector<DockColumn> columns;
    std::optional<std::string> detail;  // a second, smaller line under the label
    std::uint8_t state = 0;             // Upgrades: the item's fitted state; 0 elsewhere
    friend bool operator==(const DockRow&, const DockRow&) = default;
};

}  // namespace orvane::station
