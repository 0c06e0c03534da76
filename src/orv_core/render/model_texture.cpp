/*
 * Checks the raw descriptor table once, then works out per face which colours it gets, whether it
 * is drawn textured and which texture corner falls on which quad corner. The 16-bit colour word
 * steers all of this: its value picks plain nibbles or a descriptor, and its high bits select tint
 * and base. The flat and the textured colour rules share the same offset but treat overflow
 * differently: flat sums wrap, textured ones end capped.
 */
#include "orv_core/render/model_texture.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"

#include <algorithm>
#include <cstdlib>

namespace orv_core::model_texture {

namespace {

// Limits the low 12 bits of a record's own word; a face's colour word indexes the descriptor table
// instead, so it stops at 147.
constexpr std::uint32_t kLastTextureIndex = 346;
constexpr std::uint32_t kMaxTextureWord = 0x7FFF;
constexpr std::uint32_t kMaxColours = 7;

}  // namespace

Result<Descriptors> Descriptors::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kBytes) return Error{"Texture descriptor table must hold 148 records of 30 bytes."};
    auto zero = [](const std::uint8_t* from, const std::uint8_t* to) {
        return std::all_of(from, to, [](std::uint8_t b) { return b == 0; });
    };
    Descriptors out;
    out.records.resize(kRecords);
    if (!zero(bytes.data(), bytes.data() + kRecordBytes)) return Error{"Texture descriptor 0 must be empty."};
    for (std::size_t r = 1; r < kRecords; ++r) {
        const std::uint8_t* rec = bytes.data() + r * kRecordBytes;
        const std::uint32_t word = le::u32(bytes, r * kRecordBytes);
        const std::uint32_t n = le::u32(bytes, r * kRecordBytes + 4);
        // The count is bounded before it is used: the largest, 7, ends the colours at byte 29 of
        // 30, so neither the loop nor the padding check leaves the record.
        bool ok = (word & 0xFFF) <= kLastTextureIndex && word <= kMaxTextureWord && n >= 1 && n <= kMaxColours;
        Descriptor d{{}, word};
        for (std::uint32_t i = 0; ok && i < n; ++i) {
            const std::uint8_t* c = rec + 8 + 3 * i;
            ok = c[0] <= 15 && c[1] <= 15 && c[2] <= 15;
            d.colours.push_back({c[0], c[1], c[2]});
        }
        // Testing `ok` first keeps an unchecked count out of the pointer sum. With n = 2, bytes 14
        // to 29 must be zero.
        if (!ok || !zero(rec + 8 + 3 * n, rec + kRecordBytes))
            return Error{format("Invalid texture descriptor {}.", r)};
        out.records[r] = std::move(d);
    }
    return out;
}

Result<void> validate_colour_map(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kColourMapBytes ||
        std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b > 128; }))
        return Error{"Invalid 12-bit colour to low-palette map."};
    return {};
}

// Index 0 succeeds and gives the empty record. The pointer refers into `descriptors`, so it holds
// only while that table lives unchanged.
Result<const Descriptor*> lookup(std::uint16_t word, const Descriptors& descriptors) {
    const std::uint32_t index = word & 0xFFF;
    if (index >= descriptors.records.size()) return Error{format("Texture {} is beyond the descriptor table.", index)};
    return &descriptors.records[index];
}

namespace {

using model_lighting::Rgb;

std::uint8_t add8(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a + b); }

// The tint (bit 12) and the base (unless bit 13) that a colour word adds.
Rgb offset(std::uint16_t word, Rgb tint, Rgb base) {
    Rgb o{};
    if (word & 0x1000) o = model_lighting::wrapping_add(o, tint);
    if (!(word & 0x2000)) o = model_lighting::wrapping_add(o, base);
    return o;
}

}  // namespace

Result<Rgb> flat_colour(std::uint16_t word, Rgb tint, Rgb base, const Descriptors& descriptors) {
    const bool textured = word >= 0x4000;
    Rgb c{};
    if (!textured) c = {static_cast<std::uint8_t>((word >> 8) & 15), static_cast<std::uint8_t>((word >> 4) & 15),
                        static_cast<std::uint8_t>(word & 15)};
    c = model_lighting::wrapping_add(c, offset(word, tint, base));
    // A word such as 0x4000 has no index, so it skips the lookup and keeps only the offset.
    if (textured && (word & 0xFFF) != 0) {
        ORV_TRY(const Descriptor* d, lookup(word, descriptors));
        if (!d->colours.empty()) c = model_lighting::wrapping_add(c, d->colours.front());
    }
    return c;
}

Result<TexturedColours> textured_colours(std::uint16_t word, Rgb tint, Rgb base, const Descriptors& descriptors) {
    if (!is_texture(word)) return Error{"Material is not textured."};
    ORV_TRY(const Descriptor* d, lookup(word, descriptors));
    const Rgb o = offset(word, tint, base);
    // The sum wraps at 8 bits before the cap: 10 + 9 gives 15, while 12 + 250 wraps to 6 and stays
    // 6.
    auto cap = [](std::uint8_t a, std::uint8_t b) { return std::min<std::uint32_t>(add8(a, b), 15); };
    TexturedColours out{{}, d->word};
    for (const Rgb& c : d->colours) {
        out.colours.push_back(static_cast<std::uint16_t>(cap(c.red, o.red) << 8 | cap(c.green, o.green) << 4 |
                                                         cap(c.blue, o.blue)));
    }
    return out;
}

bool textured_path(bool enabled, std::uint16_t word, std::span<const Corner> corners) {
    if (!enabled || !is_texture(word) || corners.empty()) return false;
    std::int64_t perimeter = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Corner& c = corners[i];
        if (c.column < -2000 || c.column > 2320 || c.row < -2000 || c.row > 2158) return false;
        const Corner& n = corners[(i + 1) % corners.size()];
        // The modulo closes the outline. The next corner may not be range-checked yet, hence the
        // 64-bit differences. Corners (0,0), (2,0), (0,1) give 2 + 3 + 1 = 6, just enough.
        perimeter += std::abs(std::int64_t{n.column} - c.column) + std::abs(std::int64_t{n.row} - c.row);
    }
    return perimeter > 5;
}

std::array<std::uint32_t, 4> quad_uv(std::int32_t size, std::uint32_t orientation) {
    // Corner c0..c3 of the texture square, by orientation: 0 to 3 turn the image a
    // quarter turn at a time, 4 to 7 are their mirror images.
    static constexpr std::uint8_t kOrders[8][4] = {
        {0, 1, 3, 2}, {1, 3, 2, 0}, {3, 2, 0, 1}, {2, 0, 1, 3},
        {0, 2, 3, 1}, {2, 3, 1, 0}, {3, 1, 0, 2}, {1, 0, 2, 3},
    };
    const std::int32_t m = size == 64 ? 63 : 127;
    // Bit 0 of the position selects the far column, bit 1 the far row. Size 64 with orientation 1
    // yields (63,0), (63,63), (0,63), (0,0).
    const std::uint32_t square[4] = {pack_uv(0, 0), pack_uv(m, 0), pack_uv(0, m), pack_uv(m, m)};
    std::array<std::uint32_t, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) out[i] = square[kOrders[orientation & 7][i]];
    return out;
}

}  // namespace orv_core::model_texture
