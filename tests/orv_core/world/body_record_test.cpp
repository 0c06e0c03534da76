/*
 * Checks the views that read and write one packed record inside a plain byte array, and the
 * helpers that treat a longer array as a list of such records. The setters write straight into the
 * bytes, so the tests look at the array itself and not only at the getters. The name runs to the
 * end of the record and shares its last bytes with several number fields, so setting a long name
 * overwrites them.
 */
#include "orv_core/world/body_record.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace orv_core::body_record {
namespace {

// The values are chosen so that a byte must equal its own offset: 0x03020100 stored low byte first
// gives 0, 1, 2, 3. A field that is moved, too narrow or in the wrong byte order then shows up at
// the exact index.
TEST(BodyRecord, FieldsAtTheirOffsets) {
    std::array<std::uint8_t, kSize> bytes{};
    const MutableView rec{std::span<std::uint8_t, kSize>(bytes)};
    rec.set_mass(0x03020100);
    rec.set_seed(0x07060504);
    rec.set_parent(0x0908);
    rec.set_body_type(0x0B0A);
    rec.set_model(0x0D0C);
    rec.set_orbit_radius(0x11100F0E);
    rec.set_orbit_phase(0x1312);
    rec.set_orbit_period(0x17161514);
    rec.set_slot(0x1B1A1918);
    rec.set_luminosity(0x1F1E1D1C);
    rec.set_aux_word(0x2120);
    rec.set_orbit_longitude(0x2322);
    rec.set_temperature(0x2524);
    rec.set_word58(0x3B3A);
    rec.set_word60(0x3D3C);
    rec.set_spin_exponent(0x3E);
    rec.set_name_style(0x3F);
    rec.set_tilt(0x4342);
    for (std::size_t i = 0; i < kNameOffset; ++i) EXPECT_EQ(bytes[i], i) << i;
    // These bytes lie inside the name's range, which is why this test sets no name: it would
    // compete with them.
    for (std::size_t i = 58; i < 64; ++i) EXPECT_EQ(bytes[i], i) << i;
    EXPECT_EQ(bytes[66], 66);
    EXPECT_EQ(bytes[67], 67);

    const View view = rec;
    EXPECT_EQ(view.orbit_period(), 0x17161514u);
    EXPECT_EQ(view.tilt(), 0x4342u);
    EXPECT_EQ(view.name_style(), 0x3Fu);
}

TEST(BodyRecord, NameIsCutAtTheRecordsEnd) {
    std::array<std::uint8_t, kSize> bytes;
    bytes.fill(0xEE);
    const MutableView rec{std::span<std::uint8_t, kSize>(bytes)};
    rec.set_name("Abc");
    EXPECT_EQ(std::memcmp(bytes.data() + kNameOffset, "Abc\0", 4), 0);
    EXPECT_EQ(bytes[kNameOffset + 4], 0xEE);  // only the NUL follows the text

    // Forty characters do not fit, so the text fills the record to its last byte and no NUL is
    // stored. A reader has to stop at the record's end by itself.
    rec.set_name(std::string(40, 'x'));
    for (std::size_t i = kNameOffset; i < kSize; ++i) EXPECT_EQ(bytes[i], 'x') << i;
}

TEST(BodyRecord, Lists) {
    // The ten bytes after the third record are too few for another, so capacity leaves them out.
    std::vector<std::uint8_t> records(3 * kSize + 10, 0);
    // The lowest byte of this mass is 0 although the mass is not. The list length must therefore
    // test the full word, while a name running into the record stops at once.
    for (std::size_t i = 0; i < 2; ++i) at(std::span<std::uint8_t>(records), i).set_mass(0x00380000);
    EXPECT_EQ(capacity(records), 3u);
    EXPECT_EQ(list_length(records), 2u);
    EXPECT_EQ(list_length(std::span<const std::uint8_t>(records).first(2 * kSize)), 2u);  // no end record
    EXPECT_EQ(list_length(std::span<const std::uint8_t>()), 0u);

    at(std::span<std::uint8_t>(records), 0).set_name(std::string(30, 'a'));
    EXPECT_EQ(list_name(records, 0), std::string(30, 'a'));  // record 1 starts with a zero byte
    // Stored low byte first, this mass is 0x41, 0x5A, 0x38, 0, which reads as "AZ8" and a NUL. The
    // name of record 0 has no NUL of its own and runs on into it.
    at(std::span<std::uint8_t>(records), 1).set_mass(0x00385A41);
    EXPECT_EQ(list_name(records, 0), std::string(30, 'a') + "AZ8");
    EXPECT_EQ(list_name(records, 3), "");  // would start past the end
}

}  // namespace
}  // namespace orv_core::body_record
