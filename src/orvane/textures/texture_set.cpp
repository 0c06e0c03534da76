/*
 * Gathers texture bitmaps and colour tables from the content cache and turns colour words into
 * red, green and blue. Both cache entry points end in the constructor, which fixes the number of
 * bitmap positions and, given both palette payloads, makes the palette cell that copies of the set
 * share. A piece that is missing or does not decode is left empty instead of stopping the load.
 * Colour lookup therefore tries the runtime palette, then the raw tables, then the bits of the
 * word itself, and always has an answer.
 */
#include "orvane/textures/texture_set.hpp"

#include "orv_core/base/format.hpp"

namespace orvane::textures {

TextureSet::TextureSet(std::vector<std::optional<Bitmap>> bitmaps, std::optional<std::vector<std::uint8_t>> fixed_map,
                       std::optional<std::vector<std::uint8_t>> low_palette,
                       std::optional<orv_core::model_texture::Descriptors> descriptors)
    : bitmaps_(std::move(bitmaps)),
      fixed_map_(std::move(fixed_map)),
      low_palette_(std::move(low_palette)),
      descriptors_(std::move(descriptors)) {
    // Pads a short list with empty entries and drops extras, so every position below kBitmapCount
    // can be asked for without `at` throwing.
    bitmaps_.resize(kBitmapCount);
    if (fixed_map_ && low_palette_) {
        palette::RuntimePalette runtime;
        // A payload of another size leaves the runtime palette's own initial table in place. The
        // raw bytes stay in the set either way, and rgb checks their bounds itself.
        if (fixed_map_->size() == palette::kColours) runtime.fixed_map = *fixed_map_;
        if (low_palette_->size() == 384) runtime.low_palette = *low_palette_;
        palette_ = std::make_shared<PaletteCell>(std::move(runtime));
    }
}

namespace {

std::optional<std::vector<std::uint8_t>> payload_copy(const orv_content::AssetLookup& cache, std::string_view id) {
    const auto bytes = cache.payload(id);
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

// A texture bitmap: an indexed bitmap (texel 0 transparent when its masked-zero flag is
// set) or one of the two 64-texel texture blocks, with its payload.
std::optional<Bitmap> bitmap_at(const orv_content::AssetLookup& cache, const std::string& id) {
    const orv_content::CacheFile* record = cache.record(id);
    const auto bytes = cache.payload(id);
    if (record == nullptr || !bytes || bytes->empty()) return std::nullopt;
    std::uint32_t width = 0;
    bool masked = false;
    if (const auto* b = record->asset.get<orv_content::AssetKind::IndexedBitmap>()) {
        width = b->width;
        masked = b->masked_zero;
    } else if (const auto* t = record->asset.get<orv_content::AssetKind::TextureBlock>()) {
        width = t->width;
    } else {
        return std::nullopt;
    }
    // The height is found from the pixel count and the width, so a width of 0 would leave it
    // undefined.
    if (width == 0) return std::nullopt;
    return Bitmap{std::vector<std::uint8_t>(bytes->begin(), bytes->end()), width, masked};
}

}  // namespace

TextureSet TextureSet::from_cache(const orv_content::AssetLookup& cache) {
    std::vector<std::optional<Bitmap>> bitmaps(kBitmapCount);
    // A bitmap that fails to load leaves a gap at its own position, so the later ones keep their
    // numbers.
    for (std::size_t p = 0; p < kBitmapCount; ++p) bitmaps[p] = bitmap_at(cache, bitmap_id(p));
    std::optional<orv_core::model_texture::Descriptors> descriptors;
    if (const auto bytes = cache.payload("base:texture/descriptors")) {
        if (auto decoded = orv_core::model_texture::Descriptors::from_bytes(*bytes)) descriptors = std::move(*decoded);
    }
    return TextureSet(std::move(bitmaps), payload_copy(cache, "base:palette/fixed-map"),
                      payload_copy(cache, "base:palette/low"), std::move(descriptors));
}

TextureSet TextureSet::from_cache(const orv_content::VerifiedCache& cache) {
    return from_cache(orv_content::CacheLookup(cache));
}

std::string TextureSet::bitmap_id(std::size_t position) {
    if (position < kPrimaryBitmaps) return orv_core::format("base:bitmap/{}/{:03}", "primary", position);
    // Position 96 gives "secondary/000" and position 346 gives "secondary/250".
    return orv_core::format("base:bitmap/{}/{:03}", "secondary", position - kPrimaryBitmaps);
}

palette::Rgb TextureSet::rgb(std::uint16_t colour) const {
    if (palette_) {
        if (auto reader = palette_->read()) {
            if (auto found = (*reader)->resolve(colour)) return *found;
        }
    }
    if (fixed_map_ && low_palette_ && colour < fixed_map_->size()) {
        const std::size_t n = (*fixed_map_)[colour];
        // A map byte of 0 means no entry. With a 384-byte palette the highest usable n is 128,
        // which needs exactly 3 * 128 bytes.
        if (n > 0 && low_palette_->size() >= 3 * n) {
            // n names the low-palette index n - 1, whose entry ends at byte 3n.
            const std::uint8_t* low = low_palette_->data() + 3 * (n - 1);
            return {static_cast<std::uint8_t>(low[0] << 2), static_cast<std::uint8_t>(low[1] << 2),
                    static_cast<std::uint8_t>(low[2] << 2)};
        }
    }
    // The top four bits of the word are ignored: 0x0F80 gives 240, 128, 0.
    return {static_cast<std::uint8_t>((colour >> 8 & 0xF) << 4), static_cast<std::uint8_t>((colour >> 4 & 0xF) << 4),
            static_cast<std::uint8_t>((colour & 0xF) << 4)};
}

}  // namespace orvane::textures
