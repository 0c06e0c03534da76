// The docked page state that the main loop hands to the screen for one frame. An empty
// placeholder until the station services land; the frame composer only tests for it and
// hands it to the docked-frame drawer.
#pragma once

namespace orvane::station {

struct DockView {};

}  // namespace orvane::station
