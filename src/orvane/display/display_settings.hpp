// The display part of the preferences: window scale, fit, filter, pixel aspect and
// scanlines, with their six lines in the preferences file. Read from config.cfg and from
// the older display.cfg; shared with the launcher, so no window code here.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::display {

enum class Filter : std::uint8_t { Nearest = 0, Linear = 1, Xbrz2x = 2, Scale2x = 3 };
enum class FitMode : std::uint8_t { PixelPerfect = 0, FillWindow = 1 };
enum class PixelAspect : std::uint8_t { Dos4x3 = 0, Wide = 1 };

struct DisplaySettings {
    std::uint32_t scale = 4;          // 1..6
    float scanline_intensity = 0.3f;  // 0..1
    Filter filter = Filter::Nearest;
    FitMode fit = FitMode::PixelPerfect;
    PixelAspect aspect = PixelAspect::Dos4x3;
    bool scanlines = false;

    // Reads the six display keys from a preferences text, starting from the defaults; other
    // keys are ignored. Refused when a line has no equals sign or a display value is bad:
    // "line {}: no equals sign", "line {}: bad value for {key}".
    static orv_core::Result<DisplaySettings> from_config(std::string_view text);
    // "scale=", "fit=", "filter=", "aspect=", "scanlines=" and "scanline-intensity=" lines.
    std::string to_config() const;

    // Every field compared; the intensity as a float, so not-a-number never equals itself.
    bool operator==(const DisplaySettings&) const = default;
};

std::string_view filter_name(Filter filter);
std::string_view fit_name(FitMode fit);
std::string_view aspect_name(PixelAspect aspect);

}  // namespace orvane::display
