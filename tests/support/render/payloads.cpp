/*
 * Turns plain numbers into byte strings by appending field after field to a growing vector, so the
 * order of the pushes is the layout. 32-bit words go through put32 when appended and through
 * put32_at when overwritten in place, both lowest byte first whatever the host's byte order. No
 * value is checked for range: narrowing keeps the low 8 bits. The initializer-list overloads only
 * wrap their list in a span for the overload that does the work.
 */
#include "support/render/payloads.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv_test::render {

namespace {

void put32(Bytes& out, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
}

// Keeps the low 8 bits, so -1 becomes 0xFF, its two's complement byte, and 300 becomes 44.
std::uint8_t b(int v) { return static_cast<std::uint8_t>(v); }

}  // namespace

Bytes vertex_records(std::initializer_list<VertexRecord> records) {
    return vertex_records(std::span<const VertexRecord>(records.begin(), records.size()));
}

Bytes vertex_records(std::span<const VertexRecord> records) {
    Bytes out;
    for (const auto& r : records) out.insert(out.end(), {b(r.kind), 0, b(r.p), b(r.q), b(r.r), 0});
    return out;
}

Bytes normal_records(std::initializer_list<NormalRecord> records) {
    return normal_records(std::span<const NormalRecord>(records.begin(), records.size()));
}

Bytes normal_records(std::span<const NormalRecord> records) {
    Bytes out;
    for (const auto& r : records) out.insert(out.end(), {b(r.anchor), 0, b(r.x), b(r.y), b(r.z), 0});
    return out;
}

Bytes shade_table_bytes() {
    Bytes out;
    for (int i = 0; i < 8; ++i) out.insert(out.end(), {b(i & 15), b((i + 1) & 15), b((i + 2) & 15)});
    return out;
}

Bytes default_lighting_bytes(std::int32_t x, std::int32_t y, std::int32_t z, const Bytes& shades) {
    Bytes out;
    for (std::int32_t c : {x, y, z}) put32(out, static_cast<std::uint32_t>(c));
    out.insert(out.end(), shades.begin(), shades.end());
    return out;
}

Bytes words_le(const std::vector<std::uint32_t>& words) {
    Bytes out;
    for (std::uint32_t w : words) put32(out, w);
    return out;
}

Bytes dot_table_bytes(const std::array<std::uint8_t, 9>& core, const std::array<std::uint8_t, 9>& halo) {
    Bytes out(core.begin(), core.end());
    out.insert(out.end(), halo.begin(), halo.end());
    return out;
}

Bytes object_dot_bytes(const std::array<SpriteRows, 21>& sprites, const std::array<std::int8_t, 33>& size_map,
                       std::size_t model_records) {
    Bytes out;
    for (const auto& s : sprites) {
        for (std::int8_t v : s.halo) out.push_back(b(v));
        for (std::int8_t v : s.core) out.push_back(b(v));
    }
    for (std::int8_t v : size_map) out.push_back(b(v));
    // All eight bytes of record m hold m, so any one of them identifies the record, up to 256
    // records.
    for (std::size_t m = 0; m < model_records; ++m) out.insert(out.end(), 8, b(static_cast<int>(m)));
    return out;
}

Bytes object_dot_bytes_valid(std::size_t model_records) {
    std::array<SpriteRows, 21> sprites{};
    for (auto& s : sprites) {
        // The -1 sits at index 2, and six zeros fill the list to its nine bytes.
        s.halo = {1, 0, -1, 0, 0, 0, 0, 0, 0};
        s.core = {1, 0, -1, 0, 0, 0, 0, 0, 0};
    }
    std::array<std::int8_t, 33> size_map{};
    size_map.fill(-1);
    return object_dot_bytes(sprites, size_map, model_records);
}

void put32_at(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // Overwrites four existing bytes and never grows the vector, so at + 4 must not exceed its
    // size.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes descriptor_table_bytes() {
    Bytes table(148 * 30, 0);
    // Starting at 1 leaves record 0 all zero, its colour count included. Record 2 begins at byte
    // 60, with its colour at bytes 68 to 70.
    for (std::size_t r = 1; r < 148; ++r) set_descriptor(table, r, static_cast<std::uint32_t>(r), {{1, 2, 3}});
    return table;
}

void set_descriptor(Bytes& table, std::size_t record, std::uint32_t word,
                    const std::vector<std::array<std::uint8_t, 3>>& colours) {
    const std::size_t at = record * 30;
    // Clearing the whole record first keeps colours of a longer earlier list from staying behind
    // the new ones.
    std::fill(table.begin() + static_cast<std::ptrdiff_t>(at), table.begin() + static_cast<std::ptrdiff_t>(at + 30), 0);
    put32_at(table, at, word);
    put32_at(table, at + 4, static_cast<std::uint32_t>(colours.size()));
    // At most seven colours fit, since 8 + 3 * 7 = 29 of the 30 bytes; an eighth would run into
    // the next record.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t k = 0; k < 3; ++k) table[at + 8 + 3 * i + k] = colours[i][k];
    }
}

SegmentBytes& SegmentBytes::add(int lo, int hi, std::initializer_list<int> extra) {
    // The low byte goes first, so edge(3, 5) appends 3, 4, 5, 0.
    out_.push_back(b(lo));
    out_.push_back(b(hi));
    for (int e : extra) out_.push_back(b(e));
    return *this;
}

Bytes sine_table_bytes() {
    Bytes out;
    out.reserve(65536);
    for (int k = 0; k < 16384; ++k) {
        const double v = std::sin(k * std::numbers::pi / 32768.0) * 2147483648.0;
        // Entry 8192 is sin(pi / 4) * 2^31, rounded to 1518500250. The cap is the largest signed
        // 32-bit value, because 2^31 itself would read as negative.
        put32(out, static_cast<std::uint32_t>(std::min(std::llround(v), 0x7FFFFFFFll)));
    }
    return out;
}

}  // namespace orv_test::render
