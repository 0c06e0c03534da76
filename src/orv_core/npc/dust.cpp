/*
 * Keeps a field of dust particles around a moving viewer, adding them ahead along its velocity and
 * dropping those too old or too far away. `advance` turns elapsed time into spawn attempts at a
 * fixed rate, then lets `tick` age, reclassify and remove particles, so a new one is judged in the
 * same call. Both carry unused microseconds over in the field, which makes the result depend on
 * total time rather than frame length. Distances are compared as powers of two, not as true
 * lengths.
 */
#include "orv_core/npc/dust.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_math.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace orv_core::dust {

namespace {

constexpr std::uint64_t kAttemptMicros = 20'000;
constexpr std::int32_t kLowestAltitude = 20'000'000;

// The 32-bit magnitude as the DOS engine takes it: for a negative value the 32-bit
// negation of the half it reads.
std::uint32_t magnitude(std::uint32_t half, bool negative) { return negative ? 0u - half : half; }

// Gives -1 for 0, so callers rule out zero first.
std::int32_t top_bit(std::uint32_t m) { return 31 - std::countl_zero(m); }

std::uint64_t micros(double seconds) { return static_cast<std::uint64_t>(std::llround(seconds * 1'000'000.0)); }

// Multiplies fractions scaled by 2^31: 0x40000000 times itself, a half by a half, gives
// 0x20000000.
std::int32_t mul31(std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>((std::int64_t{x} * std::int64_t{y}) >> 31);
}

}  // namespace

// The class rises by one for each doubling of the largest axis difference, less the bias. A
// difference of 1,000,000 on one axis has top bit 19 and gives 6 - bias.
std::int32_t distance_class(const Triple64& a, const Triple64& b, std::int32_t bias) {
    constexpr std::int64_t kLow = -(std::int64_t{1} << 32);
    constexpr std::int64_t kHigh = (std::int64_t{1} << 32) - 1;
    std::int64_t d[3];
    bool narrow = true;
    for (std::size_t i = 0; i < 3; ++i) {
        d[i] = fixed::wrapping_sub(a[i], b[i]);
        // One axis out of range switches all three to their high halves, so the magnitudes ORed
        // below share one scale.
        narrow = narrow && d[i] >= kLow && d[i] <= kHigh;
    }
    std::uint32_t m = 0;
    for (const std::int64_t v : d) {
        const auto u = static_cast<std::uint64_t>(v);
        m |= magnitude(static_cast<std::uint32_t>(narrow ? u : u >> 32), v < 0);
    }
    if (m == 0) return fixed::wrapping_sub(std::int32_t{0}, bias);
    const std::int32_t h = top_bit(m) + (narrow ? 0 : 32);
    return fixed::wrapping_sub(std::max(h - 13, 0), bias);
}

// Turns by alpha about the second axis, then by beta about the third, which is why the last row
// has no beta.
std::array<std::array<std::int32_t, 3>, 3> Particle::orientation(const model_math::SineTable& sine) const {
    const std::int32_t sa = sine.sin32(alpha);
    const std::int32_t ca = sine.cos32(alpha);
    const std::int32_t sb = sine.sin32(beta);
    const std::int32_t cb = sine.cos32(beta);
    return {{
        {mul31(ca, cb), sb, fixed::wrapping_sub(0, mul31(cb, sa))},
        {fixed::wrapping_sub(0, mul31(ca, sb)), cb, mul31(sa, sb)},
        {sa, 0, ca},
    }};
}

Counts Field::advance(const Viewer& viewer, double seconds) {
    // The cap of 0.1 s limits a long frame to five attempts, even with a remainder carried in.
    const double t = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 0.1) : 0.0;
    spawn_micros += micros(t);
    Counts out;
    while (spawn_micros >= kAttemptMicros) {
        spawn_micros -= kAttemptMicros;
        ++out.attempts;
        if (attempt(viewer).spawned) ++out.spawned;
    }
    out.removed = tick(viewer.position, t);
    return out;
}

// Classes depend only on differences, so they hold if the caller moves the viewer by the same
// offset.
void Field::shift(const Triple64& offset) {
    for (Particle& p : particles)
        for (std::size_t i = 0; i < 3; ++i) p.position[i] = fixed::wrapping_add(p.position[i], offset[i]);
}

std::uint32_t Field::tick(const Triple64& viewer_position, double seconds) {
    if (seconds > 0 && std::isfinite(seconds)) tick_micros += micros(seconds);
    const std::uint64_t whole = tick_micros / 1'000'000;
    tick_micros %= 1'000'000;
    // Age grows by 256 per whole second: 2.5 s adds 512 and carries 500,000 microseconds.
    const std::uint32_t growth = static_cast<std::uint32_t>(std::min<std::uint64_t>(whole * 256, 0xFFFF'FFFFu));
    for (Particle& p : particles) {
        p.age = p.age > 0xFFFF'FFFFu - growth ? 0xFFFF'FFFFu : p.age + growth;
        p.distance_class = distance_class(p.position, viewer_position, p.shift);
    }
    // Removal closes gaps, so an index returned by `attempt` may no longer fit afterwards.
    const auto gone = std::erase_if(particles, [](const Particle& p) {
        return p.age > kMaxAge || p.distance_class > kMaxClass;
    });
    return static_cast<std::uint32_t>(gone);
}

Attempt Field::attempt(const Viewer& viewer) {
    Attempt out;
    if (viewer.altitude < kLowestAltitude) return out;
    if (!viewer.enabled) {
        out.reason = Refusal::Disabled;
        return out;
    }
    if (!viewer.free) {
        out.reason = Refusal::Busy;
        return out;
    }
    // The refusals above use no draw, a failed chance or NotSpawning uses one, and a spawn uses
    // three.
    const std::uint32_t a = rng.xor_step();
    // Low words 0..13105 pass, about one in five.
    if (((a & 0xFFFF) & ~1u) > 13'105) {
        out.reason = Refusal::Chance;
        return out;
    }
    if (!viewer.spawning) {
        out.reason = Refusal::NotSpawning;
        return out;
    }
    const std::uint32_t b = rng.xor_step();
    const std::uint32_t c = rng.xor_step();

    const std::int32_t s = viewer.shift;
    Triple64 offset{};
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // velocity x 2^(s + 7), wrapping in 64 bits as the engine's shift does
        const std::uint32_t by = static_cast<std::uint32_t>(fixed::wrapping_add(s, 7)) & 63;
        offset[i] = static_cast<std::int64_t>(static_cast<std::uint64_t>(viewer.velocity[i]) << by);
        v |= magnitude(static_cast<std::uint32_t>(static_cast<std::uint64_t>(viewer.velocity[i])), viewer.velocity[i] < 0);
    }
    // Speeds with a top bit above 13 raise the particle's shift by the excess: 100,000 has top bit
    // 16, so k = 3.
    const std::int32_t k = v < 16'384 ? 0 : top_bit(v) - 13;

    Particle p;
    for (std::size_t i = 0; i < 3; ++i) p.position[i] = fixed::wrapping_add(viewer.position[i], offset[i]);
    p.alpha = a & 0xFFFF;
    p.beta = b & 0xFFFF;
    // The speed's share cancels out of the starting class: with s = 0, speed 100,000 on one axis
    // and c & 3 = 2, the shift is -2, the offset 12,800,000 has top bit 23, and the class is 10 +
    // 2 = 12.
    p.shift = fixed::wrapping_sub(fixed::wrapping_add(fixed::wrapping_add(static_cast<std::int32_t>(c & 3), s), k), 7);
    p.distance_class = distance_class(offset, Triple64{}, p.shift);

    // New particles go to the back, so the front one is the oldest and makes room.
    if (particles.size() >= kMaxParticles) particles.erase(particles.begin());
    particles.push_back(p);
    out.spawned = true;
    out.index = static_cast<std::uint32_t>(particles.size() - 1);
    return out;
}

}  // namespace orv_core::dust
