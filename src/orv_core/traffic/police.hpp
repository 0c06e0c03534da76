// Police launches: which police ships a station sends out when its day check comes round,
// and where on the station each one appears.
#pragma once

#include "orv_core/traffic/starport.hpp"
#include "orv_core/world/random_state.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace orv_core::police {

struct Launch {
    std::uint8_t variant = 0;  // 0..3: the launch position
    std::uint8_t order = 0;    // kAnswer or kRoutine

    static constexpr std::uint8_t kAnswer = 1;      // hostile and responding, in Attack
    static constexpr std::uint8_t kRoutine = 0x22;  // through the bay in Launch, scrambled

    friend bool operator==(const Launch&, const Launch&) = default;
};

// The station's police for this day check. `done` and `active` are the navigator's
// (the player's chase and wanted words); `player_tag` is the player's ship tag. An alert
// call makes one xor step (a second draw when it launches); a routine call draws nothing.
std::vector<Launch> day(traffic::Starport& port, bool alert, std::uint8_t& done, bool& active,
                        std::uint8_t player_tag, RandomState& rng);

// The launch point's offset from the station's centre, in-system units: the table point
// of `variant` & 3 (a surface starport's row by `kind`, 4 and above reading row 2) turned
// by the station's orientation rows and scaled by 1,024.
std::array<std::int64_t, 3> launch_offset(bool surface, std::uint16_t kind, std::uint32_t variant,
                                          const std::array<std::array<double, 3>, 3>& orientation);

}  // namespace orv_core::police
