/*
 * Assembles collision programs byte by byte, lays out probe lists, and keeps shapes and model
 * facts by model number. Each record method writes the shared head first and then its own body, so
 * records stand in call order. A condition is held back until the next head, which writes and
 * clears it. The program gets its end byte only when asked for.
 */
#include "support/terrain/collision_program.hpp"

namespace orv_test::terrain {

void CollisionProgram::head(std::uint8_t type, std::uint8_t flags, std::uint8_t number) {
    // The type takes the top two bits: a conditional type 2 record numbered 1 gives 0x80 + 0x20 +
    // 1 = 0xA1. Numbers wrap at 32, so 33 is written as 1.
    const auto opcode = static_cast<std::uint8_t>(type << 6 | (condition_ ? 0x20 : 0) | (number & 0x1F));
    bytes_.push_back(opcode);
    bytes_.push_back(flags);
    if (condition_) bytes_.insert(bytes_.end(), condition_->begin(), condition_->end());
    // Cleared so that the condition covers one record only.
    condition_.reset();
}

CollisionProgram& CollisionProgram::when(std::uint8_t word, std::uint8_t bit, bool wanted) {
    // Bit 5 is stored as 0x85 when it must be set and 0x05 when it must be clear. A second
    // condition before any record replaces the first.
    condition_ = std::array<std::uint8_t, 2>{word, static_cast<std::uint8_t>((bit & 31) | (wanted ? 0x80 : 0))};
    return *this;
}

CollisionProgram& CollisionProgram::planes(std::uint8_t flags, std::initializer_list<std::uint8_t> normals, std::uint8_t number) {
    head(0, flags, number);
    bytes_.insert(bytes_.end(), normals);
    // The list carries no count, only this closing 0.
    bytes_.push_back(0);
    return *this;
}

CollisionProgram& CollisionProgram::any_plane(std::uint8_t flags, std::initializer_list<std::uint8_t> normals,
                                              std::uint8_t number) {
    head(1, flags, number);
    bytes_.insert(bytes_.end(), normals);
    bytes_.push_back(0);
    return *this;
}

CollisionProgram& CollisionProgram::sub_model(std::uint8_t flags, std::uint16_t model, std::uint8_t placement,
                                              std::uint8_t anchor, std::uint8_t number) {
    head(2, flags, number);
    // The model goes high byte first, 300 as 0x01 0x2C, whereas the terrain kind below goes low
    // byte first.
    bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(model >> 8), static_cast<std::uint8_t>(model), placement, anchor});
    return *this;
}

CollisionProgram& CollisionProgram::all_planes(std::uint8_t flags, std::initializer_list<std::uint8_t> normals,
                                               std::uint8_t number) {
    head(3, flags, number);
    bytes_.insert(bytes_.end(), normals);
    bytes_.push_back(0);
    return *this;
}

CollisionProgram& CollisionProgram::terrain(std::uint8_t flags, std::uint8_t centre, std::uint8_t axis0, std::uint8_t axis1,
                                            std::uint8_t axis2, std::uint16_t kind, const Bytes& features,
                                            std::uint8_t number) {
    head(0, flags, number);
    // The 255 stands where a plane record has its first normal, and sets this apart from one,
    // since both are type 0. The feature data follows as given, with no terminator added.
    bytes_.insert(bytes_.end(), {255, centre, axis0, axis1, axis2, static_cast<std::uint8_t>(kind),
                                 static_cast<std::uint8_t>(kind >> 8)});
    bytes_.insert(bytes_.end(), features.begin(), features.end());
    return *this;
}

CollisionProgram& CollisionProgram::end() {
    bytes_.push_back(0);
    return *this;
}

CollisionProgram& CollisionProgram::raw(std::initializer_list<std::uint8_t> bytes) {
    // This bypasses the head, so a pending condition stays waiting for the next record.
    bytes_.insert(bytes_.end(), bytes);
    return *this;
}

Bytes probe_list(std::initializer_list<Probe> probes) {
    Bytes out(4 * probes.size());
    std::size_t i = 0;
    for (const Probe& p : probes) {
        // Each probe takes four bytes, w before h. With two probes, probe 0 has h at 6 and w at 4,
        // and probe 1 has h at 2 and w at 0.
        const std::size_t h_at = out.size() - 2 - 4 * i, w_at = out.size() - 4 - 4 * i;
        out[h_at] = static_cast<std::uint8_t>(p.h);
        out[h_at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(p.h) >> 8);
        out[w_at] = static_cast<std::uint8_t>(p.w);
        out[w_at + 1] = static_cast<std::uint8_t>(p.w >> 8);
        ++i;
    }
    return out;
}

ShapeBook& ShapeBook::add_shape(std::uint32_t model, Entry entry) {
    // Adding a model again replaces its earlier entry.
    shapes_[model] = std::move(entry);
    return *this;
}

ShapeBook& ShapeBook::add_model(std::uint32_t model, const orv_core::objects::ModelInfo& info) {
    models_[model] = info;
    return *this;
}

std::optional<orv_core::surface::Shape> ShapeBook::shape(std::uint32_t model) const {
    const auto it = shapes_.find(model);
    if (it == shapes_.end()) return std::nullopt;
    // A reference to the book's own entry, so the shape is made from the stored vectors and not
    // from locals that die on return.
    const Entry& e = it->second;
    return orv_core::surface::Shape{e.vertices, e.normals, e.scale_a, e.scale_b, e.program, e.probes};
}

std::optional<orv_core::objects::ModelInfo> ShapeBook::model(std::uint32_t model) const {
    const auto it = models_.find(model);
    if (it == models_.end()) return std::nullopt;
    return it->second;
}

}  // namespace orv_test::terrain
