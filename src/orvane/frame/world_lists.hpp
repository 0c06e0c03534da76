// The frame's view lists from the live world: after the simulation of a frame, what the
// flight view, its HUD, the scanner and the console show is copied out of the navigator,
// the player's record and the DOS flight into the screen's plain lists and values, rebuilt
// from scratch every frame. The per-element builders of the ships, effects and decoys are
// frame/view_lists'; this module adds the bodies, the stations, the mining machines, the
// dust, the target records and the navigator's part of the HUD and console, and keeps the
// one piece of state the lists own: combat targeting switches off here when its
// conditions fail.
#pragma once

#include "orv_core/npc/laser.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/screen/screen.hpp"

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace orvane {
struct RunState;
}

namespace orvane::frame {

// The bodies' records: a disc per star, planet and moon (the landing radius while landed,
// else the surface radius), a station per orbital station and starport with the stations'
// clock word, and the scanner contacts of the bodies (each in its parent's frame, coloured
// by its model's hull mass when the model front has its statistics).
std::vector<screen::Disc> body_discs(const navigation::Navigator& nav);
std::vector<screen::SystemStation> body_stations(const navigation::Navigator& nav, std::uint32_t clock);
std::vector<scanner::Contact> body_contacts(const navigation::Navigator& nav, const model_viewer::ModelViewer* viewer);

// The target readout's range value from the laser's range words (mantissa m, exponent e):
// m x 53,712 / 2^(29 - e) below exponent 30, else m x 60,244 / 2^(53 - e) in the long
// range; a divisor of 2^32 or more gives 0.
struct TargetRange {
    std::int32_t value = 0;
    bool long_range = false;
    bool operator==(const TargetRange&) const = default;
};
TargetRange target_range(orv_core::laser::RangeWords words);

// The target tunnel's half size: 64 plus bits 5..10 of the mantissa's negation taken as a
// 32-bit word, so 64..127.
std::int32_t tunnel_size(std::uint16_t mantissa);

// The console's mode code: 48 while the new game's start record stands docked on a
// starport pad with nothing under way; else the landing's state code, the take-off stage,
// the docking or launch sequence's stage; else 2 with the autopilot engaged, else 0.
std::uint8_t mode_code(const navigation::Navigator& nav);

// The ORV_DBG_SCAN lines: one per body with its kind, type word, flag byte, model and
// parent.
void write_scan_trace(const navigation::Navigator& nav, std::ostream& out);

// Every list and value of the frame from the state's navigator, which must exist, but the
// HUD values and the console inputs (`hud_and_console`). With `scan_trace` the body lines
// of ORV_DBG_SCAN go there before the scanner is built. Gives the model front the shades
// of the star's light, may switch combat targeting off (clearing a lock or ship target on
// its selected ship), eases the combat camera in the Combat view and sets the engine noise.
void world_lists(RunState& state, std::ostream* scan_trace);

// The HUD values and the console inputs of the frame, from the player's record, the DOS
// flight and the navigator (the player's words alone without one). The frame takes them
// after its destruction check, so that they show the ship as the frame leaves it.
void hud_and_console(RunState& state);

}  // namespace orvane::frame
