#include "support/app/program_recordings.hpp"

#include "orvane/input/window_key.hpp"
#include "support/app/first_minutes.hpp"
#include "support/app/pad_climb.hpp"
#include "support/app/player_paths.hpp"
#include "support/app/whole_game.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orv_test::app {

namespace {

using orvane::input::WindowKey;
constexpr double kStep = 0.02;

// The default start (Space at the intro) on a starport's pad; L lifts the ship off, Enter
// held raises the set speed, Z with it at first raises the nose, and the climb follows.
session::RecordingBuilder lift_off() {
    session::RecordingBuilder builder;
    builder.idle(5, kStep).keys({WindowKey::Space}, kStep).idle(60, kStep).keys({WindowKey::L}, kStep).idle(5, kStep);
    climb_off_pad(builder).idle(400, kStep);
    return builder;
}

// After the lift-off, G opens the galaxy map, Enter is held; G closes it, Enter is held.
session::RecordingBuilder galaxy_keys() {
    session::RecordingBuilder builder = lift_off();
    builder.keys({WindowKey::G}, kStep).idle(2, kStep).hold({WindowKey::Enter}, kGalaxyMapHold, kStep);
    builder.keys({WindowKey::G}, kStep).idle(2, kStep).hold({WindowKey::Enter}, kGalaxyMapHold, kStep).idle(5, kStep);
    return builder;
}

// The type-3 start docked at the station; L launches, Enter held flies out of the slot,
// then T locks the station, K engages the autopilot and 8 runs time at 100x until it docks.
session::RecordingBuilder launch_and_dock() {
    session::RecordingBuilder builder;
    builder.keys({WindowKey::Key3}, kStep).idle(30, kStep).keys({WindowKey::L}, kStep).idle(760, kStep);
    builder.hold({WindowKey::Enter}, 100, kStep);
    builder.idle(400, kStep)
        .keys({WindowKey::T}, kStep)
        .idle(5, kStep)
        .keys({WindowKey::K}, kStep)
        .idle(5, kStep)
        .keys({WindowKey::Key8}, kStep)
        .idle(1700, kStep);
    return builder;
}

}  // namespace

namespace {

// A path that starts from the synthetic installation's worlds, which are looked up only
// when the path is asked for (the restore check names the recordings before any test runs).
session::RecordingBuilder with_worlds(session::RecordingBuilder (*path)(const PathWorlds&)) {
    const std::optional<PathWorlds> worlds = path_worlds();
    if (!worlds) {
        ADD_FAILURE() << "the synthetic installation's start port and neighbour were not found";
        return session::RecordingBuilder{};
    }
    return path(*worlds);
}

struct Entry {
    std::string_view name;
    std::vector<std::string> args;
    std::function<session::RecordingBuilder()> input;
};

std::vector<Entry> entries() {
    return {
        {"whole_game", {"--dev"}, [] { return assemble(whole_game()).builder; }},
        {"lift_off", {}, lift_off},
        {"galaxy_keys", {}, galaxy_keys},
        {"launch_and_dock", {}, launch_and_dock},
        {"first_minutes_pad", {}, [] { return assemble(first_minutes_from_the_pad().stages).builder; }},
        {"first_minutes_station", {}, [] { return assemble(first_minutes_from_a_station().stages).builder; }},
        {"galaxy_cursor", {}, galaxy_cursor},
        {"starport_lift_off", {}, [] { return with_worlds(starport_lift_off); }},
        {"three_body_save_load", {}, [] { return with_worlds(three_body_save_load); }},
    };
}

}  // namespace

std::vector<std::string> program_recording_names() {
    std::vector<std::string> names;
    for (const Entry& e : entries()) names.emplace_back(e.name);
    return names;
}

ProgramRecording program_recording(std::string_view name) {
    for (const Entry& e : entries())
        if (e.name == name)
            return {.name = std::string(e.name), .args = e.args, .input = e.input()};
    ADD_FAILURE() << "no program recording " << name;
    return {};
}

}  // namespace orv_test::app
