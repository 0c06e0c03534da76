// The key dispatch's state: what it keeps across frames in the loop state (the status
// pages and their scroll, the console shown, the lift view, the hyperspace charge, the two
// targetters, the developer tools, the left button and the key hold times), and the facts
// of one frame that its stretches hand on to each other.
#pragma once

#include "orvane/console/console.hpp"
#include "orvane/input/window_key.hpp"
#include "orvane/model_lab/model_lab.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/navigator.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace orvane::keys {

// A hyperspace jump waiting for its charge: when it started (session seconds) and where it
// goes: a route's legs, or none for the navigator's chosen destination.
struct JumpCharge {
    double started = 0;
    std::optional<std::vector<navigation::RouteLeg>> route;
};

// F5 pressed in this frame: the quick or numbered save, or with Shift the load, that the
// frame's end makes.
enum class SaveKey : std::uint8_t { None, Quick, Numbered, Load };

// Kept for the whole run; a new game from the preference pages makes it anew.
struct KeyState {
    std::uint8_t status_section = 0;   // the status page shown, 0..6
    std::uint8_t status_next = 0;      // the page F2 opens from closed
    bool status_armed = false;         // F2 opened the pages from closed, or the equipment list scrolled
    std::int32_t equipment_scroll = 0; // first shown row of the equipment page
    bool combat_console = false;       // the combat console instead of the flight console
    bool lift_view = false;            // docked: the view of the ship on the station lift
    std::optional<JumpCharge> jump_charge;
    bool nav_targetter = false;
    bool combat_targetter = false;
    // The developer tools: the model viewer (a second one, beside the model front) and the
    // station model lab; at most one is open.
    std::optional<model_viewer::ModelViewer> tool_viewer;
    std::optional<model_lab::ModelLab> model_lab;
    bool left_was_down = false;  // the left button in the previous frame
    // When each key that aims a turret or the external camera went down, in session
    // seconds; a released key is forgotten.
    std::map<input::WindowKey, double> hold_since;

    // The combat, launch and camera keys' own (combat_keys.cpp, launch_keys.cpp): the
    // combat computer's targeting switch, the last jump's report kept for the arrival
    // message, and what these keys hand the flight stage and the script pass.
    bool combat_targeting = false;                      // a click on the ship list locks that ship
    std::optional<navigation::JumpResult> jump_report;  // distance, fuel, arrival
    bool gear_warned = false;        // the undercarriage warning sounded; the gear key clears it
    bool camera_changed = false;     // the camera view changed (with the mission fixes on)
    SaveKey save_key = SaveKey::None;  // consumed at the frame's end

    // The combat targeting's selection (the frame's world lists switch targeting off when
    // its conditions fail): the view in which targeting was switched on and the ship last
    // picked from the ships-in-range list, by serial.
    camera::ViewMode combat_targeting_view = camera::ViewMode::Front;
    std::optional<std::uint32_t> combat_selected;

    bool tool_open() const { return tool_viewer.has_value() || model_lab.has_value(); }
    // A new game: the status pages, their scroll and the console start over. The
    // hyperspace charge, the targetters and the developer tools are not touched.
    void start_over() {
        status_section = 0;
        status_next = 0;
        status_armed = false;
        equipment_scroll = 0;
        combat_console = false;
        lift_view = false;
    }
    // Another game in place: what these keys hold of the game before goes, a hyperspace
    // charge under way with the report it would give, the combat targeting and its pick,
    // the undercarriage warning and the camera-changed flag.
    void forget_game() {
        jump_charge.reset();
        jump_report.reset();
        combat_targeting = false;
        combat_targeting_view = camera::ViewMode::Front;
        combat_selected.reset();
        gear_warned = false;
        camera_changed = false;
    }
};

// One frame's facts, remade every frame and passed from stretch to stretch.
struct FrameKeys {
    bool focused = false;     // the window has the input focus
    bool transit = false;     // a hyperspace transit is in progress
    bool left_press = false;  // the left button went down this frame
    std::optional<std::pair<std::int32_t, std::int32_t>> point;  // the pointer in the 320x200 frame
    std::optional<console::Click> click;                         // frame_click
    bool npc_button = false;        // the press hit the combat computer button
    bool list_row = false;          // the press hit a row of the navigation list
    bool f1_closed_pages = false;   // F1 or CycleView closed the status pages this frame
    bool view_closed_map = false;   // F1 or CycleView closed a map view this frame

    // The open or set-aside route map's legs, which the map stretch hands the hyperspace
    // key; empty when there is no route to fly.
    std::vector<navigation::RouteLeg> route;
};

}  // namespace orvane::keys
