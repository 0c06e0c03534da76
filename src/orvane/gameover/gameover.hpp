// The game-over screen that ends a game after the player's death: a tombstone with the
// commander's name and the date, drawn receding and turning while a counter of game-clock
// units runs down, until the time is up or the player presses a key or clicks. The main
// loop holds one while it is shown, made when the death record reaches GameOver. A key or
// a click ends it early and the main loop starts a new game of the run's start type at
// once; a screen that runs out leads back to the intro (or straight to that new game
// under --skip-intro and the capture options). Neither ends it early during a replay.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::flight {
struct Flight;
}
namespace orvane::model_viewer {
class ModelViewer;
}
namespace orvane::screen {
class Screen;
}

namespace orvane::gameover {

enum class Stage : std::uint64_t {
    Waiting = 0,
    Showing = 1,
    Finished = 2,
};

inline constexpr std::int64_t kStartCounter = 250000;
// Stage Showing ends once the counter is below this.
inline constexpr std::int64_t kLastCounter = -699999;
// The tombstone models: kTombstoneModel + 3 x variant.
inline constexpr std::uint32_t kTombstoneModel = 172;

struct GameOver {
    Stage stage = Stage::Waiting;
    std::int64_t counter = kStartCounter;  // game-clock units; runs down
    std::string inscription;                // the commander's name in capitals
    std::string date;                       // the date line under it
    std::uint16_t variant = 0;

    // Showing, at kStartCounter, with the two texts.
    static GameOver tombstone(std::string_view inscription, std::string_view date);
    // The screen of a record whose death has reached GameOver (none before): the
    // commander's name in ASCII capitals, dated `seconds` of game time (the navigator's
    // clock from its start; 0 without a navigator).
    static std::optional<GameOver> of_death(const flight::Flight& record, std::string_view commander, double seconds);

    // One frame of `seconds`: the counter loses trunc(seconds x 49,700) game-clock units
    // (nothing for a negative or undefined time); Waiting turns Showing at kStartCounter
    // once the counter is 0 or less, Showing turns Finished once it is below kLastCounter.
    void advance(double seconds);
    // A key press or a mouse click of the player: Finished at once.
    void dismiss() { stage = Stage::Finished; }
    bool finished() const { return stage == Stage::Finished; }

    // While Showing: the texts handed to the model front and the tombstone model drawn
    // with the counter; none in the other stages.
    std::optional<orv_core::Result<void>> draw(screen::Screen& screen, model_viewer::ModelViewer& model_front) const;

    friend bool operator==(const GameOver&, const GameOver&) = default;
};

}  // namespace orvane::gameover
