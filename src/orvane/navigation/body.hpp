// The bodies of the current star system as the live world sees them: stars, planets,
// moons, orbital stations and surface starports, each with its place in the system, its
// radii and orientation and the raw object-record words that docking, traffic, police
// and the pads read. The body builder makes them from the object list image and the
// 68-byte generator records of one system generation (body_builder.cpp).
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/objects.hpp"
#include "orv_core/world/physics.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::pads {
struct Pads;
}  // namespace orv_core::pads

namespace orvane::navigation {

using Triple64 = orv_core::physics::Triple64;
using Matrix = orv_core::physics::Matrix;  // three rows of three 1.31 words
using Axes = std::array<std::array<double, 3>, 3>;

// Ordered: "a station or starport" is a kind above Moon.
enum class Kind : std::uint8_t { Star = 0, Planet = 1, Moon = 2, Station = 3, Starport = 4 };

// "Star", "Planet", "Moon", "Station", "Starport".
std::string_view kind_name(Kind kind);
// The same in lower case, as the navigation list and the system map write it after a name.
std::string_view kind_word(Kind kind);
inline bool is_port(Kind kind) { return kind > Kind::Moon; }

struct Body {
    std::optional<std::size_t> parent;  // the nearest ancestor that is a body of the list
    std::optional<Triple64> offset;     // the parent's absolute position, when placed from it
    std::string name;
    Triple64 position{};                // absolute, in millimetres
    std::int64_t radius = 0;            // object record 312; at least 1,000,000
    std::int64_t second_radius = 0;     // 320, the surface radius of a world; at least 1,000,000
    std::uint32_t slot = 0;             // the body's slot in the object list
    Axes axes{};                        // the composed matrix, each word / 2^31
    bool in_frame = false;              // 87: placed in its parent's turning frame
    Matrix local_matrix{};              // the body's own matrix, as its record holds it
    Matrix frame_matrix{};              // the parent's matrix that turned it
    Matrix composed_matrix{};           // local x frame, or local when not in a frame
    // Object record words at 140, 144, 148, 130, 160 and 164: the DOS velocity words, the
    // model number, the seed and the mass word (its low half non-zero: the world can hold
    // debris; its high half: the size word among frame candidates).
    std::array<std::uint32_t, 6> words{};
    std::uint16_t object_type = 0;      // the generator record's type code
    std::uint16_t port_kind = 0;        // 206: the bay count of a station or starport
    std::uint16_t word_340 = 0;         // 224, carried
    std::uint16_t word_282 = 0;         // 166, carried
    // The ground the mining survey reads: 224 above is the surface temperature (kelvin,
    // signed), 226 the surface word after it.
    std::uint16_t surface_word = 0;     // 226
    bool flag_bit = false;              // bit 6 of `flags`: a surface port with pads
    Kind kind = Kind::Planet;
    std::uint8_t flags = 0;             // 332: the class byte (the model's class in bits 0..2, 0x10 station)
    std::uint8_t port_byte = 0;         // 200 for orbital stations (their spin exponent), else 0

    std::uint32_t model() const { return words[3]; }
    std::uint32_t mass_word() const { return words[5]; }
    std::int16_t temperature() const { return static_cast<std::int16_t>(word_340); }
    // The offset of pad `pad` from the body's centre with the ship raised `height` along
    // the body's up axis; `coarse` keeps only the DOS engine's 26-bit pad grid. The pad
    // tables' error text is passed on. Defined with the pads (pads.cpp).
    orv_core::Result<Triple64> pad_offset(const orv_core::pads::Pads& pads, std::uint16_t pad, std::int32_t height,
                                          bool coarse) const;

    friend bool operator==(const Body&, const Body&) = default;
};

// A pad offset word on the DOS engine's coarse pad grid: its low 26 bits taken as signed,
// the low 10 of those cleared.
std::int64_t coarse_pad_word(std::int64_t word);

// a + b, component by component, wrapping as the DOS words do.
Triple64 plus(const Triple64& a, const Triple64& b);

// v turned by a parent frame's matrix in floating point: component i = round(sum over j
// of m[j][i] x 2^-31 x v[j]), not-a-number 0, saturated. The turn of `vec_mat_mul`
// without its 28-bit cut.
Triple64 turn_by(const Matrix& m, const Triple64& v);

// What the builder gives: the bodies and the object list image they were read from.
struct BuiltBodies {
    std::vector<Body> bodies;
    orv_core::objects::PhysList objects;
};

// The bodies of one generation: `records` holds the 68-byte generator records (whole
// records only), `objects` the object list that placed them. A generator record names
// its object slot; a slot past the list reads as an all-zero record.
BuiltBodies build_bodies(std::span<const std::uint8_t> records, const orv_core::objects::PhysList& objects);

// How far a body's frame of reference reaches: 200,000,000 for stations and starports,
// 50 radii for planets and moons; stars have none.
std::optional<std::int64_t> port_reach(const Body& body);
std::optional<std::int64_t> world_reach(const Body& body);

}  // namespace orvane::navigation
