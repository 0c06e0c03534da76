/*
 * Makes the inputs of the live-world tests at two levels. At the byte level, generator records
 * come out as a plain byte vector, and single object records are copied by slot into an object
 * list image. At the value level, bodies are filled in directly from a spec and moved into an
 * otherwise default navigator, which skips the byte forms. The functions share no state and can be
 * called in any order.
 */
#include "support/navigation/live_world.hpp"

#include "orv_core/world/body_record.hpp"
#include "support/terrain/body_list.hpp"

#include <algorithm>

namespace orv_test::navigation {

namespace record = world::record;

orvane::navigation::Matrix identity() { return {{{kOne, 0, 0}, {0, kOne, 0}, {0, 0, kOne}}}; }

std::vector<std::uint8_t> generator_records(std::span<const Generated> records) {
    terrain::BodyList list;
    for (const auto& r : records)
        list.body({.mass = 0x00404000, .seed = 0, .parent = r.parent, .body_type = r.type, .model = 0,
                   .orbit_radius = 0x00204000, .orbit_phase = 0, .orbit_period = 0x00204000, .orbit_longitude = 0,
                   .temperature = 0, .name = r.name, .spin = 0, .name_style = 0, .tilt = 0});
    auto bytes = list.bytes();
    // Cutting to one record per input drops the list's closing record, and an empty input gives an
    // empty vector.
    bytes.resize(records.size() * orv_core::body_record::kSize);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto view = orv_core::body_record::at(std::span<std::uint8_t>(bytes), i);
        view.set_slot(records[i].slot);
        // The name written over the fields that follow it (the list writes the spin
        // exponent at byte 62, inside a long name).
        const auto name = view.name();
        // Clearing first keeps what the list wrote in these bytes from showing after a short name.
        std::ranges::fill(name, 0);
        std::ranges::copy(records[i].name.substr(0, name.size()), name.begin());
    }
    return bytes;
}

// Slots may come in any order and leave gaps, and a repeated slot keeps the last record. Slot 2
// starts at 116 + 2 x 338 = 792. The slot must lie inside the image, as it is not checked here.
orv_core::objects::PhysList object_list(std::span<const std::pair<std::size_t, world::RecordBytes>> records) {
    orv_core::objects::PhysList list;
    for (const auto& [slot, bytes] : records)
        std::ranges::copy(bytes.bytes(), list.image.begin() + static_cast<std::ptrdiff_t>(
                                                                  orv_core::objects::kHeaderSize + slot * world::RecordBytes::kSize));
    return list;
}

world::RecordBytes object(const orvane::navigation::Matrix& rows, const Triple64& position, bool turning,
                          std::int64_t radius) {
    world::RecordBytes r;
    // The matrix is stored row by row in 4-byte words: i = 5 is row 1, column 2, at kRows + 20.
    for (std::size_t i = 0; i < 9; ++i) r.u32(record::kRows + 4 * i, static_cast<std::uint32_t>(rows[i / 3][i % 3]));
    for (std::size_t i = 0; i < 3; ++i) r.u64(record::kPosition + 8 * i, static_cast<std::uint64_t>(position[i]));
    r.u8(record::kOnSurface, turning ? 1 : 0);
    r.u64(record::kRadiusA, static_cast<std::uint64_t>(radius));
    r.u64(record::kRadiusB, static_cast<std::uint64_t>(radius));
    return r;
}

Body body(const BodySpec& spec) {
    Body b;
    b.name = spec.name;
    b.position = spec.position;
    b.radius = spec.radius;
    b.second_radius = spec.radius;
    b.slot = spec.slot;
    // The axes use a plain 1, unlike the two matrices below, whose 1 is the fixed-point kOne.
    b.axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    b.local_matrix = identity();
    b.composed_matrix = identity();
    b.words[3] = spec.model;
    // Kinds other than the three named here, planets among them, get type 1.
    b.object_type = spec.kind == Kind::Starport ? 35 : spec.kind == Kind::Station ? 32 : spec.kind == Kind::Star ? 17 : 1;
    b.port_kind = spec.bays;
    b.flag_bit = spec.pads;
    // Set from the same spec field as flag_bit, so the two agree.
    b.flags = spec.pads ? 0x40 : 0;
    b.kind = spec.kind;
    return b;
}

Navigator navigator_of(std::vector<Body> bodies) {
    Navigator n;
    n.bodies = std::move(bodies);
    return n;
}

}  // namespace orv_test::navigation
