/*
 * Collects records, codes and single-word overrides, and lays them out as one byte image when
 * bytes() is called. The table setters turn a DOS address into a block offset and store the word
 * as a poke, so they touch no bytes themselves. Pokes go in after the records and after any change
 * of size, and therefore override both. The record count is fixed at construction, which keeps the
 * offsets computed by earlier calls valid.
 */
#include "support/world/system_block.hpp"

#include <algorithm>

namespace orv_test::world {

namespace {
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) out.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
}  // namespace

std::array<std::uint8_t, 54> SystemRecord::bytes() const {
    std::array<std::uint8_t, 54> b{};
    for (std::size_t i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(id >> (8 * i));
    b[4] = population;
    b[5] = tech_level;
    std::copy(details6.begin(), details6.end(), b.begin() + 6);
    b[9] = detail9;
    b[10] = static_cast<std::uint8_t>(class_word);
    b[11] = static_cast<std::uint8_t>(class_word >> 8);
    b[12] = danger;
    std::copy(stock.begin(), stock.end(), b.begin() + 13);
    b[44] = control;
    b[45] = byte45;
    std::copy(tail.begin(), tail.end(), b.begin() + 46);
    return b;
}

SystemBlock::SystemBlock(std::uint32_t records) : records_(records) {
    for (std::uint32_t r = 0; r < 8; ++r) defaults_[r].tech_level = static_cast<std::uint8_t>(r + 1);
    // Numbering from 1 keeps the default ids apart from the terminator's default id of 0.
    for (std::uint32_t i = 0; i < records; ++i) records_[i].id = 0x03FFE000u + i + 1;
}

SystemBlock& SystemBlock::excluded(std::uint32_t k, std::uint32_t code) {
    excluded_.at(k) = code;
    return *this;
}

SystemBlock& SystemBlock::terminator(std::uint32_t id) {
    terminator_ = id;
    return *this;
}

SystemBlock& SystemBlock::poke_u32(std::size_t offset, std::uint32_t value) {
    pokes_[offset] = value;
    return *this;
}

SystemBlock& SystemBlock::grow(std::ptrdiff_t bytes) {
    // Calls do not add up; the last value counts.
    grow_ = bytes;
    return *this;
}

SystemBlock& SystemBlock::dos_u32(std::uint32_t address, std::uint32_t value) {
    // Addresses past 18,251 move with the number of records beyond the DOS game's 329.
    const std::ptrdiff_t shift = address > 18251 ? 54 * (static_cast<std::ptrdiff_t>(records()) - 329) : 0;
    return poke_u32(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(address) + shift), value);
}

// The rows are stored as six parallel columns of 23 words, so i must stay below 23: body type 23
// would land at 18584, on the model of row 0.
SystemBlock& SystemBlock::mass_class(std::uint32_t i, const MassClassRow& row) {
    dos_u32(18492 + 4 * i, row.body_type);
    dos_u32(18584 + 4 * i, row.model);
    dos_u32(18676 + 4 * i, row.threshold);
    dos_u32(18772 + 4 * i, row.first_orbit);
    dos_u32(18864 + 4 * i, row.temperature);
    return dos_u32(18956 + 4 * i, row.luminosity);
}

SystemBlock& SystemBlock::orbit_zone(std::uint32_t k, std::uint16_t value) { return dos_u32(19152 + 4 * k, value); }

SystemBlock& SystemBlock::starport_place(std::uint32_t k, std::uint16_t longitude, std::uint16_t phase) {
    dos_u32(20176 + 8 * k, longitude);
    return dos_u32(20180 + 8 * k, phase);
}

SystemBlock& SystemBlock::starport_model(std::uint32_t k, std::uint16_t model) { return dos_u32(20304 + 4 * k, model); }

SystemBlock& SystemBlock::handmade_system(std::uint32_t k, std::uint32_t id, std::uint32_t first_row) {
    dos_u32(20496 + 8 * k, id);
    return dos_u32(20500 + 8 * k, first_row);
}

SystemBlock& SystemBlock::handmade_seeds(std::uint32_t s1, std::uint32_t s2) {
    dos_u32(19140, s1);
    return dos_u32(19144, s2);
}

SystemBlock& SystemBlock::station_model(std::uint32_t k, std::uint16_t model) {
    // The first two models stand alone; k = 2 to 5 are consecutive words at 20968 to 20980.
    const std::uint32_t address = k == 0 ? 20940 : k == 1 ? 20956 : 20968 + 4 * (k - 2);
    return dos_u32(address, model);
}

std::vector<std::uint8_t> SystemBlock::bytes() const {
    std::vector<std::uint8_t> out(54 * records_.size() + 3218, 0);
    std::size_t at = 0;
    for (const auto& r : defaults_) {
        const auto b = r.bytes();
        std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += 54;
    }
    for (const auto& r : records_) {
        const auto b = r.bytes();
        std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += 54;
    }
    // Only the id word of the terminating record is set; its other 50 bytes stay zero, and the
    // full 54 are skipped to reach the excluded codes.
    put_u32(out, at, terminator_);
    at += 54;
    for (std::size_t k = 0; k < 4; ++k) put_u32(out, at + 4 * k, excluded_[k]);
    // Resizing comes before the pokes so that they can also reach added bytes.
    if (grow_ != 0) out.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(out.size()) + grow_), 0);
    // The map runs in offset order, so where pokes at different offsets overlap the higher offset
    // wins, whatever the call order. A poke that would cross the end of a shortened block is
    // dropped whole.
    for (const auto& [offset, value] : pokes_)
        if (offset + 4 <= out.size()) put_u32(out, offset, value);
    return out;
}

}  // namespace orv_test::world
