/*
 * Turns a compiled table of number rows into the image of 68-byte body records that hand-made
 * systems are copied from and that generated stations and starports start out as. The builder
 * walks the rows in ascending order and hands each filled one to a writer for bodies or for
 * starports, which converts degrees, Celsius and seeds into record form. The two writers share one
 * seed sequence, so the row order decides which row gets which seed. Names come last and only when
 * a name source is given. A separate lookup tells whether a layout can be used as it stands or the
 * default layout must take its place.
 */
#include "orv_core/world/sysgen_handcoded.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/body_record.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/sysgen_tables.hpp"

#include <algorithm>
#include <string_view>

namespace orv_core::sysgen {

namespace {

// Besides noting where a row comes from, the mark steers the code: only G rows with a zero seed
// column draw from the seed sequence. With this table those are rows 0, 5, 143 and 145, in that
// order.
constexpr auto G = RowSource::given;
// D rows are ends of layouts here, so the builder leaves their records zero; they matter to
// known_layout, which stops its walk at them.
constexpr auto D = RowSource::derived;
// S rows are written like G rows, but a zero seed column stays zero and draws nothing. Marking one
// G would shift the seeds of the later rows that draw.
constexpr auto S = RowSource::stand_in;
// U rows have all columns zero, which would read as a body at offset 0. Each loop over the table
// must therefore test this mark before it looks at a column.
constexpr auto U = RowSource::unknown;

// The compiled table, row r describing image record r. Columns by kind:
//   kind 0 (star, planet, moon, orbital station): kind, offset, name offset, mass count,
//     seed, aux word, longitude (tenths of a degree), parent, orbit radius, phase
//     (degrees), temperature (Celsius), spin exponent, a value in degrees not read, body
//     type, model;
//   kind 1 (surface starport): kind, offset, seed, latitude and longitude (hundredths of a
//     degree), parent, model, name offset, seven zeros not read;
//   kind 2 (end of a layout): kind, offset, thirteen zeros.
// Only seven rows are known from the DOS game. The other kind-2 rows follow from the
// layout boundaries. The station and starport records that generated systems copy (rows
// 2, 12, 16 and 17) are stand-ins: a station or a starport whose fields are those of the
// known rows 145 and 5, so that every field the copies keep is a plausible one. The 123
// unknown rows write nothing.
constexpr HandmadeRow kRows[kHandmadeRows] = {
    {G, {0, 0, 6333, 200000000, 0, 0, 0, 0, 0, 0, 5800, 2, 0, 22, 141}},                        //   0: the primary star of layout 0
    {U, {}},                                                                                    //   1
    {S, {0, 136, 7686, 0, 0, 0, 2500, 2, 628, 120, 15, 11, 0, 33, 73}},                         //   2: stations of kinds 0 and 3: row 145's columns
    {U, {}},                                                                                    //   3
    {G, {0, 272, 6360, 598, 305400508, 17, 0, 1, 4458427, 90, 22, 1, 23, 10, 129}},             //   4
    {G, {1, 340, 0, -13168, 2868, 5, 84, 6366, 0, 0, 0, 0, 0, 0, 0}},                           //   5
    {U, {}},                                                                                    //   6
    {U, {}},                                                                                    //   7
    {U, {}},                                                                                    //   8
    {U, {}},                                                                                    //   9
    {U, {}},                                                                                    //  10
    {U, {}},                                                                                    //  11
    {S, {0, 816, 7686, 0, 0, 0, 2500, 2, 628, 120, 15, 11, 0, 33, 73}},                         //  12: stations of kinds 2 and 4: row 145's columns
    {U, {}},                                                                                    //  13
    {U, {}},                                                                                    //  14
    {U, {}},                                                                                    //  15
    {S, {1, 1088, 0, -13168, 2868, 5, 84, 6366, 0, 0, 0, 0, 0, 0, 0}},                          //  16: every generated starport: row 5's columns
    {S, {0, 1156, 7686, 0, 0, 0, 2500, 2, 628, 120, 15, 11, 0, 33, 73}},                        //  17: stations of kind 1: row 145's columns
    {U, {}},                                                                                    //  18
    {U, {}},                                                                                    //  19
    {U, {}},                                                                                    //  20
    {U, {}},                                                                                    //  21
    {U, {}},                                                                                    //  22
    {U, {}},                                                                                    //  23
    {U, {}},                                                                                    //  24
    {U, {}},                                                                                    //  25
    {U, {}},                                                                                    //  26
    {U, {}},                                                                                    //  27
    {U, {}},                                                                                    //  28
    {U, {}},                                                                                    //  29
    {U, {}},                                                                                    //  30
    {U, {}},                                                                                    //  31
    {U, {}},                                                                                    //  32
    {U, {}},                                                                                    //  33
    {U, {}},                                                                                    //  34
    {U, {}},                                                                                    //  35
    {U, {}},                                                                                    //  36
    {U, {}},                                                                                    //  37
    {U, {}},                                                                                    //  38
    {U, {}},                                                                                    //  39
    {U, {}},                                                                                    //  40
    {U, {}},                                                                                    //  41
    {U, {}},                                                                                    //  42
    {U, {}},                                                                                    //  43
    {U, {}},                                                                                    //  44
    {U, {}},                                                                                    //  45
    {U, {}},                                                                                    //  46
    {U, {}},                                                                                    //  47
    {U, {}},                                                                                    //  48
    {U, {}},                                                                                    //  49
    {U, {}},                                                                                    //  50
    {U, {}},                                                                                    //  51
    {U, {}},                                                                                    //  52
    {D, {2, 3604, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      //  53: end of a layout
    {D, {2, 3672, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      //  54: end of a layout
    {D, {2, 3740, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      //  55: end of a layout
    {U, {}},                                                                                    //  56
    {U, {}},                                                                                    //  57
    {U, {}},                                                                                    //  58
    {U, {}},                                                                                    //  59
    {U, {}},                                                                                    //  60
    {U, {}},                                                                                    //  61
    {U, {}},                                                                                    //  62
    {U, {}},                                                                                    //  63
    {U, {}},                                                                                    //  64
    {U, {}},                                                                                    //  65
    {U, {}},                                                                                    //  66
    {D, {2, 4556, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      //  67: end of a layout
    {U, {}},                                                                                    //  68
    {U, {}},                                                                                    //  69
    {U, {}},                                                                                    //  70
    {U, {}},                                                                                    //  71
    {U, {}},                                                                                    //  72
    {U, {}},                                                                                    //  73
    {D, {2, 5032, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      //  74: end of a layout
    {U, {}},                                                                                    //  75
    {U, {}},                                                                                    //  76
    {U, {}},                                                                                    //  77
    {U, {}},                                                                                    //  78
    {U, {}},                                                                                    //  79
    {U, {}},                                                                                    //  80
    {U, {}},                                                                                    //  81
    {U, {}},                                                                                    //  82
    {U, {}},                                                                                    //  83
    {U, {}},                                                                                    //  84
    {U, {}},                                                                                    //  85
    {D, {2, 5848, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      //  86: end of a layout
    {U, {}},                                                                                    //  87
    {U, {}},                                                                                    //  88
    {U, {}},                                                                                    //  89
    {U, {}},                                                                                    //  90
    {U, {}},                                                                                    //  91
    {U, {}},                                                                                    //  92
    {U, {}},                                                                                    //  93
    {U, {}},                                                                                    //  94
    {U, {}},                                                                                    //  95
    {U, {}},                                                                                    //  96
    {D, {2, 6596, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      //  97: end of a layout
    {U, {}},                                                                                    //  98
    {U, {}},                                                                                    //  99
    {U, {}},                                                                                    // 100
    {U, {}},                                                                                    // 101
    {U, {}},                                                                                    // 102
    {U, {}},                                                                                    // 103
    {U, {}},                                                                                    // 104
    {U, {}},                                                                                    // 105
    {U, {}},                                                                                    // 106
    {U, {}},                                                                                    // 107
    {U, {}},                                                                                    // 108
    {U, {}},                                                                                    // 109
    {U, {}},                                                                                    // 110
    {U, {}},                                                                                    // 111
    {U, {}},                                                                                    // 112
    {U, {}},                                                                                    // 113
    {U, {}},                                                                                    // 114
    {U, {}},                                                                                    // 115
    {U, {}},                                                                                    // 116
    {U, {}},                                                                                    // 117
    {D, {2, 8024, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      // 118: end of a layout
    {U, {}},                                                                                    // 119
    {U, {}},                                                                                    // 120
    {U, {}},                                                                                    // 121
    {U, {}},                                                                                    // 122
    {U, {}},                                                                                    // 123
    {U, {}},                                                                                    // 124
    {U, {}},                                                                                    // 125
    {D, {2, 8568, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      // 126: end of a layout
    {U, {}},                                                                                    // 127
    {U, {}},                                                                                    // 128
    {U, {}},                                                                                    // 129
    {D, {2, 8840, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      // 130: end of a layout
    {U, {}},                                                                                    // 131
    {U, {}},                                                                                    // 132
    {U, {}},                                                                                    // 133
    {D, {2, 9112, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      // 134: end of a layout
    {U, {}},                                                                                    // 135
    {U, {}},                                                                                    // 136
    {U, {}},                                                                                    // 137
    {D, {2, 9384, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      // 138: end of a layout
    {U, {}},                                                                                    // 139
    {U, {}},                                                                                    // 140
    {U, {}},                                                                                    // 141
    {D, {2, 9656, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      // 142: end of a layout
    {G, {0, 9724, 7668, 200000000, 0, 0, 0, 0, 0, 0, 5000, 0, 0, 22, 141}},                     // 143: default layout: star
    {G, {0, 9792, 7677, 598, 19666997, 38, 0, 1, 2258427, 0, 29, 1, 30, 10, 126}},              // 144: default layout: planet
    {G, {0, 9860, 7686, 0, 0, 0, 2500, 2, 628, 120, 15, 11, 0, 33, 73}},                        // 145: default layout: station
    {G, {2, 9928, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                      // 146: default layout: end
};

// Checks at compile time that the offset column agrees with the row's position, since the builder
// places records by row number and does not read that column. Row 5 must say 5 x 68 = 340. A row
// inserted or removed in the middle of the table thus stops the build instead of shifting the
// records that stations and starports copy.
constexpr bool rows_fit_the_image() {
    for (std::size_t r = 0; r < kHandmadeRows; ++r) {
        // An unmarked row would fail the next test, as its offset column is 0.
        if (kRows[r].source == U) continue;
        if (kRows[r].columns[1] != static_cast<std::int32_t>(body_record::kSize * r)) return false;
        // The kind must be 0, 1 or 2, because the builder treats whatever is neither 0 nor 1 as
        // the end of a layout and would drop the row silently.
        if (kRows[r].columns[0] < 0 || kRows[r].columns[0] > 2) return false;
    }
    return true;
}
static_assert(rows_fit_the_image(), "every known row places record r at 68 r");

// Column numbers for kind 0, counting up from 2 because columns 0 and 1 hold the kind and offset
// in each kind of row. The values follow from the order alone and run to 14 for the model, so a
// name moved or left out shifts those after it. k0Unread keeps the place of a column that the
// writer skips.
enum Kind0 : std::size_t {
    k0NameOffset = 2, k0MassCount, k0Seed, k0Aux, k0Longitude, k0Parent, k0Radius, k0Phase, k0Celsius,
    k0Spin, k0Unread, k0BodyType, k0Model,
};
// The same for kind 1, where the seed sits at column 2 and the name offset at 7. The two kinds
// share no layout past the offset, so a row must be read with the names of its own kind.
enum Kind1 : std::size_t { k1Seed = 2, k1Latitude, k1Longitude, k1Parent, k1Model, k1NameOffset };

// Degrees to a 16-bit angle: the high 64 bits of (value << 16) x 0xB60B60B6800000.
std::uint16_t angle_from_degrees(std::int32_t value) {
    // The product needs 128 bits: even 90 degrees comes to about 3 x 10^23, far past 64 bits. The
    // factor amounts to 65536 / 360 after the shift, rounded slightly up, so 90 gives exactly
    // 0x4000 rather than one less.
    const fixed::i128 product = fixed::i128{value} * 65536 * 0xB60B60B6800000LL;
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(product >> 64));
}
// Tenths of a degree to a 16-bit angle: ((value << 16) x 0x91A2B3C5) >> 43.
std::uint16_t angle_from_tenths(std::int32_t value) {
    // The whole expression scales by 65536 / 3600 and drops the fraction: 2500, which is 250
    // degrees, gives 45511.
    return static_cast<std::uint16_t>((fixed::i128{value} * 65536 * 0x91A2B3C5LL) >> 43);
}
// Hundredths of a degree to a 16-bit angle: ((value << 16) x 0xE90452D5) >> 47.
std::int64_t angle_from_hundredths(std::int32_t value) {
    // Scales by 65536 / 36000. The shift rounds towards minus infinity, so -13168 gives -23972 and
    // not -23971. The result stays signed and wide so that the caller can negate it and take off a
    // quarter turn before cutting it to 16 bits.
    return static_cast<std::int64_t>((fixed::i128{value} * 65536 * 0xE90452D5LL) >> 47);
}

// The hand-made seeds handed to rows without a seed of their own.
struct SeedSource {
    // Both words may start with all 32 bits in use, but a seed takes just their low halves, and
    // after the first step they stay below 65536.
    std::uint32_t s1 = 0;
    std::uint32_t s2 = 0;

    // Returns the seed built from the current words and then advances them, so the first caller
    // gets the starting values themselves. From 39 and 78 the first seed is 0x0027004E; the words
    // become 3179 and 6274, and the second seed is 0x0C6B1882. Two words of 0 stay 0 and give
    // seeds of 0.
    std::uint32_t next() {
        const std::uint32_t seed = (s1 << 16) | (s2 & 0xFFFF);
        // The product wraps at 32 bits before the division, and the division drops its remainder.
        // Multiplying in a wider type would change the result when the starting word is large.
        s1 = (fixed::wrapping_mul(s1, 3179u) / 39) & 0xFFFF;
        s2 = (fixed::wrapping_mul(s2, 3137u) / 39) & 0xFFFF;
        return seed;
    }
};

// The NUL-terminated text at `offset` in the hand-made names; empty past their end.
std::string_view handmade_name(const names::Names& names, std::int32_t offset) {
    // The returned view points into the bytes of the name source and owns nothing, so it has to be
    // used while that source lives. The offset counts from the start of rest(), and a text without
    // a closing NUL runs to the end of the bytes.
    const auto rest = names.rest();
    if (offset < 0 || static_cast<std::size_t>(offset) >= rest.size()) return {};
    const auto from = rest.subspan(static_cast<std::size_t>(offset));
    const auto end = std::find(from.begin(), from.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(from.data()), static_cast<std::size_t>(end - from.begin())};
}

// Writes a star, planet, moon or orbital station from a kind 0 row. The name is left to the
// caller, and fields without a setter call here keep the zeros of the fresh image.
void write_body(const HandmadeRow& row, body_record::MutableView rec, SeedSource& seeds) {
    const auto& c = row.columns;
    std::uint32_t seed = static_cast<std::uint32_t>(c[k0Seed]);
    // A seed in the table is stored with its 16-bit halves swapped: 305400508 is 0x12340ABC and
    // goes in as 0x0ABC1234. A drawn seed goes in as it comes, without the swap.
    if (seed != 0) seed = fixed::rotl32(seed, 16);
    else if (row.source == G) seed = seeds.next();
    // The record holds one more than the column, so 598 becomes 599 and a station's 0 becomes 1.
    rec.set_mass(static_cast<std::uint32_t>(c[k0MassCount]) + 1);
    rec.set_seed(seed);
    rec.set_parent(static_cast<std::uint16_t>(c[k0Parent]));
    rec.set_body_type(static_cast<std::uint16_t>(c[k0BodyType]));
    rec.set_model(static_cast<std::uint16_t>(c[k0Model]));
    rec.set_orbit_radius(static_cast<std::uint32_t>(c[k0Radius]));
    rec.set_orbit_phase(angle_from_degrees(c[k0Phase]));
    rec.set_aux_word(static_cast<std::uint16_t>(c[k0Aux]));
    rec.set_orbit_longitude(angle_from_tenths(c[k0Longitude]));
    // Records hold kelvin: 22 in the table becomes 295, and the 5800 of row 0 becomes 6073.
    rec.set_temperature(static_cast<std::uint16_t>(c[k0Celsius] + 273));
    rec.set_spin_exponent(static_cast<std::uint8_t>(c[k0Spin]));
    // The parent number, held to 2 at most, serves as the style: a body without a parent gets 0,
    // one around the first record gets 1, and one around a later record gets 2. Bit 0x80, the mark
    // of a generated name, stays clear.
    rec.set_name_style(static_cast<std::uint8_t>(std::min(c[k0Parent], 2)));
}

// Writes a surface starport from a kind 1 row. Unlike write_body it stores a seed from the table
// without swapping its halves. Mass, radius, temperature, spin and style are the same for each
// starport, and the body type, radius, temperature and spin pass unchanged into the starports that
// Generator::starports copies from row 16.
void write_starport(const HandmadeRow& row, body_record::MutableView rec, SeedSource& seeds) {
    const auto& c = row.columns;
    std::uint32_t seed = static_cast<std::uint32_t>(c[k1Seed]);
    if (seed == 0 && row.source == G) seed = seeds.next();
    rec.set_mass(0xFFF60000u);
    rec.set_seed(seed);
    rec.set_parent(static_cast<std::uint16_t>(c[k1Parent]));
    rec.set_body_type(body_record::kStarport);
    rec.set_model(static_cast<std::uint16_t>(c[k1Model]));
    rec.set_orbit_radius(0);
    // The latitude column counts from a quarter turn away and with its sign reversed. In row 5,
    // -13168 converts to -23972; negated and less 0x4000 this is 7588, about 41.68 degrees. The
    // cast wraps a negative result into the 16-bit circle.
    rec.set_orbit_phase(static_cast<std::uint16_t>(-angle_from_hundredths(c[k1Latitude]) - 0x4000));
    rec.set_orbit_longitude(static_cast<std::uint16_t>(angle_from_hundredths(c[k1Longitude])));
    rec.set_temperature(293);
    rec.set_spin_exponent(0);
    rec.set_name_style(3);
}

}  // namespace

std::span<const HandmadeRow, kHandmadeRows> handmade_rows() { return kRows; }

// Builds a fresh image on each call, with its own seed sequence started from two words of the
// system tables, or from 0 where a word cannot be read. Calling it again with names therefore
// gives the same seeds as a call without them. With a null name source the name bytes stay zero.
HandmadeImage handcoded(const galaxy::Tables& systems, const names::Names* names) {
    HandmadeImage image{};
    SeedSource seeds{systems.dword(dos::kHandmadeSeed1).value_or(0), systems.dword(dos::kHandmadeSeed2).value_or(0)};
    // Ascending order is part of the result, because the rows that draw a seed take the next one
    // in turn.
    for (std::size_t r = 0; r < kHandmadeRows; ++r) {
        const HandmadeRow& row = kRows[r];
        if (row.source == U) continue;
        const auto rec = body_record::at(std::span<std::uint8_t>(image), r);
        std::int32_t name_offset = 0;
        switch (row.columns[0]) {
        case 0:
            write_body(row, rec, seeds);
            name_offset = row.columns[k0NameOffset];
            break;
        case 1:
            write_starport(row, rec, seeds);
            name_offset = row.columns[k1NameOffset];
            break;
        default:
            continue;  // the end of a layout: the record stays zero
        }
        // Written last, so a long name runs over the fields from byte 58 on.
        if (names != nullptr) rec.set_name(handmade_name(*names, name_offset));
    }
    return image;
}

// Walks from first_row to the end mark of its layout and falls back to the default layout, with
// the flag set, as soon as it meets a U row. From row 0 it stops at row 1 and falls back; from 143
// it passes three filled rows, reaches the end at 146 and returns 143 with the flag clear.
LayoutChoice known_layout(std::uint32_t first_row) {
    for (std::uint32_t r = first_row; r < kHandmadeRows; ++r) {
        if (kRows[r].source == U) return {kDefaultLayout, true};
        // The end mark is tested after the source, since a U row has kind 0 and would look like a
        // body. A layout that starts on its end mark counts as known and is empty.
        if (kRows[r].columns[0] == 2) break;
    }
    // A first_row past the table skips the loop and comes back unchanged with the flag clear, so
    // this result does not show that the row lies inside the image.
    return {first_row, false};
}

}  // namespace orv_core::sysgen
