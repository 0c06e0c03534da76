#include "orvane/prefs/intensity.hpp"

#include <array>
#include <cmath>

namespace orvane::prefs {
namespace {

// Indexed by the intensity's whole tenths minus 2. The entries for 0.4 and 0.6, which are
// not steps, lead back to 0.2.
constexpr std::array<float, 6> kNextByTenths = {0.3f, 0.5f, 0.2f, 0.7f, 0.2f, 0.9f};

struct Step {
    float hundredths;
    std::string_view caption;
};

constexpr std::array<Step, 5> kCaptions = {{
    {20.0f, "20%"}, {30.0f, "30%"}, {50.0f, "50%"}, {70.0f, "70%"}, {90.0f, "90%"},
}};

}  // namespace

float next_intensity(float intensity) {
    // float * float stays float (no promotion, no fused multiply-add in this build).
    const float tenths = std::trunc(intensity * 10.0f);
    if (!(tenths >= 2.0f && tenths <= 7.0f)) return 0.2f;  // also not-a-number
    return kNextByTenths[static_cast<std::size_t>(tenths) - 2];
}

std::string_view intensity_caption(float intensity) {
    const float hundredths = std::trunc(intensity * 100.0f);
    for (const Step& step : kCaptions)
        if (step.hundredths == hundredths) return step.caption;
    return "?%";
}

}  // namespace orvane::prefs
