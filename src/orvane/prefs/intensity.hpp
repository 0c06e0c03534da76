// The scanline intensity's cycle on the display page and its caption. Both work on the
// 32-bit float the preferences keep: 0.7f times 10 rounds to exactly 7 in float but comes
// to 6.99... in double, so in double arithmetic 0.7 would cycle to 0.2 and 0.7 and 0.9
// would both show "?%". Every use of the intensity's steps goes through here.
#pragma once

#include <string_view>

namespace orvane::prefs {

// The next step of 0.2, 0.3, 0.5, 0.7, 0.9 and back to 0.2. A value off the steps goes by
// its whole tenths (0.25 on to 0.3, 0.45 to 0.2); below 0.2, from 0.8 up and not-a-number
// give 0.2.
float next_intensity(float intensity);

// "20%", "30%", "50%", "70%" or "90%" for the five steps, "?%" for any other value.
std::string_view intensity_caption(float intensity);

}  // namespace orvane::prefs
