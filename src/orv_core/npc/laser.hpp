// Lasers of the player and of non-player ships, by the DOS game's eleven laser types:
// firing draws energy, adds heat and arms a refire delay, and a hot, empty or reloading
// laser refuses. Also the beam's hit test against the targets' bounding cubes and the
// distance of two points in the engine's soft-float form. The two records here are part
// of the saved ship records.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::laser {

using Triple64 = std::array<std::int64_t, 3>;

// One laser bank.
struct State {
    std::uint16_t refire = 0;  // game-clock units until it may fire again; 0 ready
    std::uint16_t heat = 0;    // above 61,440 it refuses
    std::uint32_t energy = 0;  // 0: it refuses

    // JSON form: {"refire", "heat", "energy"}, all required; an array of the three too.
    void write_json(json::Writer& out) const;
    static Result<State> read_json(json::Reader& in);

    friend bool operator==(const State&, const State&) = default;
};

// A ship's damage words; the hull's limit is 4 x `mass`.
struct DamageState {
    std::uint16_t shields = 0;
    std::uint16_t shields_max = 0;
    std::uint16_t hull = 0;
    std::uint16_t mass = 0;

    // JSON form: the four keys in this order, all required; an array of the four too.
    void write_json(json::Writer& out) const;
    static Result<DamageState> read_json(json::Reader& in);

    friend bool operator==(const DamageState&, const DamageState&) = default;
};

inline constexpr std::uint16_t kHeatLimit = 61440;

// What a laser that fired reports.
struct Shot {
    std::uint8_t kind = 0;          // the laser type 0..10
    std::uint32_t power = 0;
    std::uint32_t drain = 0;        // energy taken: power x 16
    std::uint16_t heat = 0;         // heat added (saturated as the heat word is)
    std::uint16_t refire = 0;       // the refire value set
    std::uint16_t effect_word = 0;  // 0x0A00 pulse or 0x0B00 beam, plus the laser code
    bool beam = false;

    friend bool operator==(const Shot&, const Shot&) = default;
};

// Why a laser did not fire; the values are the DOS engine's refusal codes.
enum class Refusal : std::uint8_t {
    NoLaser = 0,   // code 0, or a type above 10
    Refire = 1,    // still reloading
    TooHot = 2,    // heat above 61,440
    NoEnergy = 3,  // energy 0
};

// Fires laser `code` from `state`. `factor` (the frame's game-clock units) sets a beam
// laser's power. A refusal changes nothing.
std::variant<Shot, Refusal> fire(std::uint8_t code, State& state, std::uint32_t factor);

// One candidate of a hit test: a cube of edge 2 x half_size about `centre`.
struct Target {
    std::uint64_t id = 0;  // the caller's own
    Triple64 centre{};
    std::int64_t half_size = 0;  // below 1: never hit
};

struct Hit {
    std::uint64_t id = 0;
    Triple64 point{};       // where the beam enters the cube
    double distance = 0;    // along the beam from its origin

    friend bool operator==(const Hit&, const Hit&) = default;
};

// The farthest a beam reaches: 0x7FFFFF units.
inline constexpr double kBeamReach = 8388607.0;

// The nearest target whose cube the beam from `origin` along the unit `direction`
// enters, within reach; the first of equally near ones. A cube that holds the origin is
// never hit.
std::optional<Hit> hit(const Triple64& origin, const std::array<double, 3>& direction, std::span<const Target> targets);

// A distance as the engine's soft float: about mantissa x 2^exponent, the mantissa
// 0x4000..0x7FFF (0 for equal points, with exponent s - 22).
struct RangeWords {
    std::uint16_t mantissa = 0;
    std::int16_t exponent = 0;

    friend bool operator==(const RangeWords&, const RangeWords&) = default;
};
RangeWords range_words(const Triple64& from, const Triple64& to);

}  // namespace orv_core::laser
