/*
 * Checks whether the intro runs for a given set of options and which notice goes with that answer.
 * Each row changes a default Options, hands it to intro_plan and compares the whole result, so the
 * flag and the notice must both match.
 */
#include "orvane/app/intro_plan.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

TEST(IntroPlan, WhetherTheIntroRunsAndTheNotice) {
    struct Case { const char* label; std::function<void(Options&)> set; IntroPlan want; };
    // The notice belongs to skip_intro alone: --load by itself turns the intro off with an empty
    // notice, while --skip-intro with --load still gives kSkipIntroNotice.
    const Case cases[] = {
        {"a plain start", [](Options&) {}, {true, ""}},
        {"--skip-intro", [](Options& o) { o.skip_intro = true; }, {false, kSkipIntroNotice}},
        {"--load", [](Options& o) { o.load = "a.json"; }, {false, ""}},
        {"the sandbox", [](Options& o) { o.sandbox = o.dev = true; }, {false, ""}},
        {"--capture", [](Options& o) { o.capture = "c"; }, {false, ""}},
        {"--capture-planet", [](Options& o) { o.capture_planet = "c"; }, {false, ""}},
        {"--capture-traffic", [](Options& o) { o.capture_traffic = "c"; }, {false, ""}},
        {"--capture-start", [](Options& o) { o.capture_start = "c"; }, {false, ""}},
        {"--capture-gameover", [](Options& o) { o.capture_gameover = "c"; }, {false, ""}},
        {"--smoke-frames", [](Options& o) { o.smoke_frames = 1; }, {false, ""}},
        // The captures that end the run before the window are no capture mode.
        {"--capture-prefs", [](Options& o) { o.capture_prefs = "c"; }, {true, ""}},
        {"--skip-intro with --load", [](Options& o) { o.skip_intro = true; o.load = "a.json"; }, {false, kSkipIntroNotice}},
        {"--dev alone", [](Options& o) { o.dev = true; }, {true, ""}},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so that a field one row sets cannot reach the next.
        Options opts;
        c.set(opts);
        EXPECT_EQ(intro_plan(opts), c.want) << c.label;
    }
}

}  // namespace
}  // namespace orvane
