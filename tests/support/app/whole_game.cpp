#include "support/app/whole_game.hpp"

#include "orvane/display/viewport.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/settings/config.hpp"
#include "support/app/pad_climb.hpp"

#include <algorithm>

namespace orv_test::app {

using orvane::input::WindowKey;

std::pair<float, float> window_point(std::int32_t x, std::int32_t y) {
    const orvane::display::DisplaySettings settings = orvane::settings::Config::defaults().display;
    for (std::size_t wy = 0; wy < kWholeGameHeight; ++wy)
        for (std::size_t wx = 0; wx < kWholeGameWidth; ++wx) {
            const float px = static_cast<float>(wx) + 0.5f, py = static_cast<float>(wy) + 0.5f;
            if (orvane::display::logical_point(settings, kWholeGameWidth, kWholeGameHeight, px, py) == std::pair{x, y})
                return {px, py};
        }
    return {0, 0};
}

std::pair<float, float> window_point(const orvane::station::HotArea& area) {
    return window_point((area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2);
}

std::pair<float, float> place_point(std::size_t row) {
    using orvane::screen::Screen;
    for (std::int32_t y = 0; y < 200; ++y)
        for (std::int32_t x = 0; x < 320; ++x)
            if (Screen::place_row(x, y) == row && Screen::place_row(x - 2, y - 2) == row &&
                Screen::place_row(x + 2, y + 2) == row)
                return window_point(x, y);
    return {0, 0};
}

orvane::station::HotArea trade_button(std::size_t row, bool buy) {
    using orvane::station::HotArea;
    const auto areas =
        orvane::station::hot_areas_with_heights(orvane::station::Screen::Market, 0, row + 1, nullptr, std::nullopt);
    const auto it = std::find_if(areas.begin(), areas.end(), [&](const HotArea& a) {
        return a.target == orvane::station::Target::Trade && a.flag == buy && a.row == row;
    });
    return it == areas.end() ? HotArea{} : *it;
}

Stage& Stage::keys(std::initializer_list<WindowKey> keys) {
    input.keys(keys, kWholeGameStep);
    return *this;
}

Stage& Stage::hold(std::initializer_list<WindowKey> keys, std::size_t frames) {
    input.hold(keys, frames, kWholeGameStep);
    return *this;
}

Stage& Stage::idle(std::size_t frames) {
    input.idle(frames, kWholeGameStep);
    return *this;
}

Stage& Stage::click(std::pair<float, float> at) {
    input.pointer(at.first, at.second, true, kWholeGameStep).pointer(at.first, at.second, false, kWholeGameStep);
    return *this;
}

Stage& Stage::shot(std::string picture) {
    shot_frames.push_back(size());
    input.keys({WindowKey::LeftCtrl, WindowKey::F11}, kWholeGameStep);
    shots.push_back(std::move(picture));
    return *this;
}

std::vector<Stage> whole_game() {
    std::vector<Stage> stages;
    // The intro runs a little; Space, a key that names no start, chooses the default one
    // (type 0): on the pad of a starport in Gateway.
    stages.emplace_back("intro");
    stages.back().idle(20).keys({WindowKey::Space});
    // The first frame's screenshot still finds the intro's last picture.
    stages.emplace_back("new commander");
    stages.back().shot("intro").idle(10);
    // On a pad F4 opens the station's services; their fourth row the market, where the
    // Buy button of the first row buys one unit of that good.
    stages.emplace_back("market");
    stages.back().keys({WindowKey::F4}).idle(3).keys({WindowKey::Key4}).idle(3).click(window_point(trade_button(0, true)));
    stages.back().idle(3).shot("market").idle(3);
    // F1 closes the services; L lifts the ship off the pad; Enter held raises the set speed,
    // with Z raising the nose at first. The take-off ends well above the pad and the ship
    // flies on, climbing.
    stages.emplace_back("launch");
    stages.back().keys({WindowKey::F1}).idle(3).keys({WindowKey::L}).idle(5);
    stages.back().hold({WindowKey::Enter, WindowKey::Z}, kPadClimbPitchFrames).hold({WindowKey::Enter}, kPadClimbSpeedFrames).idle(320);
    stages.back().shot("flight").idle(5);
    // The drive refuses within 12 km of a world's ground: Z held raises the nose further,
    // Enter held raises the set speed, 0 runs the clock at 10000x for some frames and 6
    // brings it back to 1x.
    stages.emplace_back("climb");
    climb_for_a_jump(stages.back().input);
    // G opens the galaxy map on the current system; the cursor, moved left and up, selects
    // Talvenor; H makes the jump.
    stages.emplace_back("galaxy map");
    stages.back().keys({WindowKey::G}).idle(5).hold({WindowKey::Left}, 9).hold({WindowKey::Up}, 11).idle(5);
    stages.emplace_back("jump");
    // The developer screenshot waits while the ship is in transit (about 30 frames).
    stages.back().keys({WindowKey::H}).idle(40).shot("arrival").idle(5);
    // The places list (N) lists the ports; its seventh is the station of Talvenor's slot
    // 104. A click on its marker engages the autopilot on it (K, pressed as well, engages it
    // again on the station the click locked), 0 sets the time to 10000x, which the
    // autopilot slows down near the station, and it docks; the lift then takes the ship in
    // (15 s) to the services menu.
    stages.emplace_back("approach");
    stages.back().keys({WindowKey::N}).idle(3).click(place_point(6)).idle(3).keys({WindowKey::K}).idle(3);
    stages.back().keys({WindowKey::Key0}).idle(3900);
    // Docked, F4 opens the station's services menu; its fourth row is the market, where the
    // Sell button of the first row sells the good bought in Gateway.
    stages.emplace_back("sell");
    stages.back().keys({WindowKey::F4}).idle(3).shot("docked").keys({WindowKey::Key4}).idle(3);
    stages.back().click(window_point(trade_button(0, false))).idle(3);
    // F4 goes back to the services menu, whose third row is the bulletin board.
    stages.emplace_back("bulletin");
    stages.back().keys({WindowKey::F4}).idle(3).keys({WindowKey::Key3}).idle(3).shot("board").idle(3);
    // F5 saves the game (quick.json) in the stage's last frame.
    stages.emplace_back("save");
    stages.back().keys({WindowKey::F4}).idle(3).keys({WindowKey::F5});
    // L asks for launch and rides the lift out (15 s); Enter held flies the ship out of the
    // slot.
    stages.emplace_back("fly out");
    stages.back().keys({WindowKey::L}).idle(760).hold({WindowKey::Enter}, 100).idle(50);
    // Shift+F5 loads the quick save: docked at Talvenor's station again.
    stages.emplace_back("load");
    stages.back().keys({WindowKey::LeftShift, WindowKey::F5}).idle(20);
    return stages;
}

Recording assemble(const std::vector<Stage>& stages, const std::string& last) {
    Recording out;
    for (const Stage& stage : stages) {
        const std::size_t first = out.builder.frames().size();
        for (const orvane::session::Frame& f : stage.input.frames()) out.builder.frame(f);
        out.spans.push_back({first, out.builder.frames().size()});
        out.shots.insert(out.shots.end(), stage.shots.begin(), stage.shots.end());
        for (const std::size_t f : stage.shot_frames) out.shot_frames.push_back(first + f);
        if (stage.name == last) break;
    }
    out.intro_frames = stages.empty() ? 0 : stages.front().size();
    return out;
}

}  // namespace orv_test::app
