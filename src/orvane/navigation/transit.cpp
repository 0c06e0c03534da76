/*
 * Converts a transit's game seconds into playback time, an animation phase and the scene's word,
 * and makes the random draws of a jump: whether it goes wrong and where it ends. `animation`
 * builds on `share`, which builds on `real_seconds`, and none of them changes the transit. The
 * draws advance the caller's random words, so the number and order of steps affect whatever is
 * drawn later.
 */
#include "orvane/navigation/transit.hpp"

#include "orv_core/world/objects.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::navigation {
namespace {

constexpr double kLastPhase = 145;
constexpr double kSmoothAbove = 3;  // real seconds
constexpr std::uint32_t kMaxSmoothWord = 37'120;  // 145 x 256

constexpr std::uint32_t kDamageClass[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 4, 5, 6};

}  // namespace

std::pair<double, double> Transit::real_seconds() const {
    const double scale = std::max(stretch, 1.0) / kTransitRate;
    // Kept between 0 and the total, even if `remaining` is negative or exceeds it.
    const double elapsed = std::min(std::max(total, 0.0), std::max(total - remaining, 0.0));
    return {elapsed * scale, total * scale};
}

double Transit::share() const {
    const auto [h, t] = real_seconds();
    // A transit whose real length is not a finite number has no phase to show: it counts
    // as run out, as one of no length does.
    if (!(t > 0) || !std::isfinite(t) || !std::isfinite(h)) return kLastPhase;
    // Real seconds per phase in the fast parts, capped at 3/145. A 10-second transit therefore
    // spends about 1.45 s on the start and 0.72 s on the end, and the middle takes up the rest.
    const double f = std::min(t, kSmoothAbove) / kLastPhase;
    double phase = 0;
    if (h < 70 * f)
        phase = h / f;
    else if (h >= t - 35 * f)
        phase = (h - (t - 35 * f)) / f + 110;
    else
        phase = 70 + 40 * std::clamp((h - 70 * f) / std::max(t - 70 * f - 35 * f, 40 * f), 0.0, 1.0);
    return std::isnan(phase) ? kLastPhase : std::clamp(phase, 0.0, kLastPhase);
}

std::uint32_t Transit::animation() const {
    const double phase = share();
    // Phase 72.5 gives 18,560 in a long transit, but 72 x 256 = 18,432 in a short one.
    if (real_seconds().second > kSmoothAbove)
        return std::min(static_cast<std::uint32_t>(std::trunc(std::clamp(phase * 256, 0.0, 65535.0))), kMaxSmoothWord);
    return static_cast<std::uint32_t>(std::trunc(std::clamp(phase, 0.0, 65535.0))) * 256;
}

// With k = 12 and no low flag the outcome is 256 + 3 x 65,536 = 196,864.
std::uint32_t Misjump::roll(std::uint32_t low_flags, orv_core::RandomState& words) {
    const std::uint32_t k = words.xor_step() & 15;
    std::uint32_t outcome = low_flags;
    if (k == 11 || k == 12) outcome += 256;
    if (k == 15) outcome += 512;
    return outcome + (kDamageClass[k] << 16);
}

MisjumpDraw Misjump::draw(orv_core::RandomState& words, bool forced) {
    constexpr std::uint32_t kNatural = 65'025;
    const bool natural = (words.xor_step() & 0xFFFF) >= kNatural;
    if (!natural && !forced) return {};
    const std::uint32_t low = natural ? 0 : 1;
    // The shift drops the low flag, so only the code tells forced from natural.
    return {static_cast<std::uint8_t>(low), static_cast<std::uint16_t>(roll(low, words) >> 8)};
}

std::array<std::int64_t, 3> hyperspace_arrival_point(const orv_core::model_math::SineTable& sine,
                                                     orv_core::RandomState& words) {
    // The orbit comes from this first sum; the second step then changes the words that place the
    // point.
    const std::uint32_t c = words.rotate_add_step();
    words.xor_step();
    const auto orbit = static_cast<std::int16_t>((c >> 19) | 0x4000);
    return orv_core::objects::orbit_point(sine, orbit, 51, static_cast<std::uint16_t>(words.a & 0xFFFF), words.b);
}

}  // namespace orvane::navigation
