// The Enhancements tab's fixed data: seven groups of option rows, one row for each of the
// eighteen switches of the preferences, in display order (not the record's order).
#pragma once

#include "orvane/settings/config.hpp"

#include <array>
#include <span>
#include <string_view>

namespace orv_launcher {

// One switch as the page presents it. The texts are views of string literals, which live as long
// as the program, so whole tables can be constants. A row says which switch it stands for, not
// whether it is on.
struct EnhancementRow {
    std::string_view title;
    std::string_view note;
    // Filled in for two rows, the mission tracker and the enhanced galaxy map, whose texts each
    // refer to another switch.
    std::string_view detail;  // empty: none
    // A pointer to member, applied to a record as `record.*row.flag`, so one constant table serves
    // any Enhancements object. Reordering the record's fields does not disturb the rows, and a
    // removed field stops the build. Two rows naming the same field would still compile and drive
    // one switch.
    bool orvane::settings::Enhancements::*flag;
};

struct EnhancementGroup {
    std::string_view title;
    // A view, not a copy: the array behind it must outlive the group, which the namespace-scope
    // tables below do. The length comes from the array, so a new row needs no count changed here.
    std::span<const EnhancementRow> rows;
};

namespace enhancement_rows {
using E = orvane::settings::Enhancements;

// The initialiser sets the array's size. `inline` gives the whole program one copy of the table,
// however many source files include this header.
inline constexpr EnhancementRow kCombat[] = {
    {"Turrets turn while time is paused", "Turrets keep tracking their target while time is paused.", "",
     &E::turrets_paused},
    {"Missiles ignore their launcher on launch",
     "A missile's collision ray ignores the ship that fired it, so it never hits its own launcher as it leaves.", "",
     &E::missile_launch},
    {"Missiles use swept collision",
     "A missile's collision is tested along its whole path for the frame, so a fast missile cannot step past a thin "
     "target between two checks.",
     "", &E::missile_swept},
    {"ECM can disable NN500 missiles", "The ECM can stop NN500-series missiles as well as the standard models.", "",
     &E::ecm_nn500},
    {"Fixed laser sight (first-person)",
     "First-person views (front, rear and turrets) draw the laser as a clean line from the bottom of the view to the "
     "reticle, like the default Ziriz, instead of the beam from the gun mount. Third-person is unchanged.",
     "", &E::laser_sight},
    {"NPC relative speed", "The selected NPC's hull and shield display also shows its speed relative to the player.",
     "", &E::npc_speed},
    {"Combat Targeting Computer", "Adds new dashboard button for seeing local ships and auto targeting them.", "",
     &E::npc_labels},
    {"Edge target indicator", "An arrow or bar shows the direction to the selected target when it is out of view.", "",
     &E::edge_indicator},
};
// Even a single row is kept as an array, because a group takes a span of rows.
inline constexpr EnhancementRow kFlight[] = {
    {"Velocity markers",
     "The velocity marker shows which way you are moving in every first-person view, not just the front, and an "
     "amber ring and cross marks the opposite direction: point the nose at it to brake.",
     "", &E::velocity_markers},
};
// Waypoint, braking and collision tests have a flag each, so they can be switched separately.
inline constexpr EnhancementRow kAutopilot[] = {
    {"Autopilot offsets its waypoint",
     "Before each leg the autopilot tests the path against nearby bodies and adds an offset waypoint when the direct "
     "path would hit one.",
     "", &E::autopilot_waypoint},
    {"Autopilot braking uses retro thrust and gravity",
     "The braking point is calculated from the weaker retro thrust minus the local gravity, independently of the time "
     "step, so approaches do not crash.",
     "", &E::autopilot_braking},
    {"Autopilot avoids every nearby body",
     "The autopilot tests collisions against every body in range, not just the current reference body.", "",
     &E::autopilot_collisions},
};
// The tracker's detail quotes the title of the row in kGalaxyMap. The link is only words: the
// row's data does not tie the two flags together, and renaming that title means editing this text
// too.
inline constexpr EnhancementRow kMissions[] = {
    {"Mission fixes",
     "Mission corrections from the known-issues list: assassination kill credit, hitch-hiker completion, early "
     "medals, the hidden Alioth deadline, blocked docking bays, and mission dialogues under accelerated time.",
     "", &E::mission_fixes},
    {"Mission tracker",
     "Your most urgent contract stays at the top of the flight view: where to go, how many jumps and how long is "
     "left. Every contract's destination is marked on the enhanced galaxy map; click it to plot a course.",
     "The map markers need the Enhanced galaxy map.", &E::mission_tracker},
};
// Its detail likewise quotes the title of the kHyperspace row, and its own title is quoted by the
// mission tracker.
inline constexpr EnhancementRow kGalaxyMap[] = {
    {"Enhanced galaxy map",
     "Replaces the legacy galaxy map with a modern drop-in, clearer and easier to navigate, with multi-jump route "
     "planning, system information, and markers for the distance to Sol and your current location.",
     "Recommended to use alongside Tessaline Hyperspace.", &E::enhanced_galaxy_map},
};
inline constexpr EnhancementRow kHyperspace[] = {
    {"Tessaline Hyperspace", "A modern hyperspace using streaking stars and new sounds, inspired by Tessaline.", "",
     &E::hyperspace_streaks},
};
// The 10% in the price guide's note is plain text, not taken from a constant, so it has to be kept
// in step with the game by hand.
inline constexpr EnhancementRow kStations[] = {
    {"Market price guide",
     "The market marks each price against the galactic average: a green down arrow when it is cheap here, an orange "
     "up arrow when it is dear, a dash when it is within 10%. The selected commodity's average and difference show "
     "at the lower left.",
     "", &E::market_average},
    // The row's words keep the launcher's old promise of a save at a starport landing too;
    // the game writes the automatic save when the ship docks at an orbital station only.
    {"Autosave on docking",
     "Saves the game automatically to its own Autosave slot every time you dock at a station or land at a starport. "
     "Your own saves are never touched.",
     "", &E::autosave},
};
}  // namespace enhancement_rows

// The order here is the order of the groups. The 7 is written by hand: an eighth entry would not
// compile, but removing one without lowering the number would leave an empty group at the end. The
// rows add up to 8 + 1 + 3 + 2 + 1 + 1 + 2 = 18. The second pair of braces belongs to the plain
// array inside std::array.
inline constexpr std::array<EnhancementGroup, 7> kEnhancementGroups = {{
    {"Combat enhancements", enhancement_rows::kCombat},
    {"Flight", enhancement_rows::kFlight},
    {"Autopilot", enhancement_rows::kAutopilot},
    {"Missions", enhancement_rows::kMissions},
    {"Galaxy map", enhancement_rows::kGalaxyMap},
    {"Hyperspace", enhancement_rows::kHyperspace},
    {"Stations", enhancement_rows::kStations},
}};

}  // namespace orv_launcher
