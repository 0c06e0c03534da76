// The README's "first minutes" played key by key as the README writes them, in the classic
// scheme on the synthetic installation, the key that leaves the intro held into play as a
// person holds it. From the default start (a new commander on a starport's pad in
// Gateway): choose the start at the intro; buy one unit of a good on the pad's
// Stockmarket; ask traffic control for the launch on the services menu, close the services,
// lift off and fly clear; climb away from the ground, open the galaxy view, put the cursor
// on the neighbour Talvenor and jump; choose one of its stations on the places list and let the autopilot dock at ten
// thousand times the speed of time; sell the good. From start type 3 (docked at an orbital
// station, with too little cash for any good and no station within a jump), the README's
// other ways: sell a tonne of fuel before buying, ride the lift out, skip the jump, lock the
// station with T and dock there again by K. The game's test variant replays each recording
// with its replay state traced, and each step's outcome is read from the states of its
// frames, with what a player would see go wrong: an offence or a fine on the record, cash
// that moves without a trade, a set speed that Enter did not raise, time still accelerated
// when the clearance is asked for, a damaged hull. When a step cannot be played as the
// README writes it, the README is wrong, not this test.
#include "orvane/input/window_key.hpp"
#include "program_runs.hpp"
#include "support/app/first_minutes.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orv_test::app::Stage;
using testing_support::state_field;
using testing_support::state_list;

// The units in each hold slot.
std::vector<std::int64_t> hold_of(const std::string& line) {
    std::vector<std::int64_t> out;
    std::istringstream in(state_list(line, "hold"));
    for (std::string word; std::getline(in, word, ',');) out.push_back(std::stoll(word));
    return out;
}

std::int64_t credits_of(const std::string& line) { return std::stoll(state_field(line, "credits")); }
double time_of(const std::string& line) { return std::stod(state_field(line, "time")); }

// The number in a state's field ("null" reads as -1).
std::int64_t number_of(const std::string& line, const std::string& key) {
    const std::string text = state_field(line, key);
    return text == "null" ? -1 : std::stoll(text);
}

constexpr const char* kCleanRecord = "0,0,0,0,0,0";
constexpr std::int64_t kNormalTimeRate = 994;  // game-clock units a 20 ms step runs at 1x

// Plays one way through the first minutes and checks every step of it.
void play_through(const orv_test::app::FirstMinutes& play) {
    namespace exe = orv_test::exe;
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const orv_test::app::Recording recording = orv_test::app::assemble(play.stages);
    const fs::path file = folder.root() / "first-minutes.rec";
    recording.builder.write(file);
    const testing_support::Outcome run = testing_support::run_program(
        {"--root", folder.root().string(), "--replay", file.string(), "--replay-exit"},
        {"ORV_TRACE_REPLAY_STATE=1"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 3000);
    const std::vector<std::string> states = testing_support::replay_states(run.err);
    ASSERT_EQ(states.size(), recording.builder.frames().size() - recording.intro_frames);
    // The stage's index, or none for a step the play leaves out.
    const auto stage_of = [&](std::string_view name) -> std::optional<std::size_t> {
        const auto at = std::find_if(play.stages.begin(), play.stages.end(),
                                     [&](const Stage& stage) { return stage.name == name; });
        if (at == play.stages.end()) return std::nullopt;
        return static_cast<std::size_t>(at - play.stages.begin());
    };
    // The index in `states` of the k-th frame of a stage (never the intro's).
    const auto state_at = [&](std::size_t stage, std::size_t k) {
        return recording.spans.at(stage).first + k - recording.intro_frames;
    };
    // The states of a step's frames; none for a step the play leaves out.
    const auto step = [&](std::string_view name) {
        const std::optional<std::size_t> at = stage_of(name);
        if (!at) return std::vector<std::string>{};
        const orv_test::app::Span span = recording.spans.at(*at);
        return std::vector<std::string>(states.begin() + static_cast<std::ptrdiff_t>(span.first - recording.intro_frames),
                                        states.begin() + static_cast<std::ptrdiff_t>(span.end - recording.intro_frames));
    };
    // The frame of a stage in which `key` went down first, counted in the stage.
    const auto pressed_in = [&](std::string_view name, orvane::input::WindowKey key) -> std::optional<std::size_t> {
        const std::optional<std::size_t> at = stage_of(name);
        if (!at) return std::nullopt;
        const auto& frames = play.stages[*at].input.frames();
        for (std::size_t k = 0; k < frames.size(); ++k)
            if (std::find(frames[k].pressed.begin(), frames[k].pressed.end(), key) != frames[k].pressed.end())
                return k;
        return std::nullopt;
    };
    const std::string& start = states.front();
    const std::string system = state_field(start, "system");
    const std::string hull = state_list(start, "hull");
    ASSERT_NE(state_field(start, "dock"), "null") << "the start is at a port: " << start;

    // At every step the record stays as the start left it: no offence recorded and no
    // fine added (the key that left the intro fired nothing on the pad, the lift-off had
    // its clearance, the autopilot flew by the rules). The default start's is clean; start
    // type 3's commander owes fines from the start.
    const std::string offences = state_list(start, "offences"), fines = state_list(start, "fines");
    if (play.clean_start) {
        EXPECT_EQ(offences, kCleanRecord) << start;
        EXPECT_EQ(fines, kCleanRecord) << start;
    }
    for (std::size_t n = 1; n < play.stages.size(); ++n) {
        const orv_test::app::Span span = recording.spans[n];
        for (std::size_t k = span.first; k < span.end; ++k) {
            const std::string& line = states[k - recording.intro_frames];
            if (state_list(line, "offences") != offences || state_list(line, "fines") != fines) {
                ADD_FAILURE() << "an offence or a fine on the record at step \"" << play.stages[n].name
                              << "\": " << line;
                break;
            }
        }
    }

    // The cash moves only with a trade: in the steps on the Stockmarket each B lowers it
    // and each N raises it, in the frame of the key; in every other frame of the play it
    // stays as it was. The cost of a unit is what B took, its price what N gave.
    std::vector<std::int64_t> costs, prices;
    for (std::size_t n = 1; n < play.stages.size(); ++n) {
        const bool trading = play.stages[n].name == "buy" || play.stages[n].name == "sell";
        const auto& frames = play.stages[n].input.frames();
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const std::size_t i = state_at(n, k);
            if (i == 0) continue;
            const std::int64_t before = credits_of(states[i - 1]), now = credits_of(states[i]);
            const auto down = [&](orvane::input::WindowKey key) {
                return std::find(frames[k].pressed.begin(), frames[k].pressed.end(), key) != frames[k].pressed.end();
            };
            if (trading && down(orvane::input::WindowKey::B)) {
                EXPECT_LT(now, before) << "B bought nothing at step " << play.stages[n].name << ": " << states[i];
                costs.push_back(before - now);
            } else if (trading && down(orvane::input::WindowKey::N)) {
                EXPECT_GT(now, before) << "N sold nothing at step " << play.stages[n].name << ": " << states[i];
                prices.push_back(now - before);
            } else if (now != before) {
                ADD_FAILURE() << "the cash moved from " << before << " without a trade at step \""
                              << play.stages[n].name << "\": " << states[i];
            }
        }
    }
    ASSERT_EQ(costs.size(), 1u) << "one purchase";
    if (!play.far) {
        // The README: a type-3 commander's cash is less than any unit costs there.
        EXPECT_LT(credits_of(start), costs.front());
    }

    // Cargo bought: one unit more of one good, the cash down by its cost, still at the
    // port (from start type 3 after a tonne of fuel was sold).
    const std::string bought = step("buy").back();
    const std::vector<std::int64_t> before = hold_of(start), after = hold_of(bought);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::size_t> more;
    for (std::size_t k = 0; k < after.size(); ++k)
        if (after[k] > before[k]) more.push_back(k);
    ASSERT_EQ(more.size(), 1u) << bought;
    const std::size_t good = more.front();
    EXPECT_EQ(after[good], before[good] + 1);
    const std::int64_t fuel_sold = play.far ? 0 : prices.at(0);
    EXPECT_EQ(credits_of(bought), credits_of(start) + fuel_sold - costs.front());
    EXPECT_EQ(state_field(bought, "dock"), state_field(start, "dock"));

    // Launched: out of the port and clear of it, unharmed, in the start's system, with
    // Enter's set speed.
    const std::vector<std::string> launch = step("launch");
    EXPECT_EQ(state_field(launch.back(), "dock"), "null") << launch.back();
    EXPECT_EQ(state_field(launch.back(), "on_pad"), "false");
    EXPECT_EQ(state_field(launch.back(), "takeoff"), "null");
    EXPECT_EQ(state_field(launch.back(), "system"), system);
    for (const std::string& line : launch) ASSERT_EQ(state_list(line, "hull"), hull) << line;
    const std::optional<std::size_t> enter = pressed_in("launch", orvane::input::WindowKey::Enter);
    ASSERT_TRUE(enter && *enter > 0);
    EXPECT_GT(number_of(launch.back(), "set_speed"), number_of(launch[*enter - 1], "set_speed"))
        << "Enter raised no set speed: " << launch[*enter - 1] << " then " << launch.back();
    EXPECT_GT(number_of(launch.back(), "set_speed"), 0);

    // Jumped: H's own frame is in the neighbour's system, with the good aboard.
    std::string port_system = system;
    if (const std::vector<std::string> jump = step("jump"); !jump.empty()) {
        EXPECT_EQ(state_field(step("galaxy view").back(), "system"), system);
        port_system = state_field(jump.front(), "system");
        EXPECT_NE(port_system, system) << "H made no jump at once";
        EXPECT_EQ(state_field(jump.back(), "system"), port_system);
        EXPECT_EQ(hold_of(jump.back()).at(good), after[good]);
    }

    // Docked by the autopilot, unharmed, and time at 1x once docked; on the way to a
    // far station it ran at 10000x (200 s of game time a 20 ms frame). The clearance
    // the autopilot asks for brings time back to 1x in the frame it is given: the first
    // that holds it, or, when the autopilot flies in at once, that starts the docking.
    const std::vector<std::string> dock = step("dock");
    EXPECT_EQ(state_field(dock.front(), "dock"), "null");
    ASSERT_NE(state_field(dock.back(), "dock"), "null") << "not docked at the end: " << dock.back();
    EXPECT_EQ(state_field(dock.back(), "system"), port_system);
    for (const std::string& line : dock) ASSERT_EQ(state_list(line, "hull"), hull) << line;
    double fastest = 0;
    for (std::size_t k = 1; k < dock.size(); ++k) fastest = std::max(fastest, time_of(dock[k]) - time_of(dock[k - 1]));
    if (play.far) {
        EXPECT_GT(fastest, 100.0);
    }
    EXPECT_NEAR(time_of(dock.back()) - time_of(dock[dock.size() - 2]), 0.02, 0.001);
    const auto cleared = std::find_if(dock.begin(), dock.end(), [](const std::string& line) {
        return state_field(line, "cleared") == "true" || state_field(line, "sequence") == "\"docking\"";
    });
    ASSERT_NE(cleared, dock.end()) << "no clearance was asked for on the way in";
    ASSERT_NE(cleared, dock.begin()) << "a clearance held before the approach: " << dock.front();
    EXPECT_EQ(number_of(*cleared, "time_rate"), kNormalTimeRate) << "time still accelerated at the clearance: "
                                                                  << *cleared;
    if (play.far) {
        const bool raised = std::any_of(dock.begin(), cleared, [](const std::string& line) {
            return number_of(line, "time_rate") > kNormalTimeRate;
        });
        EXPECT_TRUE(raised) << "0 raised no time acceleration before the clearance";
    }

    // Sold: the good out of the hold again, the cash up by its price, still docked.
    const std::string sold = step("sell").back();
    EXPECT_EQ(hold_of(sold).at(good), before[good]);
    ASSERT_EQ(prices.size(), play.far ? 1u : 2u) << "the sales";
    EXPECT_EQ(credits_of(sold), credits_of(dock.back()) + prices.back());
    EXPECT_EQ(state_field(sold, "dock"), state_field(dock.back(), "dock"));

    // The hull whole at the end, as at the start.
    const std::string& last = states.back();
    EXPECT_EQ(state_list(last, "hull"), hull) << last;
    const std::vector<std::int64_t> whole = [&] {
        std::vector<std::int64_t> out;
        std::istringstream in(hull);
        for (std::string word; std::getline(in, word, ',');) out.push_back(std::stoll(word));
        return out;
    }();
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0], whole[1]) << "the hull is not whole: " << last;
}

TEST(FirstMinutes, TheReadmesStepsPlayFromBothStarts) {
    if (!testing_support::display_reachable()) GTEST_SKIP() << "no X display reachable";
    for (const orv_test::app::FirstMinutes& play :
         {orv_test::app::first_minutes_from_the_pad(), orv_test::app::first_minutes_from_a_station()}) {
        SCOPED_TRACE(play.name);
        play_through(play);
    }
}

}  // namespace
}  // namespace orvane
