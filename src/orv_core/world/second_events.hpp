// The clock of the once-a-second events, in game-clock units (49,710 to the second).
// Selecting a time acceleration advances it by one second.
#pragma once

#include <cstdint>

namespace orv_core::second_events {

inline constexpr std::uint32_t kSecond = 49710;

struct SecondEvents {
    std::uint32_t counter = 0;

    // Choices 1 to 4 add a second (wrapping); any other choice changes nothing.
    void select_acceleration(std::uint32_t choice);

    friend bool operator==(const SecondEvents&, const SecondEvents&) = default;
};

}  // namespace orv_core::second_events
