// Space dust: the small particles drawn ahead of the player's ship while it flies fast
// through open space, so that motion shows against the distant stars. The live world
// owns one field and advances it every frame; its draws are steps of the live world's
// own generator, copied in before and taken back after each advance.
#pragma once

#include "orv_core/world/random_state.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace orv_core::model_math {
class SineTable;
}  // namespace orv_core::model_math

namespace orv_core::dust {

using Triple64 = std::array<std::int64_t, 3>;

// The size class of the offset a - b: 0 below 16,384 on every axis, one more for each
// doubling, less `bias`. Kept with the DOS engine's 32-bit negation of each half.
std::int32_t distance_class(const Triple64& a, const Triple64& b, std::int32_t bias);

struct Particle {
    static constexpr std::uint32_t kModel = 109;

    Triple64 position{};
    std::uint32_t model = kModel;
    std::uint32_t beta = 0;   // 16-bit turn in the low half
    std::uint32_t alpha = 0;
    std::int32_t shift = 0;   // scale step over the model's base scale
    std::uint32_t age = 0;    // 256 a whole second, saturating
    std::int32_t distance_class = 0;  // from the ship, biased by `shift`; refreshed every tick

    // 1.31 rows from the two angles.
    std::array<std::array<std::int32_t, 3>, 3> orientation(const model_math::SineTable& sine) const;

    friend bool operator==(const Particle&, const Particle&) = default;
};

// What the field is told about the player's ship each frame.
struct Viewer {
    Triple64 position{};
    Triple64 velocity{};  // DOS velocity words
    std::int32_t altitude = 0;
    std::int32_t shift = 0;  // 0, 3, 7, 10 or 12 by time acceleration
    bool enabled = true;     // the preference
    bool free = true;        // no docking or launch sequence runs
    bool spawning = true;
};

struct Counts {
    std::uint32_t attempts = 0;
    std::uint32_t spawned = 0;
    std::uint32_t removed = 0;

    friend bool operator==(const Counts&, const Counts&) = default;
};

// Why an attempt made no particle.
enum class Refusal : std::uint8_t { Low = 0, Disabled = 1, Busy = 2, Chance = 3, NotSpawning = 4 };

struct Attempt {
    bool spawned = false;
    Refusal reason = Refusal::Low;  // when not spawned
    std::uint32_t index = 0;        // the new particle's, when spawned
};

struct Field {
    static constexpr std::size_t kMaxParticles = 95;
    static constexpr std::uint32_t kMaxAge = 993;
    static constexpr std::int32_t kMaxClass = 20;

    std::vector<Particle> particles;  // oldest first
    RandomState rng{};
    std::uint64_t tick_micros = 0;
    std::uint64_t spawn_micros = 0;

    // One attempt per 20 ms of frame time (`seconds` clamped to 0..0.1, 0 when not
    // finite), then the tick.
    Counts advance(const Viewer& viewer, double seconds);
    // Moves every particle with the frame of reference.
    void shift(const Triple64& offset);
    // Ages the particles and drops the old and the far; returns how many went.
    std::uint32_t tick(const Triple64& viewer_position, double seconds);
    // One XOR step, three when it spawns; none when refused for the viewer's state.
    Attempt attempt(const Viewer& viewer);

    friend bool operator==(const Field&, const Field&) = default;
};

}  // namespace orv_core::dust
