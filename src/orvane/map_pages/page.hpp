// One planet information page as the page builders make it. An empty placeholder until
// the planet pages land; the map scenes only test for it and hand it to the screen's
// page drawer.
#pragma once

namespace orvane::map_pages {

struct Page {};

}  // namespace orvane::map_pages
