#include "orvane/frame/keys/maps_state.hpp"

namespace orvane::keys {

OpenMaps open_maps(const RunState& state) {
    (void)state;
    return {};
}

void close_maps(RunState& state) { (void)state; }

void reset_maps(RunState& state) { (void)state; }

}  // namespace orvane::keys
