/*
 * Builds three zeroed byte tables and lets tests patch single entries in place. Each setter turns
 * an index into a byte position, writes little-endian bytes there and returns the builder for
 * chaining. Writes take effect at once, so where two setters touch the same byte the later call
 * wins.
 */
#include "support/world/model_tables.hpp"

namespace orv_test::world {

namespace {
// Throws std::out_of_range at the table's end, with the bytes before that point already written.
void put(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
}  // namespace

ModelTables::ModelTables()
    : records_(kModels * orv_core::objects::kModelRecordSize),
      stats_(kModels * orv_core::objects::kStatsSize),
      gameplay_(kGameplaySize) {}

ModelTables& ModelTables::model(std::uint32_t index, const ModelRecord& r) {
    const std::size_t at = index * orv_core::objects::kModelRecordSize;
    put(records_, at + 0, r.scale_a, 4);
    put(records_, at + 4, r.scale_b, 4);
    put(records_, at + 8, r.flags, 1);
    put(records_, at + 9, r.surface, 1);
    put(records_, at + 10, static_cast<std::uint16_t>(r.radius_a), 2);
    put(records_, at + 12, static_cast<std::uint16_t>(r.radius_b), 2);
    put(records_, at + 14, r.has_stats, 1);
    put(records_, at + 16, r.extent_high, 2);
    return *this;
}

ModelTables& ModelTables::stats(std::uint32_t index, const ShipStats& s) {
    const std::size_t at = index * orv_core::objects::kStatsSize;
    put(stats_, at + 0, s.s0, 2);
    put(stats_, at + 2, s.s2, 2);
    put(stats_, at + 4, s.byte4, 1);
    put(stats_, at + 6, s.s6, 2);
    put(stats_, at + 8, s.capacity, 2);
    put(stats_, at + 20, static_cast<std::uint8_t>(s.drive), 1);
    // Byte 21 is replaced whole, so other bits set there through stat() last only if stat() is
    // called afterwards.
    put(stats_, at + 21, s.includes_drive ? 0x80 : 0, 1);
    return *this;
}

// Only the end of the whole table is checked: offset + width must stay within 48 to keep out of
// the next model's block.
ModelTables& ModelTables::stat(std::uint32_t index, std::size_t offset, std::uint32_t value, std::size_t width) {
    put(stats_, index * orv_core::objects::kStatsSize + offset, value, width);
    return *this;
}

ModelTables& ModelTables::drive_mass(std::int32_t drive, std::uint32_t mass) {
    // Signed arithmetic lets a negative index be range-tested: drive -1 starts at 140, drive -37
    // at -4 and writes nothing.
    const std::int64_t at = 144 + 4 * std::int64_t{drive};
    for (std::int64_t i = 0; i < 4; ++i)
        if (at + i >= 0 && at + i < static_cast<std::int64_t>(gameplay_.size()))
            gameplay_[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(mass >> (8 * i));
    return *this;
}

}  // namespace orv_test::world
