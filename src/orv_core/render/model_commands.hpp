// Model command programs: the little-endian stream of 16-bit command words with parameter
// bytes that every 3D model (and every glyph of the vector fonts) carries. `decode` checks
// a stream against the model's vertex count and indexes it: every command, and one record
// list per command family with the parameters its commands carry. Also the operand byte
// rule and the three run-time operations behind branches and arithmetic.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_image.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/model_normals.hpp"
#include "orv_core/render/model_polygon.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::model_commands {

inline constexpr std::size_t kMaxStreamBytes = 16384;
inline constexpr std::uint32_t kMaxVertices = 128;

struct Command {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;  // bytes, including the word
    std::uint16_t word = 0;
    bool operator==(const Command&) const = default;
};

// Opcodes 3, 4, 7 and 8. Mirrored pairs (7, 8) give the reflected record first.
struct Face {
    std::vector<std::uint8_t> vertices;
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    std::uint16_t normal = 0;
    bool reflected = false;
    bool operator==(const Face&) const = default;
};

struct PointSource {  // opcode 1
    std::uint64_t offset = 0;
    std::uint32_t value = 0;
    std::uint8_t vertex = 0;
    bool flag = false;
    bool operator==(const PointSource&) const = default;
};

struct Line {  // opcode 2
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    std::uint8_t a = 0, b = 0;
    bool operator==(const Line&) const = default;
};

struct Text {  // opcode 10
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    std::uint32_t value = 0;
    std::uint8_t byte4 = 0;
    std::uint8_t low = 0, high = 0;
    std::uint8_t vertex = 0;
    bool operator==(const Text&) const = default;
};

struct Submodel {  // opcodes 14 and 27
    std::uint64_t offset = 0;
    std::optional<std::uint16_t> extra_word;
    bool nibble_flag = false;
    std::int8_t nibble = 0;
    std::uint16_t index = 0;
    std::uint16_t param = 0;
    std::optional<std::array<std::uint8_t, 4>> extra;
    std::uint8_t vertex = 0;
    bool operator==(const Submodel&) const = default;

    // The extra vertices of a long form: the extra bytes taken 3rd, 1st, 2nd, 4th, up to
    // the first 0x7F.
    std::vector<std::uint8_t> extra_vertices() const;
};

struct Colour {  // opcode 26
    std::vector<std::uint16_t> words;
    std::uint64_t offset = 0;
    bool flag = false;
    std::uint8_t value = 0;
    std::uint8_t selector = 0;
    bool operator==(const Colour&) const = default;
};

struct Polygon {  // opcode 5
    std::vector<model_polygon::Segment> segments;
    std::vector<std::uint8_t> bytes;
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    bool flag = false;
    std::uint8_t value = 0;
    std::uint8_t start = 0;
    bool operator==(const Polygon&) const = default;
};

struct Thruster {  // opcode 9
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    std::uint8_t a = 0, b = 0;
    std::uint16_t value = 0;
    bool operator==(const Thruster&) const = default;
};

struct Surface {  // opcode 31
    std::vector<std::array<std::uint8_t, 16>> records;
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    std::uint16_t p8 = 0, p10 = 0, p12 = 0;
    std::array<std::uint8_t, 4> vertices{};
    bool operator==(const Surface&) const = default;
};

struct Beam {  // opcode 17
    std::array<std::uint8_t, 8> data{};
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    std::uint8_t a = 0, b = 0;
    bool operator==(const Beam&) const = default;
};

struct Chain {  // opcode 24
    std::vector<std::array<std::uint8_t, 2>> pairs;
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    std::uint16_t size = 0;
    bool operator==(const Chain&) const = default;
};

struct Spline {  // opcode 22
    std::array<std::uint8_t, 4> vertices{};
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    std::uint8_t value = 0;
    bool operator==(const Spline&) const = default;
};

struct Label {  // opcode 18
    std::uint64_t offset = 0;
    std::uint16_t param = 0;
    std::uint8_t vertex = 0;
    bool operator==(const Label&) const = default;
};

struct Program {
    std::vector<Command> commands;
    std::vector<Face> faces;
    std::vector<PointSource> points;
    std::vector<Line> lines;
    std::vector<Text> texts;
    std::vector<Submodel> submodels;
    std::vector<Colour> colours;
    std::vector<Polygon> polygons;
    std::vector<Thruster> thrusters;
    std::vector<Surface> surfaces;
    std::vector<Beam> beams;
    std::vector<Chain> chains;
    std::vector<Spline> splines;
    std::vector<Label> labels;
    std::uint64_t dropped = 0;  // tail bytes cut off by the prefix rule
};

// Decodes a whole stream (1..16,384 bytes, even) for a model of vertex_count vertices
// (1..128, even). When the whole stream fails, the longest prefix that ends with an end
// word and decodes is taken instead, with `dropped` set to the bytes after it.
Result<Program> decode(std::span<const std::uint8_t> stream, std::uint32_t vertex_count);

// One pass of the decoder over exactly the bytes given.
Result<Program> decode_prefix(std::span<const std::uint8_t> stream, std::uint32_t vertex_count);

// The value of an operand byte: index b & 0x3F of kind b >> 6: the index itself, the index
// shifted left by 10, the global word with that index, or the local slot with that index.
std::uint32_t operand_value(std::uint8_t b, const model_image::InstanceImage& image);

// The outcome of a branch or end: `proceed` false ends the run successfully; otherwise the
// interpreter moves on by `advance` bytes.
struct Flow {
    bool proceed = true;
    std::int32_t advance = 0;
    bool operator==(const Flow&) const = default;
};

// The interpreter's visibility record: the lit normals of the instance, two distance
// shifts (the parity of w0 chooses), the depth threshold and a shift added to the chosen one.
struct Visibility {
    std::span<const model_normals::Normal> normals;
    std::int32_t w0 = 0, w1 = 0, w2 = 0, w3 = 0;
};

Result<Flow> bit_branch(std::uint16_t word, std::uint16_t operand, const model_image::InstanceImage& image);
Result<Flow> visibility_branch(std::uint16_t word, std::uint16_t operand, const Visibility& visibility);

// Opcodes 13 and 29: computes, stores the 16-bit result (zero-extended) in local slot
// (word >> 8) & 7 and returns it. The sine table is needed by the sine and cosine forms.
Result<std::uint16_t> arithmetic_with_table(std::uint16_t word, std::uint16_t operand,
                                            model_image::InstanceImage& image,
                                            const model_math::SineTable* sine);

}  // namespace orv_core::model_commands
