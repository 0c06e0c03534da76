// The flight captures' take-off watch as the flight step drives it: only the pad take-off
// step's own end of a take-off is seen, not a take-off record dropped earlier in the step.
#include "orvane/frame/flight_stage.hpp"

#include "orvane/app/run_state.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace nav = orvane::navigation;
namespace nav_test = orv_test::navigation;
using nav::Kind;
using orvane::original_flight::OriginalFlight;

constexpr std::uint32_t kAutopilotFitted = 0x200000;
constexpr std::uint8_t kOnPad = 36, kLifted = 38;

enum class Ending { TakeoffStep, AutopilotHandOff, WaitingOnThePad };

struct Case {
    const char* label;
    Ending ending;
    bool capture;  // --capture (begun on the pad), else --capture-start
    bool seen;
};

// One flight step of frame 123 in free flight under the DOS rules, far from every body,
// with the navigator's take-off record on the starport the ship stands on; the
// take-off watch afterwards.
orvane::frame::TakeoffWatch watched(const Case& c, const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "saves");
    orv_test::app::Loop loop = orv_test::app::loop_state(root / "saves");
    if (!loop.state) return {};
    orvane::RunState& s = *loop.state;
    orvane::Options opts;
    opts.dev = true;
    if (c.capture) opts.capture = root / "capture";
    else opts.capture_start = root / "start";

    s.player = orvane::flight::Flight::free_flight();
    s.player.system_flight = true;
    s.player.loadout.general |= kAutopilotFitted;
    s.world_order.docked_before = false;  // in flight at the last frame too
    s.navigator = nav_test::navigator_of(
        {nav_test::body(
             {.kind = Kind::Planet, .position = {40'000'000'000, 0, 0}, .radius = 6'000'000, .name = "Ombrel"}),
         nav_test::body({.kind = Kind::Starport, .position = {39'994'000'000, 0, 0}, .name = "Saltmarch Field"})});
    nav::Navigator& n = *s.navigator;
    n.bodies[1].parent = 0;
    n.docked = 1;
    n.takeoff = c.ending == Ending::WaitingOnThePad ? kOnPad : kLifted;
    s.takeoff_watch = orvane::frame::begin_takeoff_watch(opts, &n);
    s.flight_stage.capture_takeoff = s.takeoff_watch.capture_takeoff;
    OriginalFlight& f = s.original.emplace(OriginalFlight::from_flight(s.player, std::nullopt));
    if (c.ending == Ending::AutopilotHandOff) {
        // The autopilot had the take-off and is let go of: the hand-off drops the record
        // before the take-off step.
        n.target = 0;
        f.disengage_request = true;
    }
    s.frame_counter = 123;

    const orvane::session::Frame frame = orv_test::app::key_frame({}, {}, 0.02);
    const auto done = orvane::frame::flight_stage(s, {.opts = opts, .frame = frame, .step = 0.02});
    EXPECT_TRUE(done.ok()) << c.label << ": " << (done.ok() ? "" : done.error().text);
    EXPECT_EQ(n.takeoff.has_value(), c.ending == Ending::WaitingOnThePad) << c.label;
    return s.takeoff_watch;
}

TEST(TakeoffWatch, SeesOnlyTheTakeoffStepsOwnEnd) {
    const Case kCases[] = {
        {"--capture: the take-off step clears the surface", Ending::TakeoffStep, true, true},
        {"--capture-start: the take-off step clears the surface", Ending::TakeoffStep, false, true},
        {"--capture: the autopilot's hand-off ends it", Ending::AutopilotHandOff, true, false},
        {"--capture-start: the autopilot's hand-off ends it", Ending::AutopilotHandOff, false, false},
        {"--capture: still waiting on the pad", Ending::WaitingOnThePad, true, false},
    };
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("orv-takeoff-watch-" + std::to_string(::getpid()));
    for (const Case& c : kCases) {
        const orvane::frame::TakeoffWatch w = watched(c, root);
        const std::optional<std::uint64_t> want = c.seen ? std::optional<std::uint64_t>(123) : std::nullopt;
        EXPECT_TRUE(w.capture_takeoff == c.capture) << c.label;
        EXPECT_EQ(c.capture ? w.capture_end : w.start_end, want) << c.label;
        EXPECT_EQ(c.capture ? w.start_end : w.capture_end, std::nullopt) << c.label;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
