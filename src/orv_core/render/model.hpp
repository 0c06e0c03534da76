// Model vertex records and the object cache. A model defines its vertices in pairs by
// 6-byte records: literal points and their mirrors, negations, jittered copies, averages,
// sums, differences, screen midpoints and points on lines and cubic curves of other
// vertices. The object cache evaluates them on demand, once each, and holds the parent
// vertices a child model borrows.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_image.hpp"
#include "orv_core/render/model_math.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::model {

inline constexpr std::size_t kRecordBytes = 6;
inline constexpr std::uint32_t kMaxVertices = 128;
inline constexpr std::uint32_t kMaxDepth = 127;
inline constexpr std::size_t kParentSlots = 6;
inline constexpr std::size_t kParentVertices = 5;
// The jitter generator's start: lo = 0x12345678, hi = 0x456789AB.
inline constexpr std::uint64_t kJitterSeed = 0x456789AB12345678ull;

// The evaluation state of one vertex.
struct Entry {
    model_math::Vec3 position{};  // in the model's rotated, scaled frame
    model_math::Vec3 view{};      // position plus the instance origin
    std::uint32_t screen = 0;     // x in the low 16 bits, y in the high 16, both signed
    std::uint32_t stamp = 0;      // 0: not evaluated
    bool screen_space = false;    // set for screen-midpoint vertices
    bool operator==(const Entry&) const = default;
};

struct ParentVertex {
    model_math::Vec3 view{};
    std::uint32_t screen = 0;
    bool operator==(const ParentVertex&) const = default;
};

// What a child model's cache knows of its parent: parent vertices 1 to 5, the parent's
// origin and its generation word.
struct Parent {
    std::array<std::optional<ParentVertex>, kParentVertices> vertices{};
    model_math::Vec3 origin{};
    std::uint32_t generation = 0;
    bool operator==(const Parent&) const = default;
};

struct ObjectCache {
    std::vector<Entry> entries;                 // one per vertex
    std::vector<std::uint8_t> busy;             // set while a vertex is being evaluated
    std::array<Entry, kParentSlots> slots{};    // parent vertices 1..6 (bytes 0xFF..0xFA)
    std::vector<std::uint8_t> records;          // the vertex record payload
    std::uint32_t lo = static_cast<std::uint32_t>(kJitterSeed);
    std::uint32_t hi = static_cast<std::uint32_t>(kJitterSeed >> 32);
    std::optional<Parent> parent;
    bool operator==(const ObjectCache&) const = default;

    // Validates the records and gives an empty cache without parent.
    static Result<ObjectCache> create(std::span<const std::uint8_t> records, std::uint32_t vertex_count);

    std::uint32_t vertex_count() const { return static_cast<std::uint32_t>(entries.size()); }

    // Evaluates one vertex (local or parent byte) and gives its position.
    Result<model_math::Vec3> vertex(std::uint8_t byte, const model_image::InstanceImage& image, std::uint32_t depth);
    // The slot of a parent vertex byte (bit 7 set).
    Result<Entry> external(std::uint8_t byte);
    // The entry halfway between two vertices on the screen.
    Result<Entry> screen_midpoint(std::uint8_t a, std::uint8_t b, const model_image::InstanceImage& image,
                                  std::uint32_t depth);
    // The point on the line or cubic of vertex c's record at the record's parameter plus angle.
    Result<model_math::Vec3> curve(std::uint8_t c, std::int32_t angle, const model_image::InstanceImage& image,
                                   std::uint32_t depth);

private:
    Result<model_math::Vec3> evaluate_kind(std::uint8_t byte, const model_image::InstanceImage& image,
                                           std::uint32_t depth);
    void store(std::uint8_t byte, const model_math::Vec3& position);
};

Result<void> validate_records(std::span<const std::uint8_t> records, std::uint32_t vertex_count);

// Validates the records and the scale, then evaluates every vertex once under a neutral
// image; a vertex that needs a parent is no fault in a model validated alone.
Result<void> validate_program(std::span<const std::uint8_t> records, std::uint32_t vertex_count, std::uint32_t scale);

// The neutral image of validation: everything 0 but identity frame and basis and the scale.
model_image::InstanceImage neutral_image(std::uint32_t scale);

// The operand byte's value; a local below 32 marked uninitialised in the mask fails.
Result<std::uint32_t> checked_variable(std::uint8_t operand, const model_image::InstanceImage& image);

// All vertex positions in order, with a fresh jitter seed that is dropped afterwards.
Result<std::vector<model_math::Vec3>> evaluate(std::span<const std::uint8_t> records, std::uint32_t vertex_count,
                                               const model_image::InstanceImage& image);

// As evaluate, with the caller's seed (low half lo, high half hi); on success the seed
// becomes the cache's final seed, on failure it is unchanged.
Result<std::vector<model_math::Vec3>> evaluate_with_jitter(std::span<const std::uint8_t> records,
                                                           std::uint32_t vertex_count,
                                                           const model_image::InstanceImage& image,
                                                           std::uint64_t& seed);

}  // namespace orv_core::model
