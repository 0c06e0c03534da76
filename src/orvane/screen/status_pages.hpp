// Records of the status view that the main loop fills each frame and the screen draws over
// the 3D view: the ship panel (the cockpit picture with the player's turning hull and,
// on two pages, the hold, cabin and cash captions) and the rows of the status pages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::screen {

// The status view's ship scene.
struct ShipPanel {
    std::int32_t hold_used = 0;        // tonnes in the hold
    std::int32_t hold_capacity = 0;    // free cargo capacity in tonnes
    std::int32_t credits = 0;          // tenths of a credit
    std::int32_t cabins_occupied = 0;
    std::int32_t cabins = 0;
    std::uint32_t ship = 0;            // the hull's model index
    std::uint32_t animation = 0;       // model animation clock, 1/65,536 s
    std::uint32_t turn = 0;            // time the status view has been open, 1/65,536 s
    std::uint16_t gear = 0;
    std::uint8_t kind = 2;             // 2: status view closed; 1: with captions; 0: without

    bool present() const { return kind != 2; }
};

// Where the ship panel's captions start; a status page's texts on the captions' lines end
// before it.
inline constexpr std::int32_t kPanelX = 190;

// The equipment status page (page 0).
struct EquipmentStatus {
    std::string title;
    std::vector<std::string> lines;                       // tab characters separate columns
    std::vector<std::pair<std::string, bool>> items;      // the equipment and its flag
    struct Mount {
        std::string label;
        std::string value;
        std::size_t x = 0;  // the value's column, read as a signed 32-bit number
    };
    std::vector<Mount> mounts;
    std::size_t scroll = 0;  // first visible row of a long list
};

// One row of the passenger and small items roster (page 4).
struct RosterRow {
    std::string client;
    std::string group;        // a passenger count, "Parcel" or "-"
    std::string destination;
    std::uint32_t payment = 0;
};

// One row of the outstanding contracts page (page 5).
struct ContractRow {
    std::string description;      // word-wrapped
    std::string location;         // shown followed by a comma
    std::string location_detail;  // the location's second line
    std::string deadline;         // already formatted
    std::uint32_t payment = 0;
    bool full_width = false;      // a note: only the description, wrapped across the page
};

// One row of the mining equipment page (page 6).
struct MiningRow {
    std::string status;
    std::string system_name;
    std::string planet;
    std::string hopper;
};

// ---- Stepping through the pages and their click areas ----

// The seven status pages, by index: equipment, profile, crew roster, cargo, passengers
// and small items, contracts, mining equipment; 1 where a page may be shown.
inline constexpr std::size_t kStatusSections = 7;
using StatusFlags = std::array<std::uint8_t, kStatusSections>;

// The page after `current`: the first flagged index from current + 1 to 6, else 0 (the
// equipment page). An index of 255 stays 255 and so also gives 0.
std::uint8_t next_status_section(std::uint8_t current, const StatusFlags& flags);

// What a click on the cargo page hits: the refuel box, or an inventory row.
struct CargoHit {
    bool refuel = false;
    std::size_t row = 0;  // without `refuel`
    friend bool operator==(const CargoHit&, const CargoHit&) = default;
};
// The refuel box (x 120..128, y 15..23) first, then the first 24 of `rows` rows: rows
// 0..11 in column x 6..14, rows 12..23 in x 94..102, row i at y 35 + 10 (i mod 12) to
// 43 + 10 (i mod 12); bounds inclusive.
std::optional<CargoHit> cargo_click(std::int32_t x, std::int32_t y, std::size_t rows);

// The equipment list's scroll buttons at y 112..123: x 20..28 gives +1, x 32..40 -1.
std::optional<std::int32_t> equipment_scroll_click(std::int32_t x, std::int32_t y);

}  // namespace orvane::screen
