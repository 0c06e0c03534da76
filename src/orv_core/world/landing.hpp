// Surface contact: when a body touches its parent (a planet's surface, a station or a
// port), the DOS engine decides whether it settles (a gentle, level landing), is put back
// on the surface and aligned to it, or bounces. Contact works on two 338-byte object
// records: it moves the mover onto the surface, turns its up axis along the surface
// normal, changes or clears its velocity, and reports a contact code and, for a bounce,
// the damage. The collision sweep (collision.hpp) and the surface distance of the object
// list (objects.hpp) call it.
#pragma once

#include "orv_core/world/objects.hpp"
#include "orv_core/world/physics.hpp"

#include <cstdint>
#include <span>

namespace orv_core::landing {

// The two bodies of a contact. Both records hold at least 338 bytes; the mover's is
// changed in place.
struct Context {
    std::span<std::uint8_t> mover;
    std::span<const std::uint8_t> other;
    objects::ModelInfo mover_model;
    objects::ModelInfo other_model;
};

// How the touch was found.
struct ContactInfo {
    std::uint8_t tag = 0;       // 1: the bounding spheres overlap; 0: the surface query touched
    std::uint32_t g = 0;        // tag 1: the sphere test's squared-distance word
    std::int64_t distance = 0;  // tag 0: the surface query's distance word
};

struct Contact {
    std::uint8_t code = 0;
    std::uint8_t flag = 0;    // 0 settled or put back, 1 struck
    std::int32_t value = 0;   // a bounce's damage, -1 for an aligned object, else 0
    friend bool operator==(const Contact&, const Contact&) = default;
};

// d is the mover's position less the other's.
Contact contact(const Context& context, const physics::Triple64& d, const ContactInfo& info, std::uint8_t code,
                bool strike, std::uint8_t player_index);
// Moves the mover onto the surface along the unit normal n.
void place(const Context& context, const physics::Triple64& d, const physics::Triple32& n, const ContactInfo& info);
// Reflects the mover off the surface and turns its nose along the rebound; the damage.
std::int32_t bounce(const Context& context, const physics::Triple32& n, std::int32_t speed);
// v scaled to `length` (unsigned); `squared` is the sum of (component^2 >> 32).
void set_length(physics::Triple32& v, std::uint32_t length, std::uint32_t squared);
// Re-orthonormalises a record's nine rows words as physics::Motion::renormalise does.
void renormalise(std::span<std::uint8_t> record);
// The DOS engine's bitwise root: close to the square root of g x 2^31 for 2^20 < g < 2^31.
// Root(0) is 65,535.
std::uint32_t root(std::uint32_t g);

}  // namespace orv_core::landing
