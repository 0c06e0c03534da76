/*
 * Decides from the parsed options alone whether the intro runs and what notice goes with skipping
 * it.
 */
#include "orvane/app/intro_plan.hpp"

namespace orvane {

bool capture_mode(const Options& opts) {
    return opts.capture || opts.capture_planet || opts.capture_traffic || opts.capture_start || opts.capture_gameover ||
           opts.smoke_frames;
}

IntroPlan intro_plan(const Options& opts) {
    IntroPlan plan;
    plan.runs = !opts.skip_intro && !capture_mode(opts) && !opts.load && !opts.sandbox;
    // Set even when --load alone would have stopped the intro.
    if (opts.skip_intro) plan.notice = kSkipIntroNotice;
    return plan;
}

}  // namespace orvane
