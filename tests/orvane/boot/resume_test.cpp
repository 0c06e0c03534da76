/*
 * Checks two steps of taking up a saved game: validate_save, which accepts or refuses a save, and
 * resume_model, which builds the flight model from a cache, a flight record, a navigator and an
 * acceleration step. Most tests start from the same small world and a flight record that is
 * accepted as it stands. Each case then changes its own fresh copy through a `change` function, so
 * a different result comes from that change alone. The cache is shared between the tests and is
 * never altered.
 */
#include "orvane/boot/resume.hpp"

#include "support/navigation/live_world.hpp"
#include "support/navigation/verified_world.hpp"
#include "support/saves/builders.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvane::boot {
namespace {

namespace nav = orv_test::navigation;
using navigation::Kind;
using navigation::Navigator;
using navigation::Body;
using navigation::Triple64;

constexpr std::uint32_t kShip = 20;
constexpr std::uint32_t kBareShip = 21;  // a model record without statistics
constexpr std::uint32_t kPortModel = 30;
constexpr std::uint32_t kPlanetModel = 40;
constexpr std::uint32_t kNoRecord = 900;  // past the model records
// These indices follow the order of the list in system(); a body added before the others there
// would shift them.
constexpr std::size_t kPlanet = 0, kPort = 1, kStation = 2;

// Returned by value, so that ValidateSave can build further caches from the same models with some
// assets left out.
nav::WorldCache world() {
    nav::WorldCache w;
    w.models.model(kShip, {.scale_a = 3, .radius_a = 100, .radius_b = 80, .has_stats = 1})
        .stats(kShip, {.s0 = 12000, .s2 = static_cast<std::uint16_t>(-2725), .s6 = 100});
    w.models.model(kBareShip, {});
    w.models.model(kPortModel, {.radius_a = 500, .radius_b = 500});
    w.models.model(kPlanetModel, {.scale_a = 20, .flags = 0x10, .radius_a = 6000, .radius_b = 6000});
    return w;
}

const orv_content::VerifiedCache& cache() {
    // Built at the first call and kept for the rest of the run. It is const, so no case can change
    // what a later one sees.
    static const orv_content::VerifiedCache made = nav::verified_world(world());
    return made;
}

// The planet Tessarine, the starport Tessarine Down on it, and the station Vell Ring above.
Navigator system() {
    Body planet = nav::body({.kind = Kind::Planet, .position = {0, -7'000'000, 0}, .radius = 6'000'000,
                             .name = "Tessarine", .model = kPlanetModel});
    Body port = nav::body({.kind = Kind::Starport, .position = {0, 0, 0}, .name = "Tessarine Down",
                           .model = kPortModel, .pads = true});
    // The parent decides the frame of a take-off: with it, StandingOnAPad expects positions
    // counted from the planet's centre, 7,000,000 units below the port.
    port.parent = kPlanet;
    Body station = nav::body({.kind = Kind::Station, .position = {0, 9'000'000, 0}, .name = "Vell Ring",
                              .model = kPortModel});
    return nav::navigator_of({planet, port, station});
}

flight::Flight player(flight::Mode mode = flight::Mode::Flight) {
    flight::Flight p = flight::Flight::free_flight();
    p.ship = kShip;
    p.mode = mode;
    // Needed for the baseline to be accepted: validate_save refuses a record in Flight mode
    // without this flag, and the cases about other faults would then meet that refusal instead.
    p.system_flight = true;
    // Each axis has its own value, so that swapped axes would show in the position checks.
    p.position = {1, 2, 3};  // 9,700 units a step
    return p;
}

TEST(ValidateSave, Refusals) {
    struct Case {
        const char* label;
        std::function<void(saves::SaveGame&)> change;
        std::vector<std::string_view> without;
        std::string want;  // empty: accepted
    };
    const std::string no_nav(kNoNavigationState), prototype(kPrototypeFlight);
    // Together the cases fix an order: the assets, then the navigator record, then the flight
    // flag. A docked save is accepted without the flag. In the last case `without` lists the
    // galaxy tables first and yet the terrain maps are named, so the order of the answer does not
    // come from the order of that list.
    const Case kCases[] = {
        {"a resumable save", [](saves::SaveGame&) {}, {}, ""},
        {"no navigator record", [](saves::SaveGame& s) { s.navigation.reset(); }, {}, no_nav},
        {"prototype flight", [](saves::SaveGame& s) { s.state.system_flight = false; }, {}, prototype},
        {"prototype flight and no navigator: the navigator first",
         [](saves::SaveGame& s) { s.navigation.reset(), s.state.system_flight = false; }, {}, no_nav},
        {"docked without the flight flag",
         [](saves::SaveGame& s) { s.state.mode = flight::Mode::Docked, s.state.system_flight = false; }, {}, ""},
        {"a ship without statistics", [](saves::SaveGame& s) { s.state.ship = kBareShip; }, {},
         "No source flight statistics for ship 21."},
        {"two essential assets missing: the first named, before the save is looked at",
         [](saves::SaveGame& s) { s.navigation.reset(); }, {"base:world/galaxy-tables", "base:terrain/maps"},
         "Cannot start the source game: missing or empty essential asset base:terrain/maps. Re-import the game "
         "files."},
    };
    for (const Case& c : kCases) {
        saves::SaveGame save = saves::SaveGame::create(saves::Commander::defaults(), player(),
                                                       navigation::NavigatorSave{});
        c.change(save);
        const orv_content::VerifiedCache reduced = nav::verified_world(world(), c.without);
        // Both choices are const objects of one type, so the expression refers to one of them and
        // copies no cache. The reduced cache is used just where the case leaves something out.
        const auto checked = validate_save(c.without.empty() ? cache() : reduced, save);
        // An empty text marks a save that must be accepted; a refusal with an empty text could not
        // be expressed in this table.
        if (c.want.empty()) {
            EXPECT_TRUE(checked.ok()) << c.label << ": " << checked.error().text;
        } else {
            ASSERT_FALSE(checked.ok()) << c.label;
            EXPECT_EQ(checked.error().text, c.want) << c.label;
        }
    }
}

TEST(ResumeModel, ClockRateOfTheAccelerationStep) {
    // From step 3 to 4 the rate grows tenfold, and step 9 gives the same as 4, so steps past 4 are
    // held there. Step 0 is a thousandth of step 3 in whole numbers: 994,200 / 1,000 = 994.2, kept
    // as 994.
    const std::pair<std::uint64_t, std::uint32_t> kCases[] = {{0, 994}, {3, 994'200}, {4, 9'942'000}, {9, 9'942'000}};
    for (const auto& [step, rate] : kCases) {
        const auto state = resume_model(cache(), player(), system(), step);
        ASSERT_TRUE(state.ok()) << state.error().text;
        EXPECT_EQ(state->time_rate, rate) << step;
    }
}

// Without a body to stand on, the navigation state byte comes from the navigator's state.
TEST(ResumeModel, NavigationStateInFlight) {
    struct Case {
        const char* label;
        std::function<void(Navigator&)> change;
        std::uint8_t want;
    };
    // The cases add one condition to another to show which wins: a docking sequence gives its own
    // stage, here 12, then hyperspace gives 4, then a target of either sort 2, and 0 is left when
    // nothing applies.
    const Case kCases[] = {
        {"nothing", [](Navigator&) {}, 0},
        {"a body target", [](Navigator& n) { n.target = kStation; }, 2},
        {"a ship target", [](Navigator& n) { n.ship_target = 7; }, 2},
        {"in hyperspace, with a target", [](Navigator& n) { n.target = kStation, n.transit = navigation::Transit{}; },
         4},
        {"a docking sequence beats the rest",
         [](Navigator& n) {
             n.target = kStation;
             n.transit = navigation::Transit{};
             n.sequence = navigation::Sequence{.station = kStation, .stages = {.stage = 12}, .launching = false};
         },
         12},
        {"a take-off under way from a new game's pad",
         [](Navigator& n) {
             // The same new game at the same port without a take-off under way gives state 36 and
             // pad bodies in StandingOnAPad. With `takeoff` set, neither is expected.
             n.new_game = navigation::NewGameState{.player_state = 36};
             n.docked = kPort;
             n.takeoff = 38;
         },
         0},
        {"a new game docked at a station",
         [](Navigator& n) {
             // The station does not count as a pad to stand on, so the 36 of the start record is
             // not used here although the ship is docked.
             n.new_game = navigation::NewGameState{.player_state = 36};
             n.docked = kStation;
         },
         0},
    };
    for (const Case& c : kCases) {
        Navigator n = system();
        c.change(n);
        const auto state = resume_model(cache(), player(), n, 0);
        ASSERT_TRUE(state.ok()) << c.label << ": " << state.error().text;
        EXPECT_EQ(state->player.mode, c.want) << c.label;
        EXPECT_FALSE(state->pad_bodies.has_value()) << c.label;
    }
}

// On a pad, the take-off begins in the frame of the supporting body's parent (the body
// itself without one), with the state byte of the landing or of the new game's start.
TEST(ResumeModel, StandingOnAPad) {
    struct Case {
        const char* label;
        std::function<void(Navigator&)> change;
        std::uint8_t want_state;
        Triple64 frame_origin;
    };
    // The wanted state is passed through unchanged: 46 or 44 from the landing, 36 from the
    // new-game record. The third case has a sequence at stage 12 that would win in flight, but a
    // landing comes before it.
    const Case kCases[] = {
        {"landed at the starport", [](Navigator& n) { n.landed = navigation::Landed{.index = kPort, .state = 46}; }, 46,
         {0, -7'000'000, 0}},
        {"landed at a starport without a parent",
         [](Navigator& n) {
             // Now the port itself gives the frame. It lies at the origin, so the expected
             // position is the ship's own, {9700, 19400, 29100}.
             n.bodies[kPort].parent.reset();
             n.landed = navigation::Landed{.index = kPort, .state = 46};
         },
         46, {0, 0, 0}},
        {"landed, a sequence and a target beside it",
         [](Navigator& n) {
             n.landed = navigation::Landed{.index = kPort, .state = 44};
             n.target = kStation;
             n.sequence = navigation::Sequence{.station = kPort, .stages = {.stage = 12}, .launching = true};
         },
         44, {0, -7'000'000, 0}},
        {"a new game's start pad",
         [](Navigator& n) {
             n.new_game = navigation::NewGameState{.player_state = 36};
             n.docked = kPort;
         },
         36, {0, -7'000'000, 0}},
    };
    for (const Case& c : kCases) {
        Navigator n = system();
        c.change(n);
        const auto state = resume_model(cache(), player(), n, 0);
        ASSERT_TRUE(state.ok()) << c.label << ": " << state.error().text;
        EXPECT_EQ(state->player.mode, c.want_state) << c.label;
        EXPECT_TRUE(state->pad_bodies.has_value()) << c.label;
        const Triple64 at{9700, 19400, 29100};
        // The model holds the position relative to the frame's origin. With the planet as the
        // frame, the y axis gives 19,400 - (-7,000,000) = 7,019,400.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(state->player.motion.position[i], at[i] - c.frame_origin[i]) << c.label << " axis " << i;
    }
}

TEST(ResumeModel, Refusals) {
    struct Case {
        const char* label;
        std::function<void(Navigator&, flight::Flight&)> change;
        std::string want;
    };
    // The list has three bodies, 0 to 2, so index 3 is the first one past its end. The last case
    // leaves the navigator alone: the ship's statistics are needed even when no body supports it.
    const Case kCases[] = {
        {"a landed body past the list",
         [](Navigator& n, flight::Flight&) { n.landed = navigation::Landed{.index = 3, .state = 46}; },
         std::string(kNoSupportingBody)},
        {"a supporting body without a model record",
         [](Navigator& n, flight::Flight&) {
             // Overwriting this word gives the port a model number with no record, while its place
             // in the list and its parent stay as they were.
             n.bodies[kPort].words[3] = kNoRecord;
             n.landed = navigation::Landed{.index = kPort, .state = 46};
         },
         std::string(kMissingFrameModel)},
        {"a parent without a model record",
         [](Navigator& n, flight::Flight&) {
             // The port keeps its good model here. The refusal comes from the planet, whose model
             // the frame needs as well.
             n.bodies[kPlanet].words[3] = kNoRecord;
             n.landed = navigation::Landed{.index = kPort, .state = 46};
         },
         std::string(kMissingFrameModel)},
        {"a ship without statistics", [](Navigator&, flight::Flight& p) { p.ship = kBareShip; },
         "No source flight statistics for ship 21."},
    };
    for (const Case& c : kCases) {
        Navigator n = system();
        flight::Flight p = player();
        c.change(n, p);
        const auto state = resume_model(cache(), p, n, 0);
        ASSERT_FALSE(state.ok()) << c.label;
        EXPECT_EQ(state.error().text, c.want) << c.label;
    }
}

}  // namespace
}  // namespace orvane::boot
