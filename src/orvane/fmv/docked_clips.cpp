/*
 * Each frame, drive_clip first ends a clip that is over, then turns what changed into a list, a
 * name picked from it, a decoded video and a new player. The random pair is stepped only while
 * choosing, so frames that ask for no list leave it alone.
 */
#include "orvane/fmv/docked_clips.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/screen/screen.hpp"

#include <ostream>

namespace orvane::fmv {

namespace {

constexpr std::uint8_t kStreamVolume = 63;

// The list of what changed in this frame, or none.
std::optional<fmv_select::List> chosen_list(const DockedFrame& f, fmv_select::RandomPair& pair) {
    if (f.ship_changed) return fmv_select::kNewShipList;
    if (!f.screen_changed) return std::nullopt;
    switch (f.screen) {
    case StationScreen::Services:
        if (f.just_docked) return fmv_select::services_root(f.facts, pair);
        return std::nullopt;
    case StationScreen::Shipyard: return fmv_select::shipyard(f.facts.allegiance, f.facts.hull_percent, pair);
    case StationScreen::Upgrades: return fmv_select::kUpgradesList;
    case StationScreen::Other: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t hull_percent(std::uint32_t current, std::uint32_t full) {
    if (full == 0) return 100;
    // Widened first, since current x 100 passes 32 bits above 42,949,672. The division rounds
    // down: 149 of 200 gives 74, which counts as below 75.
    return static_cast<std::uint32_t>(std::uint64_t{current} * 100 / full);
}

void drive_clip(std::optional<Player>& player, const std::optional<Library>& videos, orv_audio::audio::Audio& audio,
                const DockedFrame& frame, fmv_select::RandomPair& pair, std::ostream& err) {
    if (player) {
        player->advance(frame.seconds);
        if (player->finished() || frame.new_input || frame.screen_changed || !frame.docked_screens) {
            player.reset();
            audio.stop_stream();
        }
    }
    if (!videos || !frame.docked_screens) return;
    const std::optional<fmv_select::List> list = chosen_list(frame, pair);
    if (!list) return;
    // The pick steps the pair before the load, so a clip that fails to load still uses up its
    // draw.
    const std::string_view name = list->pick(pair);
    auto clip = videos->load(name);
    if (!clip) {
        if (!frame.ship_changed)
            err << orv_core::format("CD video {}: {}\n", name, clip.error().text) << std::flush;
        return;
    }
    // A player still here met none of the end conditions, so a ship was bought during its clip. A
    // failed load has already returned and left that clip playing.
    if (player) audio.stop_stream();
    player = Player::create(std::string(name), std::move(*clip));
    if (auto sound = player->sound()) audio.play_stream(std::move(sound), kStreamVolume);
}

void draw_clip(const std::optional<Player>& player, screen::Screen& screen) {
    if (!player) return;
    player->draw(screen.rgb);
    screen.recompose();
}

}  // namespace orvane::fmv
