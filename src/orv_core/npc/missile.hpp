// Missiles in flight and chaff decoys: the flight record with its handling, the per-frame
// flight rules (contact and proximity fuses, expiry, steering toward a lead point every
// 0.4 s with a turn limit, thrust through the missile's own axes) and the saved forms.
// The missile field (the game program's missile module) owns the records and builds the
// target lists; the world model keys missile and decoy slots by their ids.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::missile {

using Triple64 = std::array<std::int64_t, 3>;
using Vector = std::array<double, 3>;
using Axes = std::array<Vector, 3>;  // rows: right, up, forward

// Turns a thrust value into world units per second squared: 38,828.125 / 65,536.
inline constexpr double kThrustScale = 0.5924701690673828;

// A missile's model and handling, fixed at launch.
struct Spec {
    std::uint32_t model = 0;  // the DOS model index
    std::uint32_t damage = 0;  // dealt by a detonation
    double forward = 0;        // largest forward acceleration; at least 0
    double reverse = 0;        // largest backward acceleration; at most 0
    double side = 0;           // largest acceleration along each side axis; at least 0
    double turn = 0;           // radians per second; at least 0
    std::int64_t radius = 0;   // detonation radius, world units

    // No thrust and no turn: a model's damage and the given radius.
    static Spec ballistic(std::uint32_t model, std::int64_t radius);

    void write_json(json::Writer& out) const;
    static Result<Spec> read_json(json::Reader& in);

    friend bool operator==(const Spec&, const Spec&) = default;
};

// The damage of a detonation by model 0..13; 0 above.
std::uint32_t model_damage(std::uint32_t model);
// Whether chaff can lure a missile of this model away: models 6..11.
bool retargetable(std::uint32_t model);

enum class State : std::uint8_t {
    Flying,  // in flight; the only state that ticks
    Spent,   // detonated, expired or destroyed: the field removes it
};

inline constexpr std::uint32_t kPlayerId = 0xFFFFFFFF;

// How an object of a missile's AI code flies.
enum class Behaviour : std::uint8_t {
    Homing,      // steers, proximity fuse, expires after 60 guidance updates
    Mine,        // drifts on its velocity
    GuidedMine,  // steers; no fuse, no age limit; expires far from the player
    Inert,       // the tick does nothing
};
Behaviour behaviour_of(std::uint8_t ai_state);

// One candidate target of a missile.
struct Target {
    Triple64 position{};
    Vector velocity{};
    std::int64_t radius = 0;
    std::uint32_t id = 0;  // a ship's id, kPlayerId, or a decoy's (bit 31 set)
};

// How a tick ended the missile.
struct Outcome {
    enum class Kind : std::uint8_t { Detonated, Expired } kind = Kind::Detonated;
    std::optional<std::uint32_t> target;  // Detonated: the id hit; Expired: the missile's target
    std::uint32_t damage = 0;             // Detonated: the damage its missile type deals

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct Missile {
    Spec spec{};
    std::uint8_t ai_state = 0;            // the DOS AI code of the object
    std::uint32_t id = 0;                 // unique within its field
    std::uint32_t owner = 0;              // the launcher's id; kPlayerId: the player
    std::optional<std::uint32_t> target;  // the id it chases
    Triple64 position{};                  // world units
    Vector velocity{};                    // world units per second
    Axes axes{};                          // unit rows: right, up, forward
    double age = 0;                       // seconds since launch
    double guidance = 0;                  // seconds since the last guidance update
    std::uint32_t updates = 0;            // guidance updates so far
    Vector thrust{};                      // along right, up, forward, in thrust units
    State state = State::Flying;

    // One frame against `targets` (in the caller's order). `skip_owner` keeps the
    // launcher out of the swept test, `swept` tests the whole path instead of contact.
    // Sets Spent exactly when it returns an outcome.
    std::optional<Outcome> tick_with(std::span<const Target> targets, bool skip_owner, bool swept, double dt);

    // JSON: the 13 keys in declaration order; `target` may be absent.
    void write_json(json::Writer& out) const;
    static Result<Missile> read_json(json::Reader& in);

    friend bool operator==(const Missile&, const Missile&) = default;
};

// A chaff cloud kept by the navigator; its id (bit 31 set, bit 30 clear) is its slot key.
// A missile target with zero velocity.
struct Decoy {
    std::uint32_t id = 0;
    Triple64 position{};
    std::int64_t radius = 0;

    void write_json(json::Writer& out) const;
    static Result<Decoy> read_json(json::Reader& in);

    friend bool operator==(const Decoy&, const Decoy&) = default;
};

}  // namespace orv_core::missile
