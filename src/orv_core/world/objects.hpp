// The object list of the current star system in the DOS engine's own layout: a 116-byte
// header of slot kinds and 115 object records of 338 bytes, kept byte for byte because
// placement, the live world, collisions and surface hulls read and write the records by
// offset. Here: the image and its slot allocator, the initialisation of a record for a
// model (from the template record of the special-system block, or from another slot), the
// model records and ship statistics that initialisation reads (`Models`, `ModelInfo`), and
// the orbit arithmetic: the pair shift, the sampled and interpolated orbit point, and the
// free-standing `Orbiter` with its clock and JSON form; and the placement of a whole
// system's bodies with the surface distance it settles starports by (placement.cpp).
//
// Model numbers and drive indices come from the cached data, not from callers: a model
// past the records gives no `ModelInfo`, and a drive whose mass word lies outside the
// gameplay table weighs nothing (see `Models`); nothing here reads past a payload.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/world/physics.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::galaxy {
class Tables;
}
namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json
namespace orv_core::object_record {
struct ObjectRecord;
}
namespace orv_core::surface {
struct Context;
}

namespace orv_core::objects {

// --- model records ---------------------------------------------------------------------

inline constexpr std::size_t kModelRecordSize = 20;
inline constexpr std::size_t kStatsSize = 48;

// One model's entry of the model records, with its statistics block when it has one.
struct ModelInfo {
    std::uint32_t extent = 0;   // radius_a in the low half, record word 16 in the high half
    std::uint32_t scale_a = 0;
    std::uint32_t scale_b = 0;
    std::int16_t radius_a = 0;  // mantissas of the two radii
    std::int16_t radius_b = 0;
    std::uint8_t flags = 0;     // bits 4..6: the class bits of an object record
    std::optional<std::array<std::uint8_t, kStatsSize>> stats;
    bool surface = false;       // tested against its surface shape, not its radius

    // None when either table is too short for the model (the statistics block is needed
    // in length even for a model without one).
    static std::optional<ModelInfo> read(std::span<const std::uint8_t> records, std::span<const std::uint8_t> stats,
                                         std::uint32_t model);

    // The two radii: each mantissa scaled by 2^(e - 15), e the low 16 bits of
    // scale_a + scale_b + 7 as a signed number, with the DOS engine's pair shift.
    std::array<std::int64_t, 2> radii() const;
    // The class byte of the model's object records and frame-table entries: the flag
    // byte's bits 4..6 in bits 0..2, bit 7 set for a model tested against its surface.
    std::uint8_t class_byte() const { return static_cast<std::uint8_t>(((flags >> 4) & 7) | (surface ? 0x80 : 0)); }

    friend bool operator==(const ModelInfo&, const ModelInfo&) = default;
};

// The three cached tables a model's numbers come from, borrowed.
struct Models {
    std::span<const std::uint8_t> records;   // base:model/records, 20 bytes a model
    std::span<const std::uint8_t> stats;     // base:ship/stats, 48 bytes a model
    std::span<const std::uint8_t> gameplay;  // base:gameplay/tables (drive masses at 144 + 4n)

    // ModelInfo::read over the records and statistics.
    std::optional<ModelInfo> info(std::uint32_t model) const;

    // The ship's cargo space: the hull capacity, less the fitted drive's mass when the
    // capacity includes it. None without a statistics block, and none when the drive's
    // 32-bit mass word lies outside the gameplay table.
    std::optional<std::int32_t> cargo_space(std::uint32_t model) const;

    // The low 16 bits of drive n's mass (n the statistics block's signed drive index);
    // 0 for a drive whose two bytes lie outside the gameplay table.
    std::uint16_t drive_mass_low(std::int32_t drive) const;
};

// --- the object-list image ---------------------------------------------------------------

inline constexpr std::size_t kSlots = 115;
inline constexpr std::size_t kHeaderSize = 116;
inline constexpr std::size_t kRecordSize = 338;
inline constexpr std::size_t kImageSize = kHeaderSize + kSlots * kRecordSize;  // 38,986

// Kind bytes of the header.
inline constexpr std::uint8_t kFree = 0;
inline constexpr std::uint8_t kGeneratedBody = 29;
inline constexpr std::uint8_t kBarycentre = 17;
inline constexpr std::uint8_t kStation = 31;
inline constexpr std::uint8_t kStarport = 15;
inline constexpr std::uint8_t kSurfaceObject = 14;
// A slot the allocator may take over when none is free.
inline constexpr std::uint8_t kReplaceableBit = 0x20;

// The DOS data address of the template object record in the special-system block.
inline constexpr std::uint32_t kTemplateAddress = 20592;

struct PhysList {
    std::array<std::uint8_t, kImageSize> image{};
    std::uint64_t time = 0;          // world time the list was last advanced to
    std::uint32_t replaceable = 0;   // slots whose kind has the replaceable bit
    std::uint32_t cache_word = 0;    // kept between surface-distance queries
    std::uint8_t port_base = 0;      // 1 for a star system's list

    // Slots 0..114; offsets inside the record. Anything else breaks the caller's contract.
    std::uint8_t kind(std::size_t slot) const { return image[slot]; }
    std::span<std::uint8_t, kRecordSize> bytes(std::size_t slot);
    std::span<const std::uint8_t, kRecordSize> bytes(std::size_t slot) const;

    // The highest free slot from 114 down to 20, else the highest replaceable one; none
    // (and nothing changed) when neither exists. The record is initialised for the model
    // and its model word and slot byte written.
    std::optional<std::uint8_t> allocate(const galaxy::Tables& galaxy, const Models& models, bool copy_parent,
                                         std::uint8_t parent, std::uint8_t kind, std::uint32_t model);
    // Fills one record from the template (or from `source` with copy_parent) for a model.
    void initialise(const galaxy::Tables& galaxy, const Models& models, std::size_t slot, bool copy_parent,
                    std::size_t source, std::uint32_t model);

    std::uint32_t dword(std::size_t slot, std::size_t offset) const;
    object_record::ObjectRecord record(std::size_t slot) const;
    void set_matrix(std::size_t slot, const model_math::Rows& rows);
    // The orbit state for (mantissa, exponent, longitude, phase high word) written as the
    // record's position (62) and orbit step (140).
    void place_on_orbit(const model_math::SineTable& sine, std::size_t slot, std::int16_t mantissa,
                        std::int16_t exponent, std::uint16_t longitude, std::uint32_t phase_high);
};

// The 338-byte template record of the special-system block.
std::array<std::uint8_t, kRecordSize> template_record(const galaxy::Tables& galaxy);

// --- orbit arithmetic --------------------------------------------------------------------

// The DOS engine's shift of a 64-bit value held as two 32-bit halves: left by s below 32;
// from 32 on only the low half moves, by s mod 32, into the high half; right by -s above
// -32; from -32 down the sign-extended high half shifted by -s mod 32.
std::int64_t pairshift(std::int64_t p, std::int32_t s);

struct OrbitState {
    physics::Triple64 position{};
    physics::Triple32 step{};  // d(e + 16) - d(e), stored as the object's velocity words
    friend bool operator==(const OrbitState&, const OrbitState&) = default;
};

// The orbit sampled at the angle e (the phase high word's top 16 bits, low 4 bits clear).
physics::Triple64 orbit_point(const model_math::SineTable& sine, std::int16_t mantissa, std::int16_t exponent,
                              std::uint16_t longitude, std::uint32_t phase_high);
// The point interpolated toward the next sample by the phase's low 20 bits, and the step.
OrbitState orbit_state(const model_math::SineTable& sine, std::int16_t mantissa, std::int16_t exponent,
                       std::uint16_t longitude, std::uint32_t phase_high);
// The interpolation alone: the point moved by `fraction` of the step; also left in `point`.
physics::Triple64 interpolated(physics::Triple64& point, const physics::Triple32& step, std::int16_t mantissa,
                               std::int16_t exponent, std::uint32_t fraction);

// An orbit's phase at `time` when it starts at `angle` and advances `rate` x 8 per time
// unit: the angle in bits 48..63 plus the rate times the time with its halves exchanged,
// as the DOS engine forms it.
std::uint64_t start_phase(std::uint16_t angle, std::uint32_t rate, std::uint64_t time);

// The spin of a body advanced from time `old` to `time`: none when it does not spin or
// when its visible angle has not moved far enough, else its new rows. Spin 0 does not
// spin; k = spin - 1 from 2 up, else 0 (as a signed byte); class bit 0x10 puts the spin
// angle first.
std::optional<model_math::Rows> spin_rows(const model_math::SineTable& sine, std::int8_t spin, std::int16_t tilt,
                                          std::uint8_t class_, std::uint64_t old, std::uint64_t time);

inline constexpr std::uint8_t kClassStation = 0x10;   // spin-first matrix layout
inline constexpr std::uint8_t kClassFixed = 0x20;     // does not orbit

// A free-standing orbit with its own clock, placed by the mission scripts and saved.
struct Orbiter {
    std::uint32_t radius = 0;       // soft float
    std::int16_t longitude = 0;     // angle of the orbit's plane
    std::uint32_t rate = 0;         // phase advance per time unit, divided by 8
    std::uint64_t phase = 0;        // bits 48..63: the orbit angle
    std::int8_t spin = 0;           // spin exponent; 0: none
    std::int16_t tilt = 0;
    std::uint8_t class_ = 0;        // kClassFixed, kClassStation
    std::uint64_t clock = 0;        // the time last advanced to
    physics::Triple64 position{};   // relative to the parent
    physics::Triple32 velocity{};   // the orbit step
    model_math::Rows rows{};

    // The orbit at `time`, started at `angle`. Its first rows take the spin angle from
    // the time shifted left by spin, always in the spin-first layout whatever the class:
    // the DOS engine's start differs from its advance, and the first advance that turns
    // the body replaces them.
    static Orbiter create(const model_math::SineTable& sine, std::uint32_t radius, std::uint16_t angle,
                          std::uint32_t rate, std::int16_t longitude, std::int8_t spin, std::int16_t tilt,
                          std::uint8_t class_, std::uint64_t time);
    void advance(const model_math::SineTable& sine, std::uint64_t time);

    // JSON form: the eleven keys in declaration order; `clock` as [low, high], `rows` a
    // flat array of nine. Every key required, a repeated key refused, others skipped; an
    // array of the eleven values is read too.
    void write_json(json::Writer& out) const;
    static Result<Orbiter> read_json(json::Reader& in);

    friend bool operator==(const Orbiter&, const Orbiter&) = default;
};

// --- placement of bodies (placement.cpp) ----------------------------------------------------

// Where an object would stand on a surface.
struct Standing {
    physics::Triple64 position{};
    model_math::Rows rows{};
    friend bool operator==(const Standing&, const Standing&) = default;
};

// Puts a generated system's bodies into an object list: stars, planets and moons on their
// orbits, stations in orbit, starports settled onto their planets; and moves them on.
// Borrows everything for the duration of a call.
struct Placement {
    const galaxy::Tables& galaxy;           // its block holds the template record
    Models models;
    const model_math::SineTable& sine;
    const surface::Context* surface_context = nullptr;  // none: surface tests give no answer

    // Places the bodies of a list of 68-byte body records (ended by a zero mass word, or
    // by the end of the span), writing each body's slot at its byte 24. Placement stops
    // at the first body for which no slot is free. A starport whose settling gives no
    // answer keeps the position of the parent's record it was copied from; the answer
    // lists those slots.
    std::vector<std::uint8_t> create(PhysList& list, std::span<std::uint8_t> bodies, std::uint64_t time) const;
    // Moves every record of slots 1..114 to the time (slot 0 never moves).
    void advance(PhysList& list, std::uint64_t time) const;
    // Orients a surface object's record at the two angles and settles it on its parent's
    // surface; false (the position left as it was) when the parent's model has no record
    // or a surface distance gives no answer.
    bool starport(PhysList& list, std::uint8_t slot, std::uint16_t b, std::uint16_t c) const;
    // Where an object of the model would stand on the parent at the two angles; none when
    // no slot is free or it does not settle. The slot used is freed again in every case.
    std::optional<Standing> surface_object(PhysList& list, std::uint8_t parent, std::uint32_t model, std::uint16_t b,
                                           std::uint16_t c) const;
};

// The distance from a point (relative to the parent) to the parent's surface as the
// collision tests measure it, for the body in `slot`: 0xFFFFFFFF when nothing is in
// reach, none when the test cannot be made. Keeps the list's cache word.
std::optional<std::uint32_t> surface_distance(PhysList& list, const physics::Triple64& point, std::uint8_t slot,
                                              std::uint8_t parent, const surface::Context* context, const Models& models);

// An optional orbiter: null when absent.
void write_optional_json(json::Writer& out, const std::optional<Orbiter>& orbiter);
Result<std::optional<Orbiter>> read_optional_json(json::Reader& in);

}  // namespace orv_core::objects
