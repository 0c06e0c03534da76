/*
 * Decodes the launcher's built-in background and window icon and checks their sizes and alpha,
 * then feeds in bytes that do not decode and expects a one-pixel picture in place of an error.
 */
#include "orv_launcher/draw/background.hpp"

#include "orv_launcher/art/pictures.hpp"

#include <gtest/gtest.h>

namespace orv_launcher::draw {
namespace {

TEST(DrawPictures, TheEmbeddedPicturesDecodeAtTheirSizes) {
    const shell::Image background = background_picture();
    EXPECT_EQ(background.width, 1536);
    EXPECT_EQ(background.height, 1024);
    ASSERT_EQ(background.rgba.size(), 1536u * 1024u * 4u);
    // Alpha is the fourth byte of each pixel: 3, 7, 11 and so on. ASSERT stops at the first bad
    // one, where EXPECT could report over a million.
    for (std::size_t i = 3; i < background.rgba.size(); i += 4) ASSERT_EQ(background.rgba[i], 255) << i;

    const auto icon = window_icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 256);
    EXPECT_EQ(icon->height, 256);
    // Transparent outside the rounded square, opaque in its middle.
    EXPECT_EQ(icon->rgba[3], 0);
    EXPECT_EQ(icon->rgba[(128u * 256u + 128u) * 4u + 3u], 255);
}

TEST(DrawPictures, AnUndecodableBackgroundIsOneDarkGreenPixel) {
    const std::uint8_t junk[] = {0xFF, 0xD8, 0x00, 0x01, 0x02};
    const shell::Image image = background_picture(junk);
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.rgba, (std::vector<std::uint8_t>{7, 16, 12, 255}));
    // Empty input gives no picture at all.
    EXPECT_FALSE(decode_picture({}));
}

}  // namespace
}  // namespace orv_launcher::draw
