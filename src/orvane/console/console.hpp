// The cockpit console's icon layout: 82 slots over the console panel, each a position, ten
// bitmap numbers (one per state), a radio group, a state and a visibility. Every frame the
// layout is copied from the fixed template and adjusted by the apply operations for the
// mode, the camera view, the time acceleration, the ship's equipment and the flight flags;
// the frame composer then blits the visible slots. `click` and `systems_click` hit-test
// the panel for the main loop.
#pragma once

#include "orvane/camera/camera.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orvane::console {

inline constexpr std::size_t kSlots = 82;

struct Slot {
    std::int32_t x = 0;  // left column in the 320x200 frame
    std::int32_t y = 0;  // top row
    // Bitmap shown for state 0..9: the Screen's secondary bitmap of that number; 0 draws
    // nothing in state 0.
    std::array<std::uint16_t, 10> bitmaps{};
    std::uint16_t group = 0;  // lighting a slot unlights every slot of its group first
    std::uint8_t state = 0;   // 0 unlit, 1 lit; 0..9 choose the bitmap, above 9 draws nothing
    std::uint8_t visible = 0;
    bool operator==(const Slot&) const = default;
};

// What the main loop's view record says of the console.
struct Controls {
    std::optional<std::uint8_t> row_choice;  // 0..6: the alternative row replaces the view row
    std::array<std::uint8_t, 5> row_visible{};  // slots 7, 5, 6, 4 and 3 of the alternative row
    std::uint64_t acceleration = 0;  // time-acceleration level; above 4 counts as 4
    bool paused = false;
    std::uint8_t toggle_a = 0;  // state of slot 16
    std::uint8_t toggle_b = 0;  // state of slot 17
    bool engines_off = false;   // the engines-off page replaces the normal page
};

// The player's side of the console, written by the main loop every frame.
struct Status {
    std::uint32_t equipment = 0;  // fitted-equipment bits of the loadout
    std::uint16_t jump_bits = 0;  // bits 6 and 8 together allow the hyperspace slot 69
    std::array<std::uint8_t, 10> pylons{};  // slots 59..68: 0 no pylon, low 4 bits the state
    std::uint16_t hold_value = 0;  // with equipment bit 11, non-zero shows slot 81
    std::uint8_t phase = 0;        // flight phase code, tested against 2, 7, 40 and 46
    std::uint8_t switches = 0;     // bit 1 unlights slots 56 and 70, bit 0 slot 72
    std::uint8_t equipment_gate = 0;  // when set, equipment bit 21 lights slot 73
    std::uint8_t scanner_bits = 4;    // read by the scanner drawer, never by the console
    std::uint8_t missile_view = 0;    // with equipment bit 9, shows slot 20
    std::uint8_t jump_gate = 0;       // third condition of slot 69
    std::int8_t mounts = 1;           // gun mountings; slot 22 (turrets) from 3
    bool hide_corner = false;         // hides slot 73
    bool hide_corner_off = false;     // hides slot 79
    std::uint8_t button_state = 0;    // state of slot 55
};

class Console {
public:
    // The template: every slot hidden.
    Console();

    // Docked: the four page icons (the first lit) and the time-acceleration column.
    void apply_station(const Controls& controls);
    // In flight: page icons, acceleration, the view row, the normal or engines-off page,
    // and the alternative row when one is chosen.
    void apply_flight(camera::ViewMode view, const Controls& controls, const Status& status);
    void apply_view_row(camera::ViewMode view, const Status& status, const Controls& controls);
    void apply_normal_page(const Status& status);
    void apply_engines_off_page(const Status& status);
    // While a map scene is open, after apply_flight: the map row with its five toggles.
    void apply_map(const std::array<std::uint8_t, 5>& toggles);

    const std::array<Slot, kSlots>& slots() const { return slots_; }
    bool operator==(const Console&) const = default;

private:
    // Every slot of s's group unlit, then s lit.
    void light(std::size_t s);
    void light_unless_lit(std::size_t s);
    // A new state v: a non-zero v unlights s's group first; setting 0 clears only s.
    void set(std::size_t s, std::uint8_t v);
    void show(std::size_t s, bool visible = true) { slots_[s].visible = visible ? 1 : 0; }
    void light_acceleration(const Controls& controls);

    std::array<Slot, kSlots> slots_;
};

// A hit on the console's main icon row or time-acceleration column.
struct Click {
    enum class Kind : std::uint8_t {
        Acceleration, Pause, CycleView, Screen, Front, Rear, Turret, External, Missile, Combat, Capsule,
        Labels, Navigation, Hyperspace, Target,
        Autopilot, AutopilotOff,  // made by the main loop from keys, never by a click
    };
    Kind kind = Kind::Pause;
    std::uint64_t level = 0;  // Acceleration
    std::uint8_t page = 0;    // Screen
    bool operator==(const Click&) const = default;
};

// The click's hit, the first box in the table's order that holds (x, y); none elsewhere.
std::optional<Click> click(std::uint32_t x, std::uint32_t y);
// The code of the systems button at (x, y) (0..3), 255 for none. The main loop decides
// what each code does.
std::uint8_t systems_click(std::uint32_t x, std::uint32_t y);

}  // namespace orvane::console
