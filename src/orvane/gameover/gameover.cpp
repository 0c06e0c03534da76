/*
 * Makes, times and draws the game-over screen. A record that has reached the GameOver phase yields
 * a screen already in Showing; `advance` then runs the counter down frame by frame, and `draw`
 * hands the texts and that counter on until the stage leaves Showing.
 */
#include "orvane/gameover/gameover.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/fixed/saturating.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/galaxy_map/galaxy_map.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/screen.hpp"

#include <algorithm>

namespace orvane::gameover {

GameOver GameOver::tombstone(std::string_view inscription, std::string_view date) {
    return GameOver{.stage = Stage::Showing,
                    .counter = kStartCounter,
                    .inscription = std::string(inscription),
                    .date = std::string(date),
                    .variant = 0};
}

std::optional<GameOver> GameOver::of_death(const flight::Flight& record, std::string_view commander, double seconds) {
    if (!record.death || record.death->phase != death::DeathPhase::GameOver) return std::nullopt;
    return tombstone(orv_core::text::ascii_upper(commander), galaxy_map::date_short_text(seconds));
}

void GameOver::advance(double seconds) {
    // A frame of 1/60 s takes trunc(828.3) = 828 units, so a screen goes from 250,000 to below
    // -699,999 in about 19 seconds.
    const std::int64_t units = std::max<std::int64_t>(orv_core::decimal::to_i64_saturating(seconds * 49700.0), 0);
    counter = orv_core::fixed::saturating_sub(counter, units);
    if (stage == Stage::Waiting && counter <= 0) {
        stage = Stage::Showing;
        // The overshoot below 0 is dropped, and the else-if keeps one call from changing the stage
        // twice.
        counter = kStartCounter;
    } else if (stage == Stage::Showing && counter < kLastCounter) {
        stage = Stage::Finished;
    }
}

std::optional<orv_core::Result<void>> GameOver::draw(screen::Screen& screen,
                                                     model_viewer::ModelViewer& model_front) const {
    if (stage != Stage::Showing) return std::nullopt;
    model_front.set_game_over_text(inscription, date);
    return screen.draw_game_over(model_front, kTombstoneModel + 3u * variant, counter);
}

}  // namespace orvane::gameover
