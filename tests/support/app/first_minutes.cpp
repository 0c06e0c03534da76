#include "support/app/first_minutes.hpp"

#include "orvane/input/window_key.hpp"
#include "orvane/session/frame.hpp"
#include "support/app/pad_climb.hpp"

#include <cstddef>
#include <utility>

namespace orv_test::app {

namespace {

using orvane::input::WindowKey;

// Frames of 20 ms: the autopilot's way from Talvenor's arrival point to the station and the
// lift in; the lift out of a station; the way back to the station just left, and its lift.
constexpr std::size_t kApproachFrames = 3150;
constexpr std::size_t kLiftFrames = 760;
constexpr std::size_t kReturnFrames = 1700;
// The row of the fuel on the synthetic installation's Stockmarket, counted from 0.
constexpr int kFuelRow = 19;
// A person's press of the key that leaves the intro lasts several frames: the frame it goes
// down in chooses the start, and it is still held in the first frames of play.
constexpr std::size_t kHeldIntoPlay = 7;

// Frames with the key held and no new press (shorter than the key repeat's delay).
void held(Stage& stage, WindowKey key, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        orvane::session::Frame frame;
        frame.dt = kWholeGameStep;
        frame.active = 1;
        frame.keys_down = {key};
        stage.input.frame(std::move(frame));
    }
}

}  // namespace

// From the default start: Space at the intro, a key that names no start, held into the
// first frames of play. On the pad F4 opens the services; 4 the Stockmarket, where Down and
// Up move the selection and B buys one unit of the first good; Backspace goes back to the
// services menu, where 1 (Launch Request) asks traffic control for the launch. F1 closes
// the services, L lifts off and Enter held raises the set speed, with Z held too for its
// first frames to raise the nose off the pad. The drive refuses within 12 km of the
// ground, so the climb comes before the galaxy map: Z held raises the nose, Enter held
// raises the set speed, 0 runs the clock at 10000x for some frames and 6 brings it back
// to 1x. Then G opens the galaxy map, whose cursor, moved left and up, selects the
// neighbour Talvenor; H jumps. The places list (N) lists Talvenor's ports; a click on the
// seventh's marker, a station, engages the autopilot, and 0 speeds time up. Docked, F4
// opens the services, 4 the Stockmarket, and N sells the good.
FirstMinutes first_minutes_from_the_pad() {
    FirstMinutes play{.name = "the default start", .stages = {}, .far = true, .clean_start = true};
    std::vector<Stage>& s = play.stages;
    s.emplace_back("intro");
    s.back().idle(20).keys({WindowKey::Space});
    s.emplace_back("buy");
    held(s.back(), WindowKey::Space, kHeldIntoPlay);
    s.back().idle(10).keys({WindowKey::F4}).idle(3).keys({WindowKey::Key4}).idle(3);
    s.back().keys({WindowKey::Down}).idle(2).keys({WindowKey::Up}).idle(2).keys({WindowKey::B}).idle(3);
    s.back().keys({WindowKey::Backspace}).idle(3);
    s.emplace_back("launch");
    s.back().keys({WindowKey::Key1}).idle(3).keys({WindowKey::F1}).idle(3).keys({WindowKey::L}).idle(5);
    s.back().hold({WindowKey::Enter, WindowKey::Z}, kPadClimbPitchFrames).hold({WindowKey::Enter}, kPadClimbSpeedFrames);
    s.back().idle(200);
    s.emplace_back("climb");
    climb_for_a_jump(s.back().input);
    s.emplace_back("galaxy view");
    s.back().keys({WindowKey::G}).idle(5).hold({WindowKey::Left}, 9).hold({WindowKey::Up}, 11).idle(5);
    s.emplace_back("jump");
    s.back().keys({WindowKey::H}).idle(20);
    s.emplace_back("dock");
    s.back().keys({WindowKey::N}).idle(3).click(place_point(6)).idle(3);
    s.back().keys({WindowKey::Key0}).idle(kApproachFrames);
    s.emplace_back("sell");
    s.back().keys({WindowKey::F4}).idle(3).keys({WindowKey::Key4}).idle(3).keys({WindowKey::N}).idle(3);
    return play;
}

// With 3 at the intro, held into play as Space is: docked at a station, on its services
// menu. On the Stockmarket N sells a tonne of the hold's fuel (the 20th row) before B buys
// a unit of the first good. 1 (Launch Request) rides the lift out and Enter held flies the
// ship clear of the station. No climb and no jump: T locks the station, the nearest body,
// K hands the ship to the autopilot and 0 speeds time up; docked again, the good is sold
// as from the default start.
FirstMinutes first_minutes_from_a_station() {
    FirstMinutes play{.name = "start type 3", .stages = {}, .far = false, .clean_start = false};
    std::vector<Stage>& s = play.stages;
    s.emplace_back("intro");
    s.back().idle(20).keys({WindowKey::Key3});
    s.emplace_back("buy");
    held(s.back(), WindowKey::Key3, kHeldIntoPlay);
    s.back().idle(10).keys({WindowKey::Key4}).idle(3);
    for (int row = 0; row < kFuelRow; ++row) s.back().keys({WindowKey::Down}).idle(1);
    s.back().keys({WindowKey::N}).idle(3);
    for (int row = 0; row < kFuelRow; ++row) s.back().keys({WindowKey::Up}).idle(1);
    s.back().keys({WindowKey::B}).idle(3).keys({WindowKey::Backspace}).idle(3);
    s.emplace_back("launch");
    s.back().keys({WindowKey::Key1}).idle(kLiftFrames).hold({WindowKey::Enter}, 100).idle(50);
    s.emplace_back("dock");
    s.back().keys({WindowKey::T}).idle(3).keys({WindowKey::K}).idle(3).keys({WindowKey::Key0}).idle(kReturnFrames);
    s.emplace_back("sell");
    s.back().keys({WindowKey::F4}).idle(3).keys({WindowKey::Key4}).idle(3).keys({WindowKey::N}).idle(3);
    return play;
}

}  // namespace orv_test::app
