// Builders of the model renderer's payloads from their byte layouts: vertex and normal
// records, shade tables and default lighting, star point tables, dot tables, object dot
// tables and a synthetic sine table. Values are given as numbers; the builders only lay
// them out (little-endian), so tests can build malformed payloads as easily as good ones.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace orv_test::render {

using Bytes = std::vector<std::uint8_t>;

// One 6-byte vertex record: kind, an unread byte, P, Q, R (coordinates or vertex bytes;
// negative values are stored as signed bytes), an unread byte.
struct VertexRecord {
    int kind = 0, p = 0, q = 0, r = 0;
};
Bytes vertex_records(std::initializer_list<VertexRecord> records);
Bytes vertex_records(std::span<const VertexRecord> records);

// One 6-byte normal record: anchor vertex, an unread byte, x, y, z (signed), an unread byte.
struct NormalRecord {
    int anchor = 0, x = 0, y = 0, z = 0;
};
Bytes normal_records(std::initializer_list<NormalRecord> records);
Bytes normal_records(std::span<const NormalRecord> records);

// A shade table of 24 bytes: eight (red, green, blue) colours, colour i being
// (i, i + 1, i + 2) & 15.
Bytes shade_table_bytes();
Bytes default_lighting_bytes(std::int32_t x, std::int32_t y, std::int32_t z, const Bytes& shades);

// Little-endian 32-bit words (the star point tables are 56 of them).
Bytes words_le(const std::vector<std::uint32_t>& words);

// The dot size tables: nine core then nine halo bytes.
Bytes dot_table_bytes(const std::array<std::uint8_t, 9>& core, const std::array<std::uint8_t, 9>& halo);

// The object dot tables: 21 sprite records of a halo and a core row list (9 signed bytes
// each), 33 size-map bytes, and model_records 8-byte model records (filled with their index).
struct SpriteRows {
    std::array<std::int8_t, 9> halo{};
    std::array<std::int8_t, 9> core{};
};
Bytes object_dot_bytes(const std::array<SpriteRows, 21>& sprites, const std::array<std::int8_t, 33>& size_map,
                       std::size_t model_records);
// A valid set: every row list (1, 0, ..., -1), every size-map entry -1.
Bytes object_dot_bytes_valid(std::size_t model_records);

// The texture descriptor table: 148 records of 30 bytes, record 0 empty, record r with
// texture word r and the one colour (1, 2, 3).
Bytes descriptor_table_bytes();
// Rewrites record r: its texture word and its colours (red, green, blue each).
void set_descriptor(Bytes& table, std::size_t record, std::uint32_t word,
                    const std::vector<std::array<std::uint8_t, 3>>& colours);
// A little-endian 32-bit word written at a byte offset.
void put32_at(Bytes& bytes, std::size_t at, std::uint32_t value);

// The raw segment bytes of a polygon command, segment by segment in the byte layout the
// decoder reads (a word whose high byte selects the kind, then 0, 2 or 4 extra bytes).
class SegmentBytes {
public:
    SegmentBytes& curve(int start, int end, int c1, int c2) { return add(0, 2, {c1, start, end, c2}); }
    SegmentBytes& edge(int from, int to) { return add(from, 4, {to, 0}); }
    SegmentBytes& line_to(int v) { return add(v, 6, {}); }
    SegmentBytes& curve_to(int end, int c1, int c2) { return add(c1, 8, {end, c2}); }
    SegmentBytes& close() { return add(0, 10, {}); }
    SegmentBytes& circle(int centre, int normal, int radius) { return add(centre, 12, {normal, radius}); }
    SegmentBytes& end() { return add(0, 0, {}); }
    const Bytes& bytes() const { return out_; }

private:
    SegmentBytes& add(int lo, int hi, std::initializer_list<int> extra);
    Bytes out_;
};

// A quarter sine wave of 16,384 1.31 entries (entry k = sin(k * pi / 32768) * 2^31, and
// 0x7FFFFFFF at the top), as 65,536 little-endian bytes.
Bytes sine_table_bytes();

}  // namespace orv_test::render
