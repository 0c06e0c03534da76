#include "orvane/combat_computer/combat_computer.hpp"
#include "orvane/combat_computer/targeting_icons.hpp"

#include "../temp_folder.hpp"

#include "orv_convert/media/png.hpp"

#include <gtest/gtest.h>

namespace orvane::combat_computer {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes png(std::uint32_t size, std::uint8_t type, std::uint8_t value) {
    const std::size_t samples = type == orv_convert::kPngColourRgba ? 4 : type == orv_convert::kPngColourRgb ? 3 : 1;
    const Bytes pixels(std::size_t{size} * size * samples, value);
    return *orv_convert::encode_png_alpha(size, size, type, pixels, std::nullopt, std::nullopt);
}

std::string as_text(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(NpcIcon, Decoding) {
    Bytes cut = png(25, orv_convert::kPngColourRgb, 9);
    cut.resize(cut.size() - 20);
    struct Case { const char* label; Bytes file; std::string want_prefix; };
    const Case cases[] = {
        {"no PNG", Bytes{1, 2, 3}, "NPC icon PNG: "},
        {"24x24", png(24, orv_convert::kPngColourRgb, 9), "The NPC targeting icon is not 25x25."},
        {"rows cut short", cut, "NPC icon pixels: "},
        {"grey", png(25, orv_convert::kPngColourGrey, 9), "NPC icon did not expand to RGB/RGBA."},
    };
    for (const Case& c : cases) {
        const auto icon = decode_icon(c.file);
        ASSERT_FALSE(icon.ok()) << c.label;
        EXPECT_TRUE(icon.error().text.starts_with(c.want_prefix)) << c.label << ": " << icon.error().text;
    }

    const auto rgb = decode_icon(png(25, orv_convert::kPngColourRgb, 9));
    ASSERT_TRUE(rgb.ok());
    EXPECT_EQ(rgb->pixels[0], 9);
    EXPECT_EQ(rgb->pixels[3], 255);
    EXPECT_EQ(rgb->pixels[4 * 624 + 3], 255);
    const auto rgba = decode_icon(png(25, orv_convert::kPngColourRgba, 7));
    ASSERT_TRUE(rgba.ok());
    EXPECT_EQ(rgba->pixels[4 * 624 + 3], 7);
}

TEST(NpcIcon, TheCarriedPicturesDecode) {
    EXPECT_TRUE(decode_icon(targeting_icon_png()).ok());
    EXPECT_TRUE(decode_icon(targeting_icon_pressed_png()).ok());
}

TEST(NpcIcon, LoadingPrefersAFileBesideTheProgram) {
    const testing_support::TempFolder folder;
    const Bytes builtin = png(25, orv_convert::kPngColourRgb, 1);
    const std::string name = "orv-test-npc-icon.png";
    const auto loaded = [&](const std::optional<std::filesystem::path>& program_folder, std::string_view file) {
        const auto icon = load_icon(file, builtin, program_folder);
        EXPECT_TRUE(icon.ok());
        return icon.ok() ? icon->pixels[0] : 0;
    };

    EXPECT_EQ(loaded(folder.path(), name), 1);  // nothing there: the carried picture
    folder.write(name, as_text(png(24, orv_convert::kPngColourRgb, 2)));
    EXPECT_EQ(loaded(folder.path(), name), 1);  // a 24x24 file is passed over
    folder.write(name, as_text(png(25, orv_convert::kPngColourRgb, 3)));
    EXPECT_EQ(loaded(folder.path(), name), 3);
    EXPECT_EQ(loaded(std::nullopt, (folder / name).string()), 3);  // the name as given

    // A carried picture that does not decode gives its error.
    const auto broken = load_icon("orv-test-missing.png", Bytes{1, 2}, std::nullopt);
    ASSERT_FALSE(broken.ok());
    EXPECT_TRUE(broken.error().text.starts_with("NPC icon PNG: "));
}

}  // namespace
}  // namespace orvane::combat_computer
