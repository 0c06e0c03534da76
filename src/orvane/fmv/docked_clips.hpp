// The docked screens' cutscenes, driven once a frame by the main loop: the clip that plays is
// advanced and ended, then a clip for what changed in this frame is chosen, loaded and
// started with its sound on the audio's stream; after the screen is composed the clip is
// drawn over it. At most one clip plays; without a video library nothing is chosen.
#pragma once

#include "orv_audio/audio/audio.hpp"
#include "orvane/fmv/fmv_select.hpp"
#include "orvane/fmv/library.hpp"
#include "orvane/fmv/player.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>

namespace orvane::screen {
class Screen;
}

namespace orvane::fmv {

// The station screens that start clips; every other screen is `Other`.
enum class StationScreen : std::uint8_t { Other, Services, Shipyard, Upgrades };

// What the frame tells the clips.
struct DockedFrame {
    double seconds = 0.0;          // the frame time
    bool docked_screens = false;   // the player is on the docked screens
    bool screen_changed = false;   // the station screen shown changed since the last frame
    StationScreen screen = StationScreen::Other;
    // No Services screen has been shown since the player docked (or the game started docked):
    // entering Services greets the player.
    bool just_docked = false;
    bool ship_changed = false;     // the player's ship changed while docked (a ship bought)
    bool new_input = false;        // a key newly pressed or the left button newly clicked
    fmv_select::ServicesFacts facts;  // allegiance, technology, hull percent, ... of the Services clip
};

// Hull percent of the clip choice: current x 100 / full, 100 when the full hull is 0.
std::uint32_t hull_percent(std::uint32_t current, std::uint32_t full);

// One frame: advances and ends the clip (its time is up, new input, a screen change,
// leaving the docked screens: the player dropped and the stream stopped), then starts the
// clip of a bought ship (the ship's list alone, even when the screen changed too) or of the
// screen entered. A clip started over another stops the old stream first. A screen clip
// that does not load is named on `err` ("CD video {}: {}\n"); a ship clip is dropped quietly.
void drive_clip(std::optional<Player>& player, const std::optional<Library>& videos, orv_audio::audio::Audio& audio,
                const DockedFrame& frame, fmv_select::RandomPair& pair, std::ostream& err);

// Draws a running clip over the composed screen and recomposes its output.
void draw_clip(const std::optional<Player>& player, screen::Screen& screen);

}  // namespace orvane::fmv
