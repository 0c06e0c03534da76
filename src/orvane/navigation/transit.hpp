// Hyperspace transit timing and the mis-jump roll. A transit counts game seconds of
// hyperspace travel and is played back at 262,144 game seconds per real second, divided
// by its stretch; its animation phase runs 0..145 (a fast start to 70, a slow middle to
// 110, a fast end to 145) and is handed to the transit scene as a 16-bit word.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/world/random_state.hpp"

#include <array>

#include <cstdint>
#include <utility>

namespace orvane::navigation {

// Game seconds of transit played in one real second at stretch 1.
inline constexpr double kTransitRate = 262'144.0;

struct Transit {
    double remaining = 0;  // game seconds
    double total = 0;      // game seconds
    double stretch = 1;    // at least 1 in use: slows the playback

    // (elapsed real seconds, total real seconds).
    std::pair<double, double> real_seconds() const;
    // The animation phase, 0..145.
    double share() const;
    // The phase as the transit scene's word: a transit of more than 3 real seconds is
    // smooth (phase x 256, at most 37,120), a shorter one steps by whole phases.
    std::uint32_t animation() const;

    friend bool operator==(const Transit&, const Transit&) = default;
};

// What the jump's mis-jump step gave: the code (0 natural, 1 forced, 2 none) and the
// jump flags (the roll's outcome >> 8; 0 without a mis-jump).
struct MisjumpDraw {
    std::uint8_t code = 2;
    std::uint16_t flags = 0;
    friend bool operator==(const MisjumpDraw&, const MisjumpDraw&) = default;
};

struct Misjump {
    // One xor-rotate step; v = the new first word's low 16 bits. A natural mis-jump
    // happens at v >= 65,025; a natural or forced one is rolled with low flag 1 when v is
    // below that (forced), else 0.
    static MisjumpDraw draw(orv_core::RandomState& words, bool forced);
    // One xor-rotate step of the words; k = the new first word's low 4 bits. The outcome
    // is `low_flags`, plus 256 when k is 11 or 12, plus 512 when k is 15, plus the
    // damage class (2 for k 0..10, then 3, 3, 4, 5, 6) shifted left by 16.
    static std::uint32_t roll(std::uint32_t low_flags, orv_core::RandomState& words);
};

// The hyperspace arrival point: a rotate-and-add step, whose sum c names the orbit
// ((c >> 19) | 0x4000, radius code 51), then an xor-rotate step, whose new words place
// the point on it (the first word's low half the longitude, the second the phase).
std::array<std::int64_t, 3> hyperspace_arrival_point(const orv_core::model_math::SineTable& sine,
                                                     orv_core::RandomState& words);

}  // namespace orvane::navigation
