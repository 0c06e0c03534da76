#include "orvane/prefs/config_from_prefs.hpp"

namespace orvane {

settings::Config config_from_prefs(const prefs::Prefs& state, const settings::Config& current) {
    settings::Config config = current;
    config.modern = state.modern;
    config.custom = state.custom;
    config.shape_detail = state.shape_detail;
    config.space_colour = state.space_colour;
    config.station_approach = state.station_approach;
    config.starport_approach = state.starport_approach;
    config.display = state.display;
    config.other = state.others;
    config.sound = state.sound;
    config.map = state.maps;
    // The pages' full-screen flag is the window state of this run (off during a replay and
    // toggled by Alt+Enter), so it never reaches the file from here.
    return config;
}

}  // namespace orvane
