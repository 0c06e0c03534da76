/*
 * Answers questions about stars by reading fixed offsets of one borrowed byte blob; a sector's
 * stars are not stored but rebuilt at each call. A system id packs the sector and a star index,
 * and the lookups unpack it and try special_index() before the generator, because listed sectors
 * bypass it. star_count() decides how many stars stars() generates, and search_generated() scales
 * its pick by the same count. Tables::from_bytes() has to accept the blob first, since later reads
 * do not check the index and keys again.
 */
#include "orv_core/world/sector.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/random_state.hpp"
#include "orv_core/world/sector_distance.hpp"

#include <algorithm>
#include <cmath>

namespace orv_core::sector {

using fixed::i32;
using fixed::u32;

namespace {

// Offsets within the galaxy tables.
constexpr std::size_t kSpecialRecords = 0;     // 117 records of 6 bytes
constexpr std::size_t kSpecialTypes = 702;     // 117 type words
constexpr std::size_t kSpecialKeys = 936;      // 49 keys: x | y << 16
constexpr std::size_t kSpecialIndex = 1132;    // 50 first-star numbers
constexpr std::size_t kSyllables = 1340;       // 32 syllables of 4 bytes
constexpr std::size_t kStartMass = 1468;
constexpr std::size_t kModulation = 1524;      // 128 signed words
constexpr std::size_t kDensity = 2100;         // 128 x 128 bytes
constexpr std::size_t kHighBytes = 18612;      // byte 7 of a generated star
constexpr std::size_t kLowBytes = 18644;       // byte 6 of a generated star
constexpr std::size_t kDrives = 18676;         // 15 records of 16 bytes

constexpr u32 kSectorLimit = 8191;
constexpr std::size_t kMaxGeneratedStars = 62;

using Offset = SearchOffset;
constexpr Offset kNearOffsets[12] = {
    {0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1},
};
constexpr Offset kFarOffsets[12] = {
    {0, 2}, {2, 0}, {0, -2}, {-2, 0}, {1, 2}, {2, 1}, {1, -2}, {-2, 1}, {-1, 2}, {2, -1}, {-1, -2}, {-2, -1},
};

// A system id holds sector x in bits 0-12, sector y in bits 13-25 and the star index in bits
// 26-31, so each sector coordinate runs 0..8191 and the index 0..63.
constexpr u32 sector_x(u32 id) { return id & 0x1FFF; }
constexpr u32 sector_y(u32 id) { return (id >> 13) & 0x1FFF; }
constexpr u32 star_index(u32 id) { return id >> 26; }

// One galactic coordinate from a sector number and a star's offset byte: offsets
// -64..63 land at 0x0000..0xFE00 within the sector, offset 0 at 0x8000.
constexpr i32 axis_position(u32 sector, std::int8_t offset) {
    // Masking to seven bits and shifting by 9 puts the offset's sign at bit 15, and the
    // exclusive-or flips it so that negative offsets sort below positive ones: -1 becomes 0xFE00,
    // then 0x7E00, just under offset 0 at 0x8000.
    const u32 within = ((static_cast<u32>(static_cast<std::uint8_t>(offset)) & 0x7F) << 9) & 0xFFFF;
    return static_cast<i32>((sector << 16) | (within ^ 0x8000));
}

}  // namespace

std::span<const SearchOffset> search_offsets(std::uint32_t mode) {
    if (mode == 1) return kNearOffsets;
    if (mode == 2) return kFarOffsets;
    return {};
}

std::array<std::uint8_t, 8> Star::bytes() const {
    return {static_cast<std::uint8_t>(attribute), static_cast<std::uint8_t>(attribute >> 8),
            static_cast<std::uint8_t>(height),    static_cast<std::uint8_t>(y_offset),
            static_cast<std::uint8_t>(x_offset),  extra,
            static_cast<std::uint8_t>(type),      static_cast<std::uint8_t>(type >> 8)};
}

Star Star::from_bytes(std::span<const std::uint8_t, 8> b) {
    Star s;
    s.attribute = le::u16(b, 0);
    s.height = static_cast<std::int8_t>(b[2]);
    s.y_offset = static_cast<std::int8_t>(b[3]);
    s.x_offset = static_cast<std::int8_t>(b[4]);
    s.extra = b[5];
    s.type = le::u16(b, 6);
    return s;
}

// --- system strings --------------------------------------------------------------------

Result<Strings> Strings::from_bytes(std::span<const std::uint8_t> text) {
    // With exactly 267 NULs and one of them at the very end, the loop below yields exactly 267
    // strings and leaves no unterminated tail. Two NULs in a row are accepted and give an empty
    // string.
    const auto nuls = std::count(text.begin(), text.end(), std::uint8_t{0});
    if (nuls != static_cast<std::ptrdiff_t>(kCount) || text.empty() || text.back() != 0)
        return Error{"the system strings are not 267 terminated strings"};
    Strings s;
    s.strings_.reserve(kCount);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 0) continue;
        // The view points into the caller's text, so that memory has to outlive this object and
        // every view get() hands out.
        s.strings_.emplace_back(reinterpret_cast<const char*>(text.data()) + start, i - start);
        start = i + 1;
    }
    return s;
}

std::optional<std::string_view> Strings::get(std::size_t index) const {
    if (index >= strings_.size()) return std::nullopt;
    return strings_[index];
}

// --- galaxy tables ---------------------------------------------------------------------

Result<Tables> Tables::from_bytes(std::span<const std::uint8_t> blob) {
    if (blob.size() != kBlobSize) return Error{"galaxy tables have the wrong size"};

    u32 previous = 0;
    // The index has one entry more than there are sectors: sector k owns the stars from entry k up
    // to, not including, entry k + 1. Starting at 0, never falling and ending at 117 keeps each
    // such range inside the special star records.
    for (u32 k = 0; k <= kSpecialSectors; ++k) {
        const u32 first = le::u32(blob, kSpecialIndex + 4 * k);
        if ((k == 0 && first != 0) || first < previous)
            return Error{"galaxy tables: the special sector index is not consistent"};
        previous = first;
    }
    if (previous != kSpecialStars) return Error{"galaxy tables: the special sector index is not consistent"};

    std::vector<u32> keys;
    for (u32 k = 0; k < kSpecialSectors; ++k) keys.push_back(le::u32(blob, kSpecialKeys + 4 * k));
    // Sorting works on a copy, which brings equal keys together for adjacent_find. The blob's own
    // order has to stay, because a key's place there is its number in the first-star index.
    std::sort(keys.begin(), keys.end());
    const bool distinct = std::adjacent_find(keys.begin(), keys.end()) == keys.end();
    // The mask covers the top three bits of both halves, so a key passes only when x and y are
    // each at most 8191.
    const bool in_range = std::none_of(keys.begin(), keys.end(), [](u32 key) { return (key & 0xE000E000u) != 0; });
    if (!distinct || !in_range) return Error{"galaxy tables: the special sector keys are not valid"};

    if (kDrives + 16 * kDriveClasses > blob.size()) return Error{"galaxy tables: missing drive records"};
    return Tables(blob);
}

std::optional<std::uint32_t> Tables::special_index(std::uint32_t x, std::uint32_t y) const {
    if (x > kSectorLimit || y > kSectorLimit) return std::nullopt;
    const u32 key = (y << 16) | x;
    for (u32 k = 0; k < kSpecialSectors; ++k)
        if (le::u32(blob_, kSpecialKeys + 4 * k) == key) return k;
    return std::nullopt;
}

bool Tables::special_free(std::uint32_t x, std::uint32_t y) const { return !special_index(x, y).has_value(); }

std::uint32_t Tables::special_first(std::uint32_t key) const { return le::u32(blob_, kSpecialIndex + 4 * key); }

std::uint32_t Tables::star_count(std::uint32_t x, std::uint32_t y, std::uint32_t level) const {
    using fixed::wrapping_add;
    using fixed::wrapping_mul;
    using fixed::wrapping_sub;
    if (x > kSectorLimit || y > kSectorLimit) return 0;
    if (level == 0) {
        // Shifting by 10 puts a listed sector on the scale of the generated counts: 3 stars give
        // 3072, and 3072 >> 10 is 3 again. Other levels skip this and use the density map.
        if (auto k = special_index(x, y)) return (special_first(*k + 1) - special_first(*k)) << 10;
    }

    // Bilinear interpolation over the density map. For the last row of blocks the DOS
    // engine takes its lower neighbours from the bytes after the map (the unread stretch,
    // and for the very last block the first byte of the high-byte table). They lie
    // inside the tables, so the read is kept as it is.
    const std::size_t cell = kDensity + (y >> 6) * 128 + (x >> 6);
    // Each density byte covers a block of 64 x 64 sectors. These four are the block itself, its
    // right neighbour, the one below and the one diagonally below. In the last column the right
    // neighbour is the first byte of the following row.
    const i32 g = blob_[cell];
    const i32 m = blob_[cell + 1];
    const i32 o = blob_[cell + 128];
    const i32 p = blob_[cell + 129];
    // The position within the block becomes a fraction of 32,768: sector 32 of 64 gives 16,384,
    // one half. cross is the product of both fractions on that same scale.
    const u32 fx = (x & 63) << 9;
    const u32 fy = (y & 63) << 9;
    const u32 cross = (fx * fy) >> 15;
    i32 mixed = wrapping_mul(m - g, static_cast<i32>(fx));
    mixed = wrapping_add(mixed, wrapping_mul(o - g, static_cast<i32>(fy)));
    mixed = wrapping_add(mixed, wrapping_mul(g + p - o - m, static_cast<i32>(cross)));
    // Doubling brings the 15-bit fractions to the 16-bit scale of g << 16, and the shift leaves
    // density x 256. Four equal corners of 100 make mixed 0 and count 25,600.
    const i32 count = fixed::sar32(wrapping_add(g << 16, wrapping_mul(2, mixed)), 8);
    const u32 ucount = static_cast<u32>(count);
    if (level > 15) return ucount;

    // The mask leaves a multiple of 4 from 0 to 508, the byte offset of one of the 128 modulation
    // words.
    const u32 pick = (((wrapping_add(x << 9, ucount)) ^ cross) >> 3) & 0x1FC;
    const i32 v = le::i32(blob_, kModulation + pick);
    if (level == 0) return static_cast<u32>(wrapping_mul(v, count)) >> 16;
    // The modulation fades as the level rises: its weight is 15/32 at level 1 and 1/32 at level
    // 15, before the interpolated density stands alone from 16 on.
    const i32 w = fixed::sar32(wrapping_mul(v, static_cast<i32>(16 - level)), 5);
    return static_cast<u32>(wrapping_mul(count, wrapping_sub(0xFFFF, w))) >> 16;
}

std::vector<Star> Tables::stars(std::uint32_t x, std::uint32_t y) const {
    std::vector<Star> out;
    if (x > kSectorLimit || y > kSectorLimit) return out;
    if (auto k = special_index(x, y)) {
        for (u32 i = special_first(*k); i < special_first(*k + 1); ++i) {
            std::array<std::uint8_t, 8> b{};
            // A listed star is stored in two places, six bytes in its record and two in the type
            // table. They are joined here into the 8-byte layout that from_bytes() reads.
            std::copy_n(blob_.begin() + kSpecialRecords + 6 * i, 6, b.begin());
            b[6] = blob_[kSpecialTypes + 2 * i];
            b[7] = blob_[kSpecialTypes + 2 * i + 1];
            out.push_back(Star::from_bytes(b));
        }
        return out;
    }

    // The DOS engine clamps the count to 62 although a full density cell gives 63. Kept:
    // star indexes and so system ids depend on it.
    const i32 n = std::clamp<i32>(fixed::sar32(static_cast<i32>(star_count(x, y, 0)), 10), 0,
                                  static_cast<i32>(kMaxGeneratedStars));
    const u32 key = (y << 16) | x;
    // The state is seeded from the coordinates alone, so a sector gives the same list at every
    // call. The first word is the key with its halves swapped, the second the key itself.
    RandomState rng{fixed::rotl32(key, 16), key};
    for (int warm_up = 0; warm_up < 3; ++warm_up) rng.sector_step();
    out.reserve(static_cast<std::size_t>(n));
    for (i32 i = 0; i < n; ++i) {
        // One step supplies a whole star, so star i depends on all the steps before it and cannot
        // be made without them.
        rng.sector_step();
        const u32 f = rng.a;
        const u32 s = rng.b;
        Star star;
        star.attribute = 9;
        star.height = static_cast<std::int8_t>(f >> 16);
        // Both offsets are signed 7-bit fields of the first word, y from bits 9-15 and x from bits
        // 2-8. The narrowing casts put each field's top bit in the sign position, so the
        // arithmetic shifts give -64..63.
        star.y_offset = static_cast<std::int8_t>(static_cast<std::int16_t>(f) >> 9);
        star.x_offset = static_cast<std::int8_t>(static_cast<std::int8_t>(f >> 1) >> 1);
        star.extra = 0;
        // Bits 16-20 of the second word choose the low type byte and bits 0-4 the high one, each
        // from its own table of 32.
        star.type = static_cast<std::uint16_t>(blob_[kLowBytes + ((s >> 16) & 31)] | (blob_[kHighBytes + (s & 31)] << 8));
        out.push_back(star);
    }
    return out;
}

std::optional<Position> Tables::system_position(std::uint32_t id) const {
    const auto list = stars(sector_x(id), sector_y(id));
    const u32 index = star_index(id);
    if (index >= list.size()) return std::nullopt;
    return galactic_position(sector_x(id), sector_y(id), list[index]);
}

Position galactic_position(std::uint32_t x, std::uint32_t y, const Star& star) {
    // Height 0 gives z = 0, 1 gives 1, 2 gives 513 and -1 gives -512.
    const i32 h = star.height;
    return Position{axis_position(x & 0x1FFF, star.x_offset), axis_position(y & 0x1FFF, star.y_offset),
                    h <= 0 ? 512 * h : 512 * h - 511};
}

std::optional<std::string> Tables::system_name(std::uint32_t id, const Strings& strings) const {
    const u32 x = sector_x(id);
    const u32 y = sector_y(id);
    const u32 s = star_index(id);
    if (auto k = special_index(x, y)) {
        // The special stars' names come first in the string list, in record order, so the sector's
        // first star number plus the star index is also the string number.
        const u32 number = special_first(*k) + s;
        if (number > 266) return std::nullopt;
        auto text = strings.get(number);
        if (!text) return std::nullopt;
        return std::string(*text);
    }
    // This id unpacks to star 6 of sector (5911, 5416). The test stands after the special sector
    // lookup, so it applies only to a generated sector.
    if (id == 0x1AA51717u) return std::string("Gateway");

    using fixed::rotl16;
    using W = std::uint16_t;
    // The mixing is 16-bit arithmetic. The operands are promoted to int, so each sum is cast back
    // to drop its carry before the next rotation; a kept carry would change the names.
    const W p = static_cast<W>(x + s);
    const W q = static_cast<W>(y + p);
    const W h = static_cast<W>(rotl16(p, 3) + q);
    W l = static_cast<W>(rotl16(q, 5) + h);
    l = rotl16(l, 4);
    const W m = rotl16(h, s & 15);
    const W w = static_cast<W>(m + l);
    std::string name;
    // Each pick is a multiple of 4 from 0 to 124, the offset of one of 32 syllables. For w =
    // 0x1234 they are 52, 16 and 4, so syllables 13, 4 and 1 are joined. A syllable shorter than
    // four bytes ends at its NUL.
    for (const u32 pick : {u32{w} & 0x7C, (u32{w} >> 5) & 0x7C, u32{rotl16(w, 6)} & 0x7C}) {
        for (u32 i = 0; i < 4; ++i) {
            const std::uint8_t c = blob_[kSyllables + pick + i];
            if (c == 0) break;
            name.push_back(static_cast<char>(c));
        }
    }
    // Capitalises the first letter the way the DOS code does: 32 off its first byte.
    if (!name.empty()) name[0] = static_cast<char>(static_cast<std::uint8_t>(name[0]) - 32);
    return name;
}

std::uint32_t Tables::start_mass(std::uint32_t index, std::uint8_t byte) const {
    // The 64-bit offset cannot wrap for a large index. Five bytes have to remain because the
    // second word starts one byte after the first; otherwise the mass is 0.
    const std::uint64_t entry = kStartMass + 4ull * index;
    if (blob_.size() < entry + 5) return 0;
    const u32 lo = le::u32(blob_, static_cast<std::size_t>(entry));
    // The DOS engine reads the high word one byte into the entry, so its bytes straddle
    // entries k and k + 1. Kept: every star's mass, and so every system, depends on it.
    const u32 hi = le::u32(blob_, static_cast<std::size_t>(entry + 1));
    const i32 span = fixed::sar32(static_cast<i32>(hi - lo), 16);
    // The byte's top five bits are a fraction of 256 applied to the signed span, whose unit is
    // 65,536. A byte of 0x80 adds span x 32,768 to lo, half the way; 0 gives lo itself.
    const u32 step = static_cast<u32>(fixed::wrapping_mul(static_cast<i32>(byte & 0xF8), span));
    return fixed::wrapping_add(lo, fixed::wrapping_mul(step, 256u));
}

std::optional<Drive> Tables::drive(std::uint32_t drive_class) const {
    if (drive_class >= kDriveClasses) return std::nullopt;
    const std::size_t at = kDrives + 16 * drive_class;
    return Drive{le::i32(blob_, at), le::i32(blob_, at + 4), le::i32(blob_, at + 8), le::i32(blob_, at + 12)};
}

std::uint32_t Tables::search_generated(std::uint32_t origin, std::uint32_t mode, std::uint32_t seed) const {
    if (mode > 2) return origin;
    RandomState rng{seed, seed};
    for (int attempt = 0; attempt < 4; ++attempt) {
        u32 candidate = 0;
        if (mode == 0) {
            // The DOS engine searches sector (0, 0) after its first attempt. Kept.
            candidate = attempt == 0 ? origin & 0x3FFFFFF : 0;
        } else {
            const auto& table = mode == 1 ? kNearOffsets : kFarOffsets;
            // dx and dy come from two separate draws, so they can belong to different table rows:
            // a near search can get (0, 0), a far one (2, 2). The two statements fix the draw
            // order, dx first.
            const u32 dx = static_cast<u32>(table[rng.pick_below(12)].dx);
            const u32 dy = static_cast<u32>(table[rng.pick_below(12)].dy);
            // Only the first attempt adds the offsets to the origin; later attempts take
            // them as sector numbers on their own, as the DOS engine does. Kept.
            if (attempt == 0)
                candidate = ((origin + dx) & 0x1FFF) | ((origin + (dy << 13)) & 0x3FFE000);
            else
                candidate = (dx & 0x1FFF) | ((dy << 13) & 0x3FFE000);
        }
        const u32 count = star_count(sector_x(candidate), sector_y(candidate), 0);
        // A count below 1024 means no star, so the attempt ends without the star draw and the next
        // one continues from the state as it is.
        if (count < 1024) continue;
        const u32 r = rng.pick_step();
        // The masked count is the number of stars x 1024, so the product's top six bits are stars
        // x r / 65,536, already in the id's index field. With 10 stars and r = 0x8000 that is star
        // 5.
        const u32 found = (((count & 0xFFFFFC00u) * r) & 0xFC000000u) | (candidate & 0x3FFFFFF);
        // Star 0 of sector (0, 0) has id 0 and is refused on every attempt. The origin is refused
        // only on the first, so a later attempt can still return it.
        if (found == 0 || (attempt == 0 && found == origin)) continue;
        return found;
    }
    return origin;
}

std::int32_t distance(const Position& a, const Position& b) {
    // The arithmetic shift rounds down before the sign is dropped, so a difference of -1 counts as
    // 1 and +1 as 0. Swapping the two positions can therefore change the result slightly.
    auto axis = [](i32 from, i32 to) { return fixed::unsigned_abs(fixed::sar32(fixed::wrapping_sub(to, from), 8)); };
    u32 dx = axis(a.x, b.x);
    u32 dy = axis(a.y, b.y);
    u32 dz = axis(a.z, b.z);
    u32 shift = 14;
    // Halving all three axes until each is below 32,768 keeps the sum of squares within 32 bits.
    // Every halving takes one from the final shift, which doubles the result back. An axis is at
    // most 2^23, so nine halvings are enough and shift stays at 5 or more.
    while (dx >= 0x8000 || dy >= 0x8000 || dz >= 0x8000) {
        dx >>= 1;
        dy >>= 1;
        dz >>= 1;
        --shift;
    }
    // A sum of squares past 2^31 - 1 counts as 0, as in the DOS engine.
    const i32 sum = static_cast<i32>(dx * dx + dy * dy + dz * dz);
    const double root = sum < 0 ? 0.0 : std::sqrt(static_cast<double>(sum));
    // The product wraps: very distant pairs come out negative, as in the DOS engine.
    const i32 scaled = fixed::wrapping_mul(static_cast<i32>(root), kDistanceScale);
    // One sector along an axis gives a difference of 256 and a root of 256; 256 x 51,380 >> 14 is
    // 802.
    return fixed::sar32(scaled, shift);
}

}  // namespace orv_core::sector
