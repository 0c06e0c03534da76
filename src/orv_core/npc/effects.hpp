// The effects table of the current star system: laser-hit sparks, the flash of an
// explosion, debris and cargo canisters, hyperspace clouds and derelict hulks. 115 slots
// made once; slot 0 is never used, allocation scans from slot 114 down, and a full table
// overwrites only live sparks, so a burst of sparks never pushes out anything else. The
// navigator owns the one table, ticks it once per simulation step and saves `to_vec`;
// ships, weapons, scripts and the death sequence push what the makers below return.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/random_state.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::effects {

using Triple64 = std::array<std::int64_t, 3>;
using Vector = std::array<double, 3>;
using Axes = std::array<Vector, 3>;  // rows: side, up, forward

// One DOS velocity word in position units per second.
inline constexpr double kVelocityUnit = 97.0703125;
inline constexpr std::uint32_t kClockSecond = 49710;  // game-clock units
inline constexpr std::uint32_t kMaxModel = 465;
inline constexpr std::uint16_t kMaxCargo = 37;

enum class Kind : std::uint8_t {
    Hit,        // a spark: lives until its timer runs out
    Explosion,  // the flash of a destroyed ship: until its timer runs out
    Debris,     // scooped, or swept out by distance
    Cloud,      // a hyperspace cloud: until its life runs out
    Derelict,   // a wrecked hull: swept out by distance
};
std::span<const std::string_view> kind_names();

// The body whose gravity pulls a Debris or Derelict.
struct Parent {
    Triple64 centre{};
    std::uint32_t mass = 0;  // mantissa in the low 16 bits, exponent in the high 16

    void write_json(json::Writer& out) const;
    static Result<Parent> read_json(json::Reader& in);

    friend bool operator==(const Parent&, const Parent&) = default;
};

// The scooping ship, as the main loop fills it from the player.
struct ScoopProbe {
    Triple64 position{};
    Vector forward{};
    double radius = 0;
    bool tractor_beam = false;
    bool scoop_conversion = false;
};

struct Effect {
    Kind kind = Kind::Hit;
    std::uint32_t model = 0;  // drawn model, 0..465
    Triple64 position{};
    Vector velocity{};  // kept to whole DOS velocity words
    Vector forward{};
    Vector up{};
    std::uint16_t timer = 0;     // countdown of Hit and Explosion; first model parameter
    std::int8_t countdown = 0;   // seconds a Debris throws sparks; -1 none
    std::uint32_t think = 0;     // carried: made 0 and never stepped
    bool alive = true;           // false: freed by the next sweep
    std::int8_t shift = 0;       // scale step added to the model's own
    std::optional<std::uint16_t> cargo;  // commodity of a scoopable canister
    std::uint16_t size = 0;      // Cloud size; else the second model parameter
    std::uint64_t life = 0;      // a Cloud's remaining game-clock units
    bool exit = false;           // a Cloud grows (true) or shrinks
    std::optional<std::int32_t> tag;  // tracked by the scripts: never swept by distance
    std::optional<Parent> parent;
    std::array<std::uint16_t, 3> fraction{};  // velocity remainders between gravity steps

    bool fresh = false;  // not saved: made in this sweep, its first step does not move it

    // Rows side (up x forward normalised; (0, 0, 1) when degenerate), up, forward. The
    // flight view draws with them.
    Axes axes() const;

    // Whether the probing ship takes this canister.
    bool scooped_by(const ScoopProbe& probe) const;

    // One step over `dt` game-clock units in which `seconds` whole table seconds passed;
    // true when the effect throws a spark.
    bool step(std::uint32_t dt, std::uint32_t seconds);
    // Gravity toward `parent` over `dt`; the position is left to the step's move.
    void fall(std::uint32_t dt);

    void write_json(json::Writer& out) const;
    static Result<Effect> read_json(json::Reader& in);

    friend bool operator==(const Effect&, const Effect&) = default;
};

// A velocity component held to whole DOS velocity words (rounded half away from zero,
// saturated to 32 bits).
double quantise(double v);

// --- makers ------------------------------------------------------------------------------

// A spark at `position`: two XOR draws set its turn and timer; it keeps the velocity
// only when `speed` (the player's) is at least 40,000.
Effect hit(const Triple64& position, const Vector& velocity, double speed, RandomState& rng);

// A cargo canister thrown out in a random direction about the forward axis.
Effect canister(const Triple64& position, const Vector& velocity, const Axes& axes, const Vector& kick,
                std::uint16_t cargo, RandomState& rng);

Effect derelict(std::uint32_t model, const Triple64& position, const Vector& velocity, const Axes& axes);

// The flash of a destroyed ship, then 0..3 canisters of commodity 15 and up to 2 more
// picked by the ship's `cargo` (at most 4 effects for cargo below 2, 6 in all).
std::vector<Effect> explosion(const Triple64& position, const Vector& velocity, std::uint32_t cargo, const Axes& axes,
                              RandomState& rng);

// --- the table ---------------------------------------------------------------------------

inline constexpr std::size_t kSlots = 115;
inline constexpr std::size_t kBurstLowest = 20;  // effects after a burst's first

class Effects {
public:
    static Effects create() { return {}; }
    // A new table holding `saved`, allocated from its last effect to its first, so up
    // to 114 effects come back in slots 114 downward in the same order.
    static Effects from_saved(std::span<const Effect> saved);

    std::optional<std::size_t> push(const Effect& effect) { return allocate(effect, 1); }
    // The first effect from slot 1 up, the others only from slot 20; the first's slot.
    std::optional<std::size_t> push_burst(std::span<const Effect> burst);

    // Adds `dt` to the clock and steps every effect, sweeping out the finished and the
    // far ones; returns the slots of the sparks thrown.
    std::vector<std::size_t> tick(std::uint32_t dt, const Triple64& reference, RandomState& rng);

    // Every slot empty; `speed` and `clock` kept.
    void clear();
    // Frees the effects whose `alive` is false; returns the new `hits`.
    std::uint32_t free_dead();

    // Copies of the effects held, in ascending slot order: the saved form.
    std::vector<Effect> to_vec() const;

    const std::optional<Effect>& slot(std::size_t i) const { return slots_[i]; }
    std::optional<Effect>& slot(std::size_t i) { return slots_[i]; }
    std::uint32_t hits() const { return hits_; }
    std::uint32_t clock() const { return clock_; }
    void set_clock(std::uint32_t clock) { clock_ = clock; }

    // The player ship's speed in position units per second, set by the main loop each
    // frame before the tick: thrown sparks keep a velocity only at 40,000 and above.
    double speed = 0;

    friend bool operator==(const Effects&, const Effects&) = default;

private:
    std::optional<std::size_t> allocate(const Effect& effect, std::size_t lowest);
    void free_slot(std::size_t i);
    void sweep(std::uint32_t dt, const Triple64& reference, RandomState& rng, std::uint32_t seconds,
               std::vector<std::size_t>& thrown);

    std::array<std::optional<Effect>, kSlots> slots_{};
    std::uint32_t hits_ = 0;  // live Hit effects
    std::uint32_t clock_ = 0;  // game-clock units, wrapping
};

// The saved list: an array of effect objects.
void write_list(json::Writer& out, std::span<const Effect> effects);
Result<std::vector<Effect>> read_list(json::Reader& in);

// The load check of a saved list: every velocity, forward and up component finite, no
// model above 465 and no cargo above 37.
Result<void> validate_saved(std::span<const Effect> effects);

}  // namespace orv_core::effects
