/*
 * Builds a synthetic set of screen content and packs it into a verified cache or a loose table.
 * Pixel values are computed from position and number, and several patterns have a counterpart that
 * predicts the drawn colour or reads the number back. Such pairs must change together:
 * palette_bytes with colour, secondary_pixels with number_at, palette_cabin_png with
 * palette_cabin_word. AssetTable keeps records and payloads apart, so a test can make the two
 * disagree.
 */
#include "support/screen/screen_assets.hpp"

#include "support/content/cache_fixture.hpp"

#include "orv_convert/media/png.hpp"
#include "orv_core/base/format.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv_test::screen {

using orv_content::Asset;
using orv_content::AssetKind;

namespace {
constexpr std::uint32_t kCabinWidth = 320, kCabinHeight = 158;

// Used by both cabin_png and cabin_words, which keeps image and expectation equal. Blue carries
// the part of x that red loses: column 300 of cabin 2 has red 44 and blue 2 * 40 + 1 = 81. Blue
// fits a byte up to n = 6.
std::array<std::uint8_t, 3> cabin_pixel(std::uint32_t n, std::uint32_t x, std::uint32_t y) {
    return {static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(40 * n + x / 256)};
}

Bytes encoded(std::uint32_t w, std::uint32_t h, std::uint8_t type, const Bytes& pixels,
              std::optional<std::span<const std::uint8_t>> palette = std::nullopt) {
    auto png = orv_convert::encode_png_alpha(w, h, type, pixels, palette, std::nullopt);
    // A failed encoding marks the test as failed but does not stop it; the caller goes on with
    // empty bytes.
    EXPECT_TRUE(png.ok()) << (png.ok() ? "" : png.error().text);
    return png.ok() ? *png : Bytes{};
}
}  // namespace

// Components are 6-bit values. Red holds the index's low six bits, green the bit above them and
// blue the complement of red, so all 128 entries differ. Index 70 gives 6, 1, 57.
Bytes palette_bytes() {
    Bytes p(384);
    for (std::uint32_t i = 0; i < 128; ++i) {
        p[3 * i] = static_cast<std::uint8_t>(i % 64);
        p[3 * i + 1] = static_cast<std::uint8_t>(i / 64);
        p[3 * i + 2] = static_cast<std::uint8_t>(63 - i % 64);
    }
    return p;
}

std::uint32_t colour(std::uint8_t index) {
    const std::uint32_t i = index;
    // Each component lands two bits higher than its byte's start, which multiplies it by 4 in a
    // 0xRRGGBB word: index 70 gives 24, 4, 228, or 0x1804E4.
    return (i % 64) << 18 | (i / 64) << 10 | (63 - i % 64) << 2;
}

// The inverse of colour, found by trying each index. The answer is unique because no two entries
// share a colour; a word from outside the palette gives none.
std::optional<std::uint8_t> colour_index(std::uint32_t word) {
    for (std::uint32_t i = 0; i < 128; ++i)
        if (colour(static_cast<std::uint8_t>(i)) == word) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

Bytes font_bytes(std::uint8_t advance) {
    // Sets the leftmost `advance` bits of the row: 0xFF00 >> 3 is 0x1FE0, whose low byte is 0xE0.
    // Without the limit of 8, a wider advance would shift set bits out of the left columns.
    const auto row = static_cast<std::uint8_t>(0xFF00u >> std::min<std::uint8_t>(advance, 8));
    Bytes f;
    for (int g = 0; g < 116; ++g) {
        for (int r = 0; r < 9; ++r) f.push_back(row);
        f.push_back(advance);
    }
    return f;
}

Bytes coded_font_bytes(std::uint8_t advance) {
    Bytes f;
    for (std::uint32_t g = 0; g < 116; ++g) {
        f.push_back(0xE0);
        // Rows 0 and 8 light three columns as the frame that read_text looks for. Between them,
        // column 2 carries one bit of g for each row, lowest first, so glyph 33 has 0xA0 in rows 1
        // and 6 and 0x80 in the others. Seven rows are enough for g up to 115.
        for (std::uint32_t r = 1; r <= 7; ++r) f.push_back(static_cast<std::uint8_t>(g >> (r - 1) & 1 ? 0xA0 : 0x80));
        f.push_back(0xE0);
        f.push_back(advance);
    }
    return f;
}

Bytes cabin_png(std::uint32_t n) {
    Bytes pixels;
    for (std::uint32_t y = 0; y < kCabinHeight; ++y)
        for (std::uint32_t x = 0; x < kCabinWidth; ++x)
            for (std::uint8_t c : cabin_pixel(n, x, y)) pixels.push_back(c);
    return encoded(kCabinWidth, kCabinHeight, orv_convert::kPngColourRgb, pixels);
}

std::vector<std::uint32_t> cabin_words(std::uint32_t n) {
    std::vector<std::uint32_t> words;
    for (std::uint32_t y = 0; y < kCabinHeight; ++y)
        for (std::uint32_t x = 0; x < kCabinWidth; ++x) {
            const auto p = cabin_pixel(n, x, y);
            // Packed as 0xRRGGBB in the same row order as the image, with full 8-bit components
            // rather than the palette's scaled ones.
            words.push_back(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        }
    return words;
}

Bytes grey_cabin_png() {
    Bytes pixels(kCabinWidth * kCabinHeight);
    // The value runs on across rows and wraps at 256, so each row starts 64 further than the one
    // above.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
    return encoded(kCabinWidth, kCabinHeight, orv_convert::kPngColourGrey, pixels);
}

Bytes palette_cabin_png() {
    Bytes palette;
    for (std::uint32_t i = 0; i < 256; ++i) {
        palette.push_back(static_cast<std::uint8_t>(i));
        palette.push_back(static_cast<std::uint8_t>(255 - i));
        palette.push_back(7);
    }
    Bytes pixels(kCabinWidth * kCabinHeight);
    // The remainder is the column, and the cast reduces it modulo 256, as palette_cabin_word does:
    // column 300 uses index 44 and gives 44, 211, 7.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % kCabinWidth);
    return encoded(kCabinWidth, kCabinHeight, orv_convert::kPngColourIndexed, pixels, std::span<const std::uint8_t>(palette));
}

std::uint32_t palette_cabin_word(std::uint32_t x) {
    const std::uint32_t i = x % 256;
    return i << 16 | (255 - i) << 8 | 7;
}

Bytes rgb_png(std::uint32_t width, std::uint32_t height) {
    // Widening before the product keeps large dimensions from overflowing 32 bits.
    return encoded(width, height, orv_convert::kPngColourRgb, Bytes(std::size_t{width} * height * 3, 9));
}

Bytes secondary_pixels(std::uint32_t number) {
    // Each row of a taller bitmap repeats the same pair, so the number can be read from whichever
    // row is visible.
    const std::uint32_t rows = number >= 273 && number <= 275 ? kGaugeRows : 1;
    Bytes p;
    for (std::uint32_t r = 0; r < rows; ++r) {
        // The number is split in base 128, with 64 added to the high part as a mark: 273 becomes
        // 66, 17.
        p.push_back(static_cast<std::uint8_t>(64 + number / 128));
        p.push_back(static_cast<std::uint8_t>(number % 128));
    }
    return p;
}

std::optional<std::uint32_t> number_at(const std::vector<std::uint8_t>& indexed, std::int32_t x, std::int32_t y) {
    // The pair is two pixels wide, so column 319 cannot start one.
    if (x < 0 || x + 1 >= 320 || y < 0 || y >= 200) return std::nullopt;
    const std::size_t at = static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x);
    const std::uint8_t high = indexed[at], low = indexed[at + 1];
    // The numbers packed here run from 96 to 346, so their high part is 0, 1 or 2. The low pixel
    // is not checked; 66, 17 reads back as 2 * 128 + 17 = 273.
    if (high < 64 || high > 66) return std::nullopt;
    return (high - 64u) * 128u + low;
}

Asset panel_asset(const Bytes& pixels, std::uint32_t width, std::uint32_t height) {
    // The pixel count is not compared with width * height here, so a mismatched pair can be passed
    // on.
    AssetKind::IndexedBitmap kind{"primary", 43, width, height, 0, 0, false, 0x1000};
    return {"base:bitmap/primary/043", "bitmaps/primary/043.idx", pixels, kind};
}

Asset font_asset(std::uint8_t advance) {
    return {"base:font/main", "fonts/main.fnt", font_bytes(advance), AssetKind::BitmapFont{32, 116, 9, 0x2000}};
}

Asset coded_font_asset(std::uint8_t advance) {
    return {"base:font/main", "fonts/main.fnt", coded_font_bytes(advance), AssetKind::BitmapFont{32, 116, 9, 0x2000}};
}

Asset intro_credits_asset(const std::vector<std::string>& strings) {
    Bytes payload;
    for (const std::string& s : strings) {
        payload.insert(payload.end(), s.begin(), s.end());
        // The count stored below is that of the vector, so a string with a zero byte inside would
        // add a terminator it does not include.
        payload.push_back(0);
    }
    return {"base:text/intro-credits", "text/intro-credits.bin", payload,
            AssetKind::IntroStrings{static_cast<std::uint32_t>(strings.size()), 0}};
}

Asset char_widths_asset(const Bytes& widths) {
    return {"base:text/char-widths", "text/char-widths.bin", widths, AssetKind::CharacterWidths{0}};
}

Asset palette_asset() { return {"base:palette/low", "palettes/low.rgb6", palette_bytes(), AssetKind::LowPaletteRgb6{}}; }

Asset cabin_asset(std::uint32_t n, const Bytes& png) {
    const std::string name = "cabin" + std::to_string(n);
    return {"base:cockpit/" + name, "cockpits/" + name + ".png", png, AssetKind::CabinPng{320, 158}};
}

Asset secondary_asset(std::uint32_t number) {
    // Secondary bitmaps are numbered from 96, so number 273 is index 177. A number below 96 would
    // wrap around.
    const std::uint32_t index = number - 96;
    const std::string name = orv_core::format("secondary/{:03}", index);
    const Bytes pixels = secondary_pixels(number);
    // The height follows from the pixels at two per row, which keeps it in step with
    // secondary_pixels.
    AssetKind::IndexedBitmap kind{"secondary", index, 2, static_cast<std::uint32_t>(pixels.size() / 2), 0, 0, false,
                                  0x3000 + index};
    return {"base:bitmap/" + name, "bitmaps/" + name + ".idx", pixels, kind};
}

namespace {
Asset primary_square(std::uint32_t index, std::uint8_t pixel) {
    const std::string name = orv_core::format("primary/{:03}", index);
    AssetKind::IndexedBitmap kind{"primary", index, 9, 9, 0, 0, false, 0x4000 + index};
    return {"base:bitmap/" + name, "bitmaps/" + name + ".idx", Bytes(81, pixel), kind};
}

std::vector<Asset> assets_with(Asset font) {
    std::vector<Asset> assets = {panel_asset(Bytes(320 * 43, kPanelPixel)), std::move(font), palette_asset()};
    for (std::uint32_t n = 0; n < 6; ++n) assets.push_back(cabin_asset(n, cabin_png(n)));
    // Covers numbers 96 to 346, which are secondary indices 0 to 250.
    for (std::uint32_t number = 96; number < 347; ++number) assets.push_back(secondary_asset(number));
    for (std::uint32_t i = 0; i < 3; ++i) assets.push_back(primary_square(46 + i, kListIconPixels[i]));
    assets.push_back(primary_square(49, kBoxPixel));
    return assets;
}
}  // namespace

std::vector<Asset> screen_assets(std::uint8_t advance) { return assets_with(font_asset(advance)); }

std::vector<Asset> coded_screen_assets(std::uint8_t advance) { return assets_with(coded_font_asset(advance)); }

// Builds an archive and reads it back, so the assets pass through both steps. Either failure is
// recorded in the running test and yields an empty cache, with which the test continues.
orv_content::VerifiedCache verified_cache(std::vector<Asset> assets) {
    auto archive = orv_content::build(content_fixture::provenance(), std::move(assets));
    EXPECT_TRUE(archive.ok()) << (archive.ok() ? "" : archive.error().text);
    if (!archive.ok()) return orv_content::VerifiedCache{};
    auto cache = orv_content::read(*archive);
    EXPECT_TRUE(cache.ok()) << (cache.ok() ? "" : cache.error().text);
    return cache.ok() ? std::move(*cache) : orv_content::VerifiedCache{};
}

// With a repeated id both records are kept, but the later payload replaces the earlier one.
AssetTable::AssetTable(const std::vector<Asset>& assets) {
    for (const Asset& a : assets) {
        records_.push_back(content_fixture::record_of(a));
        payloads_[a.id] = a.bytes;
    }
}

// Returns the first match. The pointer refers into the table's own list, so removing records can
// invalidate it.
const orv_content::CacheFile* AssetTable::record(std::string_view id) const {
    for (const orv_content::CacheFile& f : records_)
        if (f.id == id) return &f;
    return nullptr;
}

std::optional<std::span<const std::uint8_t>> AssetTable::payload(std::string_view id) const {
    const auto found = payloads_.find(id);
    if (found == payloads_.end()) return std::nullopt;
    // The span views the stored bytes, so replacing or dropping this payload ends its validity.
    return std::span<const std::uint8_t>(found->second);
}

// Takes away both halves, whereas drop_payload alone leaves a record that has no bytes behind it.
void AssetTable::remove(std::string_view id) {
    std::erase_if(records_, [&](const orv_content::CacheFile& f) { return f.id == id; });
    drop_payload(id);
}

void AssetTable::drop_payload(std::string_view id) {
    // Found first and erased by iterator, since erasing by a string_view key is not available
    // before C++23.
    if (const auto found = payloads_.find(id); found != payloads_.end()) payloads_.erase(found);
}

// The record is left alone, so it goes on describing the earlier bytes; an id without a record
// gains only a payload.
void AssetTable::set_payload(std::string_view id, Bytes bytes) { payloads_[std::string(id)] = std::move(bytes); }

orv_content::CacheFile& AssetTable::record_of(std::string_view id) {
    for (orv_content::CacheFile& f : records_)
        if (f.id == id) return f;
    ADD_FAILURE() << "no record " << id;
    // A reference has to refer to something, so after the failure is recorded the first record
    // stands in. The table must not be empty.
    return records_.front();
}

}  // namespace orv_test::screen
