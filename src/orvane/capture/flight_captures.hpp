// The set-ups of the developer captures that keep the game running: --capture begins a
// launch from the station, --capture-start and --capture-traffic only make their folders,
// and --capture-planet puts the ship in flight three radii out from a planet with the
// autopilot engaged on it. Made at start-up, once the game is made and before a save is
// applied; what the frames then write and when the run ends is the end of the frame's.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/app/options.hpp"
#include "orvane/navigation/navigator.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct RunState;

// The environment variable that names the body --capture-planet flies to.
inline constexpr const char* kCapturePlanetBody = "ORV_CAPTURE_PLANET_BODY";

// The body --capture-planet flies to: with no name wanted every planet qualifies, with one
// the planets and moons of that name (letter case ignored); the qualifying body nearest to
// `reference` wins, the first listed on a tie. None when nothing qualifies.
std::optional<std::size_t> capture_planet_target(const navigation::Navigator& navigator,
                                                 const navigation::Triple64& reference,
                                                 std::optional<std::string_view> wanted);

// The ship's position in the player record's units (9,700 position words each) three
// radii out from `body` on the side of `reference`: R = max(3r, 30,000,000) for a port,
// else max(3r, (1.5r + 50,000,000) x 1.5), along reference - body (a length under 1
// counts as 1).
std::array<double, 3> three_radii_position(const navigation::Body& body, const navigation::Triple64& reference);

// Start-up's capture set-ups, after the game is made: the folders of the four flight
// captures; --capture begins a launch (a refusal is ignored); --capture-planet places the
// ship (without a target nothing is placed). Fails on a folder that cannot be made or a
// flight state that cannot be built. Gives the planet's name when one was placed.
orv_core::Result<std::optional<std::string>> set_up_flight_captures(const Options& opts, RunState& state);

// Start-up's last capture step, after a save is applied: --capture with a take-off record
// puts the record in flight with system flight on and marks it as leaving its port, so
// that the first frame's launch completion seats it for the take-off; a placed planet
// names itself on the status line, "Capture: autopilot to {} from three radii.".
void finish_flight_captures(const Options& opts, RunState& state, const std::optional<std::string>& planet);

}  // namespace orvane
