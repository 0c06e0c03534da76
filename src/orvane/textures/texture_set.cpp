#include "orvane/textures/texture_set.hpp"

#include "orv_core/base/format.hpp"

namespace orvane::textures {

TextureSet::TextureSet(std::vector<std::optional<Bitmap>> bitmaps, std::optional<std::vector<std::uint8_t>> fixed_map,
                       std::optional<std::vector<std::uint8_t>> low_palette)
    : bitmaps_(std::move(bitmaps)), fixed_map_(std::move(fixed_map)), low_palette_(std::move(low_palette)) {
    bitmaps_.resize(kBitmapCount);
    if (fixed_map_ && low_palette_) {
        palette::RuntimePalette runtime;
        if (fixed_map_->size() == palette::kColours) runtime.fixed_map = *fixed_map_;
        if (low_palette_->size() == 384) runtime.low_palette = *low_palette_;
        palette_ = std::make_shared<PaletteCell>(std::move(runtime));
    }
}

std::string TextureSet::bitmap_id(std::size_t position) {
    if (position < kPrimaryBitmaps) return orv_core::format("base:bitmap/{}/{:03}", "primary", position);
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
        if (n > 0 && low_palette_->size() >= 3 * n) {
            // n names the low-palette index n - 1, whose entry ends at byte 3n.
            const std::uint8_t* low = low_palette_->data() + 3 * (n - 1);
            return {static_cast<std::uint8_t>(low[0] << 2), static_cast<std::uint8_t>(low[1] << 2),
                    static_cast<std::uint8_t>(low[2] << 2)};
        }
    }
    return {static_cast<std::uint8_t>((colour >> 8 & 0xF) << 4), static_cast<std::uint8_t>((colour >> 4 & 0xF) << 4),
            static_cast<std::uint8_t>((colour & 0xF) << 4)};
}

}  // namespace orvane::textures
