// The collision sweep of the player ship's flight: its entry of a frame table against its
// parent and every flagged sibling, a cheap bounding test first, then an exact sphere test
// or the detailed surface query (surface.hpp), then the response: a near miss is recorded,
// a touch of the parent goes to the surface contact (landing.hpp), and any other contact
// is an impact that bounces the bodies apart and costs damage. The sweep itself is
// `frames::Bodies::collide_with` and its steps (declared in frames.hpp, built here); this
// header holds the sphere test, the sweep's result and the 338-byte object-record image of
// a table entry.
#pragma once

#include "orv_core/world/frames.hpp"
#include "orv_core/world/physics.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace orv_core::collision {

// The sweep's result; the failure of a sweep is an empty optional (the DOS engine's
// outcome word 0xFFFFFFFF).
struct Sweep {
    std::int32_t outcome = 2;     // 2 nothing happened, 1 a strike or impact, 0 a settled touch
    std::int32_t value = 0;       // of the last event: damage, or the contact's value
    std::int64_t total = 0;       // the damage of every event of the sweep
    std::uint32_t nearest = 0;    // the table's nearest word below 2^31, else 0xFFFFFFFF
    std::uint8_t flags = 0;       // the parent test's flags OR the state's at the end
    std::uint8_t touched = 0;     // the slot of the first body touched
    std::uint8_t surface_code = 0;
    friend bool operator==(const Sweep&, const Sweep&) = default;
};

// The sphere test.
struct Reach {
    std::uint8_t tag = 0;        // 0 apart, 1 overlapping, 2 needs the detailed test, 3 near
    bool flag = false;           // tag 3: the other's two radii differ in their low 32 bits
    std::uint32_t g = 0;         // tag 1: the squared-distance word
    std::int64_t distance = 0;   // tag 3
    friend bool operator==(const Reach&, const Reach&) = default;
};

// d is the mover's position less the other's; each body brings its first and second
// radius. Below a scale of 2^29 the exact test takes the second radii, from 2^29 on the
// first: the shift is (bit length of the largest magnitude) - 30.
Reach reach(const physics::Triple64& d, std::int64_t mover_first, std::int64_t mover_second,
            std::int64_t other_first, std::int64_t other_second, bool detailed);

// An entry as an object record: its rows, position, model, slot, type, velocity and record
// tail (with the radii at 312 and 320); every other byte 0.
std::array<std::uint8_t, 338> object_bytes(const frames::Body& body);
// Reads back only the rows, position and velocity.
void store_object(std::span<const std::uint8_t> bytes, frames::Body& body);

}  // namespace orv_core::collision
