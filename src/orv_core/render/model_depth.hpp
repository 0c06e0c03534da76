// Depth keys of model points and the decoder of depth-order commands (opcode 6 of model
// programs). A key is an unsigned 32-bit number, larger meaning farther; groups and
// nested blocks of a model program are drawn far first by their keys.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_math.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace orv_core::model_depth {

// The key of a view-space point under the model's depth shift.
std::uint32_t key(const model_math::Vec3& point, std::int32_t shift);

enum class DepthKind : std::uint8_t {
    Close = 0,         // close the open group
    FarthestOf = 1,    // the largest key of a vertex list
    NearestOf = 2,     // the smallest key of a vertex list
    SingleVertex = 3,  // one vertex
    Origin = 4,        // the model's own origin
    Farthest = 5,      // the key 0xFFFFFFFF
    Offset = 6,        // a signed 16-bit depth offset, with or without a vertex
};

struct DepthCommand {
    DepthKind kind = DepthKind::Close;
    std::uint8_t operand = 0;            // the vertex of the command word
    std::vector<std::uint8_t> vertices;  // FarthestOf and NearestOf, in command order
    std::int16_t offset = 0;             // Offset
    bool has_vertex = false;             // Offset
    std::size_t length = 0;              // bytes the command occupies
    bool operator==(const DepthCommand&) const = default;
};

// Decodes the opcode-6 command at the start of `bytes` (the stream from that command to
// its end).
Result<DepthCommand> decode(std::span<const std::uint8_t> bytes);

}  // namespace orv_core::model_depth
