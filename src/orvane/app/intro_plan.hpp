// What the start-up does about the intro, from the command line alone: whether the intro
// loop runs, and the notice of --skip-intro, which the start-up prints once the player's
// record is made (after the navigator and the player, not where the intro would run).
#pragma once

#include "orvane/app/options.hpp"

#include <string_view>

namespace orvane {

inline constexpr std::string_view kSkipIntroNotice = "--skip-intro: the logo sequence and the credits are not shown.\n";

// A capture mode that keeps the game running (--capture, --capture-planet,
// --capture-traffic, --capture-start, --capture-gameover) or a smoke run.
bool capture_mode(const Options& opts);

struct IntroPlan {
    bool runs = false;        // the intro loop runs before the game is loaded or made
    std::string_view notice;  // printed on standard error after the player is made; may be empty
    bool operator==(const IntroPlan&) const = default;
};

// The intro runs unless --skip-intro, a capture mode, --load or the sandbox start is given;
// --skip-intro alone brings the notice.
IntroPlan intro_plan(const Options& opts);

}  // namespace orvane
