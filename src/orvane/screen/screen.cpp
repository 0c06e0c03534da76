/*
 * Loads the Screen's assets from the content cache and holds the small operations that its drawers
 * share. Creation runs in two stages: the console panel, font, palette and cockpit picture 0 are
 * required and end it with an error, while what is loaded after them may be absent and leaves an
 * empty or substitute entry. Drawers then write colour words into the rgb frame, and recompose
 * expands that frame into the output buffer. A change to rgb therefore reaches the output only
 * once recompose has run.
 */
#include "orvane/screen/screen.hpp"

#include "orv_content/cache/asset_kind.hpp"
#include "orv_convert/media/png.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/combat_computer/targeting_icons.hpp"
#include "orvane/indexed/low_palette.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::screen {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using orv_content::AssetKind;

namespace {

constexpr std::string_view kPanelId = "base:bitmap/primary/043";
constexpr std::string_view kCabin0Id = "base:cockpit/cabin0";
constexpr std::string_view kFontId = "base:font/main";
constexpr std::string_view kPaletteId = "base:palette/low";
constexpr std::string_view kPadsId = "base:gameplay/pads";

// Primary bitmaps of the page and intro drawers.
constexpr std::uint32_t kMastheads = 0;  // 000..005
constexpr std::uint32_t kCheckOn = 44;
constexpr std::uint32_t kCheckOff = 45;
constexpr std::uint32_t kListIcons[3] = {46, 47, 48};
constexpr std::uint32_t kBox = 49;
constexpr std::uint32_t kIntroLogo = 66;
// The console gauges, energy first: secondary assets 179, 178 and 177 (numbers 275..273).
constexpr std::uint32_t kGauges[3] = {179, 178, 177};

constexpr std::uint32_t kCabinWidth = 320;
constexpr std::uint32_t kCabinHeight = 158;
// 320 pixels of four bytes, the longest line an RGBA picture of this width needs.
constexpr std::uint64_t kCabinLineBytes = 1280;

// The text asks the player to act, so it names the asset that is absent.
Error lacks(std::string_view id) {
    return Error{format("The game content lacks {}; check the game files in the launcher.", id)};
}

// The number is padded to three digits to match the cache identifiers: 44 becomes
// base:bitmap/primary/044.
std::optional<indexed::IndexedImage> primary_bitmap(const orv_content::AssetLookup& cache, std::uint32_t n) {
    return indexed_bitmap(cache, format("base:bitmap/primary/{:03}", n));
}

std::optional<indexed::IndexedImage> secondary_bitmap(const orv_content::AssetLookup& cache, std::uint32_t n) {
    return indexed_bitmap(cache, format("base:bitmap/secondary/{:03}", n));
}

}  // namespace

// Returns one word per pixel, with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
// Failures carry a text saying which stage refused the picture.
Result<Cabin> decode_cabin(std::span<const std::uint8_t> png) {
    auto reader = orv_convert::PngReader::open(png);
    if (!reader) return Error{"Cabin PNG: " + reader.error().text};
    // The dimensions are checked before the pixels are requested, and the copy loop below relies
    // on them because it runs over a fixed number of words.
    if (reader->width() != kCabinWidth || reader->height() != kCabinHeight || reader->line_bytes() > kCabinLineBytes)
        return Error{"Expected a bounded 320x158 cabin PNG."};
    auto rows = reader->pixels();
    if (!rows) return Error{"Cabin pixels: " + rows.error().text};
    const std::uint8_t type = reader->colour_type();
    if (type != orv_convert::kPngColourRgb && type != orv_convert::kPngColourRgba)
        return Error{"Cabin PNG did not expand to RGB/RGBA."};

    // The step between pixels depends on the colour type; the alpha byte of an RGBA picture is
    // skipped, not blended.
    const std::size_t samples = type == orv_convert::kPngColourRgba ? 4 : 3;
    Cabin cabin(kViewWords);
    for (std::size_t p = 0; p < kViewWords; ++p) {
        const std::uint8_t* in = rows->data() + p * samples;
        // The bytes 0x12, 0x34, 0x56 become the word 0x123456.
        cabin[p] = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    }
    return cabin;
}

// An unknown identifier, an asset of another kind, an unavailable payload and data that the image
// refuses all give an empty result. Callers cannot tell these cases apart.
std::optional<indexed::IndexedImage> indexed_bitmap(const orv_content::AssetLookup& cache, std::string_view id) {
    const orv_content::CacheFile* record = cache.record(id);
    if (!record) return std::nullopt;
    const auto* kind = record->asset.get<AssetKind::IndexedBitmap>();
    if (!kind) return std::nullopt;
    const auto bytes = cache.payload(id);
    if (!bytes) return std::nullopt;
    auto image = indexed::IndexedImage::create(kind->width, kind->height, kind->offset_x, kind->offset_y,
                                               kind->masked_zero, *bytes);
    if (!image) return std::nullopt;
    return std::move(*image);
}

// Half the total, held within 0 to 2.2: a total of 3 gives 1.5, and from 4.4 upwards the result
// stays at 2.2. Negative, infinite and NaN totals give 0.
double arrival_threshold(double total) {
    if (!std::isfinite(total)) return 0;
    return std::min(std::max(total, 0.0) * 0.5, 2.2);
}

// Picture 0 goes into the list here, so cabins is not empty after construction; select_cabin and
// the fallback copies in create depend on that.
Screen::Screen(indexed::BitmapFont font_, indexed::IndexedImage panel, const std::array<std::uint32_t, 128>& palette_,
               Cabin cabin0)
    : indexed(kFrameWords, 0),
      rgb(kFrameWords, 0),
      output(kOutputWords, 0),
      palette(palette_),
      font(std::move(font_)),
      console_panel(std::move(panel)),
      secondary(kSecondaryEntries),
      primary(kPrimaryEntries) {
    cabins.push_back(std::move(cabin0));
}

// Builds a screen from the four required assets alone. The panel is taken as given, since create
// checks its size beforehand; the optional bitmaps stay unset and picture 0 is the single cabin.
Result<Screen> Screen::from_assets(std::span<const std::uint8_t> cabin0_png, std::span<const std::uint8_t> font_bytes,
                                   indexed::IndexedImage console_panel, const std::array<std::uint32_t, 128>& palette) {
    ORV_TRY(indexed::BitmapFont font, indexed::BitmapFont::create(font_bytes));
    ORV_TRY(Cabin cabin0, decode_cabin(cabin0_png));
    return Screen(std::move(font), std::move(console_panel), palette, std::move(cabin0));
}

// Wraps the verified cache in the lookup interface so that both kinds of source share one loading
// path.
Result<Screen> Screen::create(const orv_content::VerifiedCache& cache) {
    return create(orv_content::CacheLookup(cache));
}

Result<Screen> Screen::create(const orv_content::AssetLookup& cache) {
    const orv_content::CacheFile* record = cache.record(kPanelId);
    if (!record) return Error{"Cache lacks the original console panel."};
    const auto* kind = record->asset.get<AssetKind::IndexedBitmap>();
    // The described size is compared before the payload is fetched, so a panel of another size is
    // reported as a bad descriptor and not as an absent asset.
    if (!kind || kind->width != kPanelWidth || kind->height != kPanelHeight)
        return Error{"Invalid original console panel descriptor."};
    const auto panel_bytes = cache.payload(kPanelId);
    if (!panel_bytes) return lacks(kPanelId);
    // The panel must be exactly 320x43 bytes below 128; the image's check says so.
    ORV_TRY(indexed::IndexedImage panel, indexed::IndexedImage::create(kPanelWidth, kPanelHeight, kind->offset_x,
                                                                       kind->offset_y, kind->masked_zero, *panel_bytes));

    const auto cabin0 = cache.payload(kCabin0Id);
    if (!cabin0) return lacks(kCabin0Id);
    const auto font = cache.payload(kFontId);
    if (!font) return lacks(kFontId);
    const auto palette_bytes = cache.payload(kPaletteId);
    if (!palette_bytes) return lacks(kPaletteId);
    ORV_TRY(const auto palette, indexed::palette_rgb6(*palette_bytes));

    // The last step that can fail. From here on a problem with an asset leaves its field as it was
    // or uses a substitute.
    ORV_TRY(Screen screen, from_assets(*cabin0, *font, std::move(panel), palette));

    // Absent or unreadable pads leave the value that the screen was constructed with.
    if (const auto pads = cache.payload(kPadsId)) {
        auto parsed = orv_core::pads::Pads::from_bytes(*pads);
        if (parsed) screen.pads = *parsed;
    }

    // Cockpit pictures 1..5; one that is missing or does not decode is a copy of picture 0.
    screen.cabins.reserve(kCabins);
    // A picture is pushed on every pass, even a substitute, because select_cabin uses the position
    // in the list as the picture's number. Skipping one would shift those after it.
    for (std::uint32_t n = 1; n < kCabins; ++n) {
        std::optional<Cabin> picture;
        if (const auto png = cache.payload(format("base:cockpit/cabin{}", n)))
            if (auto decoded = decode_cabin(*png)) picture = std::move(*decoded);
        screen.cabins.push_back(picture ? std::move(*picture) : screen.cabins.front());
    }

    screen.intro_logo = primary_bitmap(cache, kIntroLogo);
    if (auto text = intro_text::IntroText::create(cache)) screen.intro_text = std::move(*text);
    if (auto icon = combat_computer::load_icon(combat_computer::kTargetingIconFile, combat_computer::targeting_icon_png()))
        screen.npc_icon = *icon;
    if (auto icon = combat_computer::load_icon(combat_computer::kTargetingIconPressedFile,
                                               combat_computer::targeting_icon_pressed_png()))
        screen.npc_icon_pressed = *icon;
    // Secondary asset 0 goes to entry kFirstSecondary, and the entries below that stay as
    // constructed. An index into this table is therefore not the number in the asset's identifier.
    for (std::size_t n = kFirstSecondary; n < kSecondaryEntries; ++n)
        screen.secondary[n] = secondary_bitmap(cache, static_cast<std::uint32_t>(n - kFirstSecondary));
    screen.box_bitmap = primary_bitmap(cache, kBox);
    // Here the index equals the asset number; a bitmap that fails to load leaves its own entry
    // empty and moves no other.
    for (std::uint32_t n = 0; n < kPrimaryEntries; ++n) screen.primary[n] = primary_bitmap(cache, n);
    for (std::uint32_t i = 0; i < screen.mastheads.size(); ++i) screen.mastheads[i] = primary_bitmap(cache, kMastheads + i);
    for (std::size_t i = 0; i < screen.list_icons.size(); ++i) screen.list_icons[i] = primary_bitmap(cache, kListIcons[i]);
    // The order follows kGauges, so entry 0 is the energy gauge even though its asset number is
    // the highest.
    for (std::size_t i = 0; i < screen.gauges.size(); ++i) screen.gauges[i] = secondary_bitmap(cache, kGauges[i]);
    screen.check_on = primary_bitmap(cache, kCheckOn);
    screen.check_off = primary_bitmap(cache, kCheckOff);
    return screen;
}

// Model 52 has picture 5 to itself. For other models the value picks the band: 31 gives picture 0,
// 32 gives 1, 75 gives 2, 300 gives 3 and 1000 gives 4. A missing value counts as 0, and negative
// ones also fall in the first band.
void Screen::select_cabin(std::uint32_t model, std::optional<std::int16_t> value) {
    std::size_t pick = 5;
    if (model != 52) {
        const std::int32_t v = value.value_or(0);
        pick = v < 32 ? 0 : v < 75 ? 1 : v < 300 ? 2 : v < 1000 ? 3 : 4;
    }
    // A screen made by from_assets has one picture, so the choice is limited to the last one
    // present.
    cabin = std::min(pick, cabins.size() - 1);
}

// Fills the output from rgb, writing each source pixel twice across. Rows are matched by
// proportion, multiplying before the integer division so that the fraction is not lost early; a
// source row repeats where the output is taller.
void Screen::recompose() {
    for (std::int32_t r = 0; r < kOutputHeight; ++r) {
        const std::uint32_t* source = rgb.data() + static_cast<std::size_t>(r * kHeight / kOutputHeight) * kWidth;
        std::uint32_t* out = output.data() + static_cast<std::size_t>(r) * kOutputWidth;
        for (std::int32_t c = 0; c < kWidth; ++c) out[2 * c] = out[2 * c + 1] = source[c];
    }
}

// The answer depends on the coordinates alone, not on what the screen is showing.
std::optional<console::Click> Screen::console_click(std::uint32_t x, std::uint32_t y) const {
    return console::click(x, y);
}

// The messages are given the screen's font on each call, here and when scrolling.
void Screen::tick_messages(std::uint32_t amount) { messages.tick(amount, font); }

// Passes the current stamp along with the direction and returns the answer of messages unchanged.
bool Screen::scroll_messages(bool older) { return messages.request_scroll(older, font, stamp); }

}  // namespace orvane::screen
