// A synthetic content cache for the screen: a 320x43 console panel of one colour, a font of
// solid glyphs of a chosen advance, a low palette of 128 distinct colours, cockpit PNGs
// (RGB, or grey or palette ones to try the decoder), and the 251 secondary bitmaps, each
// drawing its own number so that a test can read back from the indexed frame which bitmap
// was blitted where. `AssetTable` serves the same assets through the asset lookup and can
// be bent into what a verified cache never holds.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_test::screen {

inline constexpr std::uint8_t kPanelPixel = 3;  // every pixel of the console panel
inline constexpr std::uint32_t kGaugeRows = 13;  // gauges 273..275 are 13 rows high, the others 1

// Low-palette entry i: red i mod 64, green i / 64, blue 63 - i mod 64 (six-bit values).
Bytes palette_bytes();
// The palette word of entry i, as the screen resolves it.
std::uint32_t colour(std::uint8_t index);
// The entry whose word is `word`, or none.
std::optional<std::uint8_t> colour_index(std::uint32_t word);

// 116 glyphs, each nine rows of `advance` (at most 8) ink columns from the left.
Bytes font_bytes(std::uint8_t advance);
// 116 glyphs three columns wide that a test can read back (frame_probe's read_text):
// rows 0 and 8 are three ink columns; row r of 1..7 inks column 0, and column 2 when bit
// r - 1 of the glyph's code minus 32 is set. Advance 4 leaves a blank column between
// glyphs; advance 3 packs them.
Bytes coded_font_bytes(std::uint8_t advance = 4);

// Cockpit picture n as RGB: pixel (x, y) is red x mod 256, green y, blue 40n + x / 256.
Bytes cabin_png(std::uint32_t n);
// The words that cabin_png(n) decodes to.
std::vector<std::uint32_t> cabin_words(std::uint32_t n);
// 320x158 pictures of other colour types, and an RGB one of another size.
Bytes grey_cabin_png();
// A palette picture: column x shows palette entry x mod 256, which is (i, 255 - i, 7).
Bytes palette_cabin_png();
std::uint32_t palette_cabin_word(std::uint32_t x);
Bytes rgb_png(std::uint32_t width, std::uint32_t height);

// The list icons (primary 046..048) and the box bitmap (primary 049): 9x9 pictures of
// one pixel value each.
inline constexpr std::uint8_t kListIconPixels[3] = {100, 101, 102};
inline constexpr std::uint8_t kBoxPixel = 110;

// Secondary bitmap number n (96..346): two pixels a row, 64 + n / 128 and n mod 128.
Bytes secondary_pixels(std::uint32_t number);
// The number of the secondary bitmap whose top-left pixel is at (x, y) of an indexed frame.
std::optional<std::uint32_t> number_at(const std::vector<std::uint8_t>& indexed, std::int32_t x, std::int32_t y);

// Assets by id.
orv_content::Asset panel_asset(const Bytes& pixels, std::uint32_t width = 320, std::uint32_t height = 43);
orv_content::Asset font_asset(std::uint8_t advance);
orv_content::Asset coded_font_asset(std::uint8_t advance = 4);
orv_content::Asset palette_asset();
orv_content::Asset cabin_asset(std::uint32_t n, const Bytes& png);
orv_content::Asset secondary_asset(std::uint32_t number);

// The intro credits: each string and a zero byte, the record counting the strings.
orv_content::Asset intro_credits_asset(const std::vector<std::string>& strings);
// The 256-byte character widths.
orv_content::Asset char_widths_asset(const Bytes& widths);

// The whole set: panel, font, palette, cabins 0..5, the 251 secondary bitmaps, the list
// icons and the box bitmap.
std::vector<orv_content::Asset> screen_assets(std::uint8_t advance = 4);
// The same with the coded font.
std::vector<orv_content::Asset> coded_screen_assets(std::uint8_t advance = 4);

// The assets built and read back as a verified cache; a failure fails the calling test.
orv_content::VerifiedCache verified_cache(std::vector<orv_content::Asset> assets);

// Manifest records and payloads by id, each changeable on its own.
class AssetTable final : public orv_content::AssetLookup {
public:
    explicit AssetTable(const std::vector<orv_content::Asset>& assets);

    std::span<const orv_content::CacheFile> records() const override { return records_; }
    const orv_content::CacheFile* record(std::string_view id) const override;
    std::optional<std::span<const std::uint8_t>> payload(std::string_view id) const override;

    void remove(std::string_view id);          // record and payload
    void drop_payload(std::string_view id);    // the record stays
    void set_payload(std::string_view id, Bytes bytes);  // the record stays as it was
    orv_content::CacheFile& record_of(std::string_view id);

private:
    std::vector<orv_content::CacheFile> records_;
    std::map<std::string, Bytes, std::less<>> payloads_;
};

}  // namespace orv_test::screen
