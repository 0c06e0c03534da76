/*
 * Lays pad entries out as consecutive x, y, z numbers, and builds a regular table whose entries
 * can be told apart by their coordinates.
 */
#include "support/traffic/pad_table.hpp"

namespace orv_test::traffic {

Bytes pad_table(const PadEntries& entries) {
    ByteBuilder b;
    for (const auto& e : entries) b.i32(e[0]).i32(e[1]).i32(e[2]);
    return b.take();
}

orv_core::pads::Pads stepped_pads(std::int32_t x0, std::int32_t y0, std::int32_t y_step, std::int32_t z) {
    PadEntries entries{};
    // With y0 = 100 and y_step = 10, entry 3 has y = 130.
    for (std::int32_t e = 0; e < 18; ++e) entries[static_cast<std::size_t>(e)] = {x0 + e, y0 + y_step * e, z};
    return *orv_core::pads::Pads::from_bytes(pad_table(entries));
}

}  // namespace orv_test::traffic
