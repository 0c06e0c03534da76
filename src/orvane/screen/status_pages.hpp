// Records of the status view that the main loop fills each frame and the screen draws over
// the 3D view: the ship panel (the cockpit picture with the player's turning hull and,
// on two pages, the hold, cabin and cash captions) and the rows of the status pages.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace orvane::screen
