// The frame table of the DOS engine: 115 body entries, each holding its position and
// velocity relative to a parent body, optionally in the parent's rotating frame, so that
// positions stay small and exact near the body that dominates them. Here: the entry and
// the table, absolute and relative positions with the per-generation cache, the choice of
// frame (a body enters a sibling's frame or moves up to its grandparent), the switch
// between a parent's linear and rotating frames, the frame choice over a list of absolute
// positions, and the 1.31 matrix and vector helpers the frame code shares with its callers.
// The collision sweep over the same table is declared here and lives with the collision
// code (collision.cpp).
//
// Parent chains and body indices come from saves, so a chain that leaves the 115 entries
// or loops, and an index past them, are not trusted: `absolute` and `relative` answer none
// for them, and `select_frame` and the frame moves then leave the bodies as they are and
// return false.
#pragma once

#include "orv_core/world/physics.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::collision {
struct Sweep;
}
namespace orv_core::landing {
struct ContactInfo;
}
namespace orv_core::surface {
struct Context;
struct HitState;
}  // namespace orv_core::surface

namespace orv_core::frames {

inline constexpr std::size_t kEntries = 115;
// The event word every frame change appends (first four bytes 11, last four 0).
inline constexpr std::uint64_t kFrameChangeEvent = 11;

struct Body {
    physics::Triple64 position{};   // relative to the parent; in its axes when `rotating`
    physics::Triple64 absolute{};   // cached; valid while `generation` equals the table's
    std::int64_t radius_a = 0;      // the model's two radii
    std::int64_t radius_b = 0;
    physics::Triple32 velocity{};   // relative to the parent
    std::uint32_t mass = 0;         // soft float; pulls the bodies that orbit it
    physics::Matrix orientation{};  // 1.31 rows, as in physics::Motion
    std::uint32_t model = 0;
    std::int32_t switch_delay = 0;
    std::int32_t hull_word = 0;     // seed of the body's surface hull
    std::int16_t size_exponent = 0; // size on the scale of the frame distances
    std::array<std::uint16_t, 91> record_tail{};  // bytes 156..337 of its object record
    std::uint8_t parent = 0;        // 0: none
    std::uint8_t rotating = 0;
    std::uint8_t slot = 0;          // the entry's own index
    std::uint8_t object_type = 0;   // 1: a station or starport
    std::uint8_t generation = 0;    // when `absolute` was computed
    std::uint8_t updated = 0;
    std::uint8_t ignored = 0;       // the collision sweep skips the body
    std::uint8_t class_ = 0;        // object-record class byte; bit 7: detailed surface test
    std::uint8_t starport = 0;      // non-zero: a station frame that bodies may enter

    // Copies position, velocity, parent, rotating, switch_delay, updated and orientation
    // into the Motion; take_motion copies them back, and the Motion's craft into `slot`.
    void give_motion(physics::Motion& motion) const;
    void take_motion(const physics::Motion& motion);

    // The landing gear's word (bytes 158..159 of the record): 65535 while fully down, 0
    // retracted. A touch settles a ship gently only while it reads 65535.
    std::uint16_t gear_word() const { return record_tail[kGearTail]; }
    void set_gear_word(std::uint16_t word) { record_tail[kGearTail] = word; }
    static constexpr std::size_t kGearTail = 1;

    friend bool operator==(const Body&, const Body&) = default;
};

// The vector between two bodies fitted into 13 bits, and the shift applied: a coarse
// logarithm of the distance (about 2^(shift + 13) when the shift is above 0).
struct Relative {
    physics::Triple32 offset{};
    std::int32_t shift = 0;
    friend bool operator==(const Relative&, const Relative&) = default;
};

// A default table is all zero: its generation equals every entry's, so the owner sets
// `generation` before asking for absolute positions. A copy copies everything.
struct Bodies {
    std::array<Body, kEntries> bodies{};
    std::array<std::uint8_t, kEntries> frame_candidates{};
    std::array<std::uint8_t, kEntries> collision_candidates{};
    std::vector<std::uint64_t> events;
    std::uint64_t nearest = 0;        // words of the collision sweep
    std::uint64_t surface_cache = 0;
    std::int32_t step = 0;            // the sweep's time step
    std::uint8_t generation = 0;
    std::uint8_t player_index = 0;

    // Indices are entries (0..114); for any other index the answer is none or false and
    // nothing changes.

    // The absolute position, cached per generation (bodies without a parent are stamped
    // too); none when the parent chain leaves the table or loops.
    std::optional<physics::Triple64> absolute(std::size_t index);
    // From body `from` to body `to`; none when an absolute position it needs is none.
    std::optional<Relative> relative(std::size_t from, std::size_t to);
    // May move the body into a sibling's frame or its grandparent's; false when the frame
    // it chose refuses it, or when a position it needs is none (the body is unchanged).
    bool select_frame(std::size_t index);
    // The two frame moves; both refuse a station frame without the starport flag.
    bool enter(std::size_t index, std::size_t new_parent);
    bool enter_grandparent(std::size_t index, std::size_t parent);
    // Between the parent's linear and rotating frames. The frame's spin is its owner's.
    bool to_rotating(std::size_t index, std::size_t parent);
    bool to_linear(std::size_t index, std::size_t parent);

    // --- the collision sweep (collision.cpp) ---
    // Sweeps body `index` against its parent and every flagged sibling. None is the sweep's
    // failure: a surface context, collision shape or model record it needed was missing,
    // or a surface query failed, or the body or its parent lies past the table; the
    // caller keeps its previous state. `strike` is handed to the contact step.
    std::optional<collision::Sweep> collide_with(std::size_t index, const surface::Context* context, bool strike);
    // One pair, d the mover's position less the other's: the pair's code, or none when it
    // fails.
    std::optional<std::uint8_t> pair(surface::HitState& state, const surface::Context* context,
                                     const physics::Triple64& d, std::size_t index, std::size_t other, bool strike,
                                     collision::Sweep& result);
    // The impact response; the state's flags.
    std::uint8_t impact(surface::HitState& state, const surface::Context* context, std::size_t index,
                        std::size_t other, bool strike, collision::Sweep& result);
    // A touch of the parent: the contact code, or none without the models' records.
    std::optional<std::uint8_t> touched(surface::HitState& state, const surface::Context* context,
                                        const physics::Triple64& d, std::size_t index, std::size_t other, bool strike,
                                        const landing::ContactInfo& info, collision::Sweep& result);
};

// An entry of the list that select_frame_of_reference searches; positions are absolute.
struct FrameBody {
    physics::Triple64 position{};
    std::int16_t size_exponent = 0;
    std::uint8_t slot = 0;
    std::uint8_t parent = 0;
};

// The frame for a position, by the rules of select_frame over absolute positions:
// `current` when no entry beats it.
std::uint8_t select_frame_of_reference(const physics::Triple64& position, std::uint8_t current,
                                       std::span<const FrameBody> list);

// out[i][j] = sum over k of A[i][k] x B[k][j], each 1.31 product on its own.
physics::Matrix mat_mat_mul(const physics::Matrix& a, const physics::Matrix& b);
// out[j] = sum over i of v[i] x M[i][j]: v expressed through the rows of M.
physics::Triple32 vec_mat_mul(const physics::Triple32& v, const physics::Matrix& m);
// Each component sign-extended and shifted left by s (a pair shift: from 32 on, only the
// low word moves, into the high word).
physics::Triple64 shift_up(const physics::Triple32& v, std::int32_t shift);
// a - b, component by component, wrapping.
physics::Triple64 difference(const physics::Triple64& a, const physics::Triple64& b);
// The fitting rule: v shifted right until it fits `bits` bits, and the shift.
physics::Fitted truncate(const physics::Triple64& v, std::int32_t bits);

}  // namespace orv_core::frames
