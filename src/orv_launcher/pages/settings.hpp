// The Settings page's fixed data and the small conversions its tabs make on the
// preferences each time they draw.
#pragma once

#include "orvane/settings/config.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace orv_launcher {

// The scanline strength in whole percent: intensity x 100 rounded to the nearest, held to
// the unsigned 32-bit range (negative and not-a-number give 0).
std::uint32_t strength_percent(float intensity);

// The fields of one Settings tab put back from a fresh default record: Display the whole
// display part (not full screen), Game options the ten other and five map switches,
// Controls both scheme flags and the custom bindings (not the bind.* map), Enhancements
// all eighteen switches.
void restore_tab_defaults(orvane::settings::Config& config, std::uint8_t tab);

// The Game options tab's video-folder note.
std::string videos_note(const std::optional<std::filesystem::path>& folder, std::uint64_t avi_count);

}  // namespace orv_launcher
