// The DOS engine's flight state of one body, in its fixed point: position in the parent's
// frame, velocity with a carried 16-bit fraction, 1.31 orientation rows, thrust, pending
// turns and the words that tie the body to the frame table (frames.hpp). The operations
// reproduce the engine's thrust integration, gravity toward the parent, turning with
// periodic renormalisation, the requested-speed law and the position advance bit for bit.
// Also here: the scanner's rotation stepper, and the fitting rule that brings a 64-bit
// position into 32-bit arithmetic, which the frame table, the autopilot and gravity share.
// Every operation is integer arithmetic on the record it is given: no allocation.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::physics {

using Triple16 = std::array<std::int16_t, 3>;
using Triple32 = std::array<std::int32_t, 3>;
using Triple64 = std::array<std::int64_t, 3>;
// Three 1.31 rows; row j is an axis expressed in the parent frame.
using Matrix = std::array<Triple32, 3>;

// A 64-bit triple shifted right until its largest magnitude's top bit is at bit `bits`
// (or left alone when it is already there or below), and the shift that was applied.
struct Fitted {
    Triple64 value{};
    std::int32_t shift = 0;
    // The low 32 bits of each shifted component.
    Triple32 low() const;
    friend bool operator==(const Fitted&, const Fitted&) = default;
};

// The fitting rule. The magnitude is measured on the low words when every high word is
// 0 or all ones (a component that needs its high word is measured by its high word's
// magnitude plus 32), exactly as the DOS engine measures it.
Fitted fit(const Triple64& v, std::int32_t bits);

// The scanner's rotation: it follows the turns of the craft whose frame-table index is
// `player`.
struct Scanner {
    std::uint32_t player = 0;
    std::uint16_t rotation = 0;  // 16-bit angle units

    // JSON form: {"player": ..., "rotation": ...}; an array of the two is read too.
    void write_json(json::Writer& out) const;
    static Result<Scanner> read_json(json::Reader& in);

    friend bool operator==(const Scanner&, const Scanner&) = default;
};

struct Motion {
    Matrix orientation{};          // the body's axes in the parent frame, rows kept near 0x7F000000
    Triple16 thrust{};             // along row j
    Triple32 velocity{};           // in the parent frame; position moves by velocity x dt / 512
    std::array<std::uint16_t, 3> fraction{};  // the carried sub-unit of the velocity
    Triple32 cap{};                // velocity change still to the requested speed
    std::int8_t drift = 0;         // rotation steps left before the next renormalisation
    Triple16 rate{};               // turn still to be made, per rotation word
    std::uint32_t model = 0;       // selects the turn budget
    std::uint8_t craft = 0;        // the body's own index in the frame table
    Triple16 autopilot{};          // turn request added to `rate` on request
    std::uint8_t parent = 0;       // frame-table index of the parent; 0: none
    Triple64 position{};           // relative to the parent
    std::int8_t gun_mounts = 0;    // carried for the ship code
    std::uint8_t rotating = 0;     // non-zero: held in the parent's rotating frame
    std::int32_t switch_delay = 0; // holds off the next rotating/linear switch
    std::uint8_t updated = 0;      // carried with the frame-table entry

    // Adds one step of thrust to the velocity. dt is in game-clock units; `capped` bounds
    // the increment by `cap`, `shift` sets the scale of long steps.
    void integrate(std::int32_t dt, bool capped, std::int32_t shift);
    void accelerate(std::int32_t dt) { integrate(dt, true, 16); }

    // One step of gravity toward the parent whose soft-float mass word is given. None
    // when the mass's mantissa is 0 or there is no parent; otherwise the position fitted
    // into 13 bits, which callers keep as the gravity vector.
    std::optional<Triple32> gravity(std::uint32_t mass_word, std::int32_t dt);

    // Turns the orientation by the pending rate words, at most one step per word.
    void orient(std::int32_t budget, bool apply_autopilot, std::int32_t scale, Scanner& scanner);

    // Re-orthonormalises the rows; row 2 keeps its direction.
    void renormalise();

    // Writes `cap` for the requested forward speed; returns the needed velocity change
    // along the body's own axes.
    Triple32 set_speed_request(std::int32_t speed);

    void advance(std::int64_t dt);

    // JSON form: an object with the 16 keys in declaration order (or an array of the 16
    // values); every key is required, unknown keys are skipped.
    void write_json(json::Writer& out) const;
    static Result<Motion> read_json(json::Reader& in);

    friend bool operator==(const Motion&, const Motion&) = default;
};

// Moves a position by velocity x dt / 512; a negative dt moves it back by exactly what
// the positive one moves it forward.
void advance_position(Triple64& position, const Triple32& velocity, std::int64_t dt);

// Scales a vector to the engine's axis length, about 0x7F000000.
Triple32 normalise(const Triple32& v);

}  // namespace orv_core::physics
