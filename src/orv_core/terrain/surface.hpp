// Surface proximity queries: is a point, widened by a margin, clear of another body's true
// shape, and how far below it does a planet's surface lie? The target's shape is its
// model's collision program: records that test the point against planes through the
// model's normals, place sub-models, and test a planet's displaced terrain through the
// height query (terrain.hpp). A mover may carry probe points along its own axes, tested
// one after another while the answer stays clear. Shapes come from a provider behind
// `Shapes`, which the live world's model library implements over the cached assets.
//
// Answers are one 64-bit word: bit 0 an error with its code in bits 8..15 (the terrain's
// codes 0 to 2 and 8 passed on, and the codes below); otherwise the upper 32 bits give the
// side. The programs and probe lists come from the user's files: a record or probe read
// past its bytes, a missing end, or sub-models nested deeper than any model needs, is
// code 7 like any other reference outside the shape.
#pragma once

#include "orv_core/render/model_math.hpp"
#include "orv_core/terrain/terrain.hpp"
#include "orv_core/world/frames.hpp"
#include "orv_core/world/objects.hpp"
#include "orv_core/world/physics.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orv_core::surface {

inline constexpr std::uint8_t kCodePlacement = 4;   // a sub-model placement with 6 or 7 in its low bits
inline constexpr std::uint8_t kCodeAllPlanes = 5;   // a type 3 record whose planes all hold, flag bit 7 clear
inline constexpr std::uint8_t kCodeNoShape = 6;     // a sub-model the provider does not have
inline constexpr std::uint8_t kCodeOutsideShape = 7;  // a normal 0 or 1, or a reference outside the shape
// Sub-models inside sub-models: a model that names itself would recurse without end.
inline constexpr int kMaxNesting = 16;

// Result words.
inline constexpr std::uint64_t kPassed = std::uint64_t{1} << 32;   // `stream`: ran to its end
inline constexpr std::uint64_t kContact = 0;
inline constexpr std::uint64_t kClear = 0xFFFFFFFF00000000ull;
constexpr std::uint64_t error_word(std::uint8_t code) { return 1 | std::uint64_t{code} << 8; }
constexpr bool is_error(std::uint64_t word) { return (word & 1) != 0; }
constexpr std::uint8_t error_code(std::uint64_t word) { return static_cast<std::uint8_t>(word >> 8); }
// +1, 0 or -1 for a word that is not an error.
constexpr std::int32_t side(std::uint64_t word) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(word >> 32)); }

// What a query needs of one body.
struct Hull {
    std::array<std::uint16_t, 91> record_tail{};  // bytes 156..337 of its object record
    std::int64_t radius_a = 0;
    std::int64_t radius_b = 0;
    model_math::Rows orientation{};               // row k: the body's axis k in the offsets' frame
    std::int32_t seed = 0;
    bool surface = false;                         // the mover carries probes
    std::uint8_t slot = 0;
    std::uint8_t parent = 0;
    std::uint8_t rotating = 0;

    // From a whole 338-byte object record.
    static Hull from_object(std::span<const std::uint8_t> record);
    static Hull from_body(const frames::Body& body);
    friend bool operator==(const Hull&, const Hull&) = default;
};

// One model's collision data, borrowed from the content cache.
struct Shape {
    std::span<const std::uint8_t> vertices;  // vertex records: record v / 2, bytes 2..4 x, y, z; odd v mirrors x
    std::span<const std::uint8_t> normals;   // normal n >= 2: record n / 2 from 1; byte 0 its anchor vertex
    std::uint32_t scale_a = 0;               // a coordinate k stands for k x 2^(scale_a + scale_b)
    std::uint32_t scale_b = 0;
    std::span<const std::uint8_t> program;   // the collision program
    std::span<const std::uint8_t> probes;    // read backwards; may be empty
};

// The collision shapes and model facts of the cached models.
class Shapes {
public:
    virtual ~Shapes() = default;
    // None when the model has no collision program.
    virtual std::optional<Shape> shape(std::uint32_t model) const = 0;
    virtual std::optional<objects::ModelInfo> model(std::uint32_t model) const = 0;
};

// What the collision sweep and the placement of bodies hand to their surface tests: the
// shapes, the terrain payloads from which a fresh terrain is made for each test, and the
// detail bias of its height queries.
struct Context {
    const Shapes* shapes = nullptr;
    std::span<const std::uint8_t> tables;
    std::span<const std::uint8_t> maps;
    std::int32_t detail_bias = 1;
};

// One point against one shape, in the shape's axes.
struct Query {
    std::span<const std::uint8_t> vertices;
    std::span<const std::uint8_t> normals;
    std::uint32_t scale_a = 0;
    std::uint32_t scale_b = 0;
    model_math::Vec3 position{};  // in units of 2^shift
    std::int32_t shift = 0;
};

// The running state a caller hands to `hit` and reads afterwards.
struct HitState {
    std::int64_t nearest = 0;   // nearest terrain distance found; 0 after a terrain touch
    std::int64_t distance = 0;  // copy of `nearest` after each terrain record that measured
    std::uint8_t flags = 0;     // of the last query that recorded any
    std::uint8_t running = 0;   // gathered by the current query
    std::uint8_t touched = 0;   // the target's slot, written with `flags`
    std::uint8_t code = 0;      // the opcode that decided, written with `flags`
    std::uint8_t kind = 0;      // terrain: 0xFF undecided, 0 outside the outer sphere, 1 touched
    friend bool operator==(const HitState&, const HitState&) = default;
};

struct Scene {
    terrain::Terrain& terrain;  // used only for height queries
    const Shapes& shapes;
    std::int32_t detail_bias = 1;

    // The mover against the target at `offset` (the mover's position less the target's,
    // in the frame of the target's rows, or in the target's own axes when the mover rides
    // in its rotating frame): kContact, kClear, or an error word.
    std::uint64_t hit(HitState& state, const Hull& mover, const Shape& mover_shape, const Hull& target,
                      const Shape& target_shape, const physics::Triple64& offset);
    // One point through a program: kPassed, kContact, kClear, or an error word. `op` gets
    // the opcode that decided.
    std::uint64_t stream(HitState& state, std::uint8_t& op, const Query& query, std::span<const std::uint8_t> program,
                         const Hull& target, std::int32_t margin, int depth = 0);
};

// True when the point lies in front of normal n's plane by at least the margin; none for
// code 7.
std::optional<bool> outside(std::int32_t margin, std::uint8_t normal, const Query& query);

// Vertex v of the query's shape, scaled to the query; none outside the vertex payload.
std::optional<model_math::Vec3> vertex(const Query& query, std::uint32_t v);

}  // namespace orv_core::surface
