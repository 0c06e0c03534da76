// An assembler for collision programs and probe lists from their byte layouts, and a
// stand-in for the shape provider that owns the shapes it hands out.
#pragma once

#include "orv_core/terrain/surface.hpp"
#include "orv_core/world/objects.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

namespace orv_test::terrain {

using Bytes = std::vector<std::uint8_t>;

// Records: an opcode (type << 6, 0x20 when conditional, a number of 0..31 below; 1 by
// default, since a type 0 record numbered 0 would read as the end byte), a flag
// byte, for a conditional record a word index and bit selector, then the body.
class CollisionProgram {
public:
    // The next record applies only when bit `bit` of the target's record word `word`
    // equals `wanted`.
    CollisionProgram& when(std::uint8_t word, std::uint8_t bit, bool wanted);
    // Type 0: clear in front of any one plane.
    CollisionProgram& planes(std::uint8_t flags, std::initializer_list<std::uint8_t> normals, std::uint8_t number = 1);
    // Type 1: clear in front of every plane.
    CollisionProgram& any_plane(std::uint8_t flags, std::initializer_list<std::uint8_t> normals, std::uint8_t number = 1);
    // Type 2: a sub-model (number big-endian) placed at an anchor vertex.
    CollisionProgram& sub_model(std::uint8_t flags, std::uint16_t model, std::uint8_t placement, std::uint8_t anchor,
                                std::uint8_t number = 1);
    // Type 3: a touch behind every plane.
    CollisionProgram& all_planes(std::uint8_t flags, std::initializer_list<std::uint8_t> normals, std::uint8_t number = 1);
    // A type 0 terrain sphere: centre and axis-end vertices, the planet kind, feature data.
    CollisionProgram& terrain(std::uint8_t flags, std::uint8_t centre, std::uint8_t axis0, std::uint8_t axis1,
                              std::uint8_t axis2, std::uint16_t kind, const Bytes& features, std::uint8_t number = 1);
    CollisionProgram& end();
    CollisionProgram& raw(std::initializer_list<std::uint8_t> bytes);

    const Bytes& bytes() const { return bytes_; }

private:
    void head(std::uint8_t type, std::uint8_t flags, std::uint8_t number);
    Bytes bytes_;
    std::optional<std::array<std::uint8_t, 2>> condition_;
};

struct Probe {
    std::int16_t h = 0;   // 0 ends the list
    std::uint16_t w = 0;  // bit 0 negates the axis, bits 1..2 choose it, & 0xFFF8 the margin
};
// Probe 0 first; laid out from the end of the list backwards.
Bytes probe_list(std::initializer_list<Probe> probes);

// The shapes and model facts of a few models, owned here.
class ShapeBook : public orv_core::surface::Shapes {
public:
    struct Entry {
        Bytes vertices, normals, program, probes;
        std::uint32_t scale_a = 0, scale_b = 0;
    };
    ShapeBook& add_shape(std::uint32_t model, Entry entry);
    ShapeBook& add_model(std::uint32_t model, const orv_core::objects::ModelInfo& info);

    std::optional<orv_core::surface::Shape> shape(std::uint32_t model) const override;
    std::optional<orv_core::objects::ModelInfo> model(std::uint32_t model) const override;

private:
    std::map<std::uint32_t, Entry> shapes_;
    std::map<std::uint32_t, orv_core::objects::ModelInfo> models_;
};

}  // namespace orv_test::terrain
