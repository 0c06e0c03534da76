// Folding the preference pages' state back into the preferences record that config.cfg holds.
// Only the choices the pages make are taken from the state; the key remaps, the custom
// bindings, the enhancements and the full-screen preference stay as they are.
#pragma once

#include "orvane/prefs/prefs.hpp"
#include "orvane/settings/config.hpp"

namespace orvane {

settings::Config config_from_prefs(const prefs::Prefs& state, const settings::Config& current);

}  // namespace orvane
