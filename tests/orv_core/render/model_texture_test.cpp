#include "orv_core/render/model_texture.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::model_texture {
namespace {

using orv_test::render::Bytes;
using orv_test::render::descriptor_table_bytes;
using orv_test::render::put32_at;

TEST(ModelTexture, Descriptors) {
    Bytes table = descriptor_table_bytes();
    const std::size_t r9 = 9 * Descriptors::kRecordBytes;
    put32_at(table, r9, 0x715A);  // index 346 with the top bits: the largest accepted
    put32_at(table, r9 + 4, 7);
    for (std::size_t i = 0; i < 21; ++i) table[r9 + 8 + i] = static_cast<std::uint8_t>(i % 16);
    auto d = Descriptors::from_bytes(table);
    ASSERT_TRUE(d.ok()) << d.error().text;
    ASSERT_EQ(d->records.size(), 148u);
    EXPECT_EQ(d->records[0], Descriptor{});
    EXPECT_EQ(d->records[1], (Descriptor{{{1, 2, 3}}, 1}));
    EXPECT_EQ(d->records[9].word, 0x715Au);
    ASSERT_EQ(d->records[9].colours.size(), 7u);
    EXPECT_EQ(d->records[9].colours[6], (model_lighting::Rgb{2, 3, 4}));
}

TEST(ModelTexture, DescriptorRefusals) {
    const std::size_t r5 = 5 * Descriptors::kRecordBytes;
    struct Case {
        const char* name;
        std::size_t at;  // byte to change
        std::uint32_t value;
        bool word;       // write a 32-bit word instead of a byte
        std::string want;
    };
    const Case cases[] = {
        {"record 0 not empty", 29, 1, false, "Texture descriptor 0 must be empty."},
        {"colour count 0", r5 + 4, 0, true, "Invalid texture descriptor 5."},
        {"colour count 8", r5 + 4, 8, true, "Invalid texture descriptor 5."},
        {"colour byte 16", r5 + 10, 16, false, "Invalid texture descriptor 5."},
        {"texture index 347", r5, 347, true, "Invalid texture descriptor 5."},
        {"texture word above 0x7FFF", r5, 0x8001, true, "Invalid texture descriptor 5."},
        {"byte after the colours", r5 + 11, 1, false, "Invalid texture descriptor 5."},
        {"last byte of the last record", Descriptors::kBytes - 1, 1, false, "Invalid texture descriptor 147."},
    };
    for (const auto& c : cases) {
        Bytes table = descriptor_table_bytes();
        if (c.word) {
            put32_at(table, c.at, c.value);
        } else {
            table[c.at] = static_cast<std::uint8_t>(c.value);
        }
        auto d = Descriptors::from_bytes(table);
        ASSERT_FALSE(d.ok()) << c.name;
        EXPECT_EQ(d.error().text, c.want) << c.name;
    }
    EXPECT_EQ(Descriptors::from_bytes(Bytes(4439, 0)).error().text,
              "Texture descriptor table must hold 148 records of 30 bytes.");
}

TEST(ModelTexture, ColourMap) {
    Bytes map(4096, 128);
    EXPECT_TRUE(validate_colour_map(map).ok());
    map[4095] = 129;
    const std::string refused = "Invalid 12-bit colour to low-palette map.";
    EXPECT_EQ(validate_colour_map(map).error().text, refused);
    EXPECT_EQ(validate_colour_map(Bytes(4095, 0)).error().text, refused);
    EXPECT_EQ(validate_colour_map(Bytes(4097, 0)).error().text, refused);
}

}  // namespace
}  // namespace orv_core::model_texture
