#include "support/app/program_recordings.hpp"

#include "orvane/input/window_key.hpp"
#include "support/app/whole_game.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv_test::app {

namespace {

using orvane::input::WindowKey;
constexpr double kStep = 0.02;

// The default start (Space at the intro) on a starport's pad; L lifts the ship off, Enter
// and Up held raise the set speed and the climb follows.
session::RecordingBuilder lift_off() {
    session::RecordingBuilder builder;
    builder.idle(5, kStep).keys({WindowKey::Space}, kStep).idle(60, kStep).keys({WindowKey::L}, kStep).idle(5, kStep);
    builder.hold({WindowKey::Enter, WindowKey::Up}, 22, kStep);
    builder.idle(400, kStep);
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

std::vector<ProgramRecording> program_recordings() {
    std::vector<ProgramRecording> out;
    out.push_back({.name = "whole_game", .args = {"--dev"}, .input = assemble(whole_game()).builder});
    out.push_back({.name = "lift_off", .args = {}, .input = lift_off()});
    out.push_back({.name = "galaxy_keys", .args = {}, .input = galaxy_keys()});
    out.push_back({.name = "launch_and_dock", .args = {}, .input = launch_and_dock()});
    return out;
}

ProgramRecording program_recording(std::string_view name) {
    std::vector<ProgramRecording> all = program_recordings();
    const auto it = std::find_if(all.begin(), all.end(), [&](const ProgramRecording& r) { return r.name == name; });
    if (it == all.end()) {
        ADD_FAILURE() << "no program recording " << name;
        return {};
    }
    return std::move(*it);
}

}  // namespace orv_test::app
