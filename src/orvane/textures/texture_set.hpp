// The model textures and colour tables: the 347 texture bitmaps (96 primary, 251
// secondary), the texture descriptor table, the raw fixed colour map and low palette, and
// the runtime palette that the model front and the flight view share while drawing. Made
// once for the run; whatever is missing stays absent and colours are still answered.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/render/model_texture.hpp"
#include "orvane/palette/runtime_palette.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::textures {

inline constexpr std::size_t kPrimaryBitmaps = 96;
inline constexpr std::size_t kSecondaryBitmaps = 251;
inline constexpr std::size_t kBitmapCount = kPrimaryBitmaps + kSecondaryBitmaps;

struct Bitmap {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;  // the height follows from the pixel count
    bool masked_zero = false;
    bool operator==(const Bitmap&) const = default;
};

// The runtime palette in a cell shared by its users on the main thread: either one writer
// (registering colours and building) or any number of readers holds it, never both.
class PaletteCell {
public:
    explicit PaletteCell(palette::RuntimePalette palette) : palette_(std::move(palette)) {}

    class Reader {
    public:
        explicit Reader(PaletteCell& cell) : cell_(&cell) { ++cell.readers_; }
        Reader(Reader&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        Reader& operator=(Reader&&) = delete;
        ~Reader() { if (cell_) --cell_->readers_; }
        const palette::RuntimePalette& operator*() const { return cell_->palette_; }
        const palette::RuntimePalette* operator->() const { return &cell_->palette_; }

    private:
        PaletteCell* cell_;
    };

    class Writer {
    public:
        explicit Writer(PaletteCell& cell) : cell_(&cell) { cell.writing_ = true; }
        Writer(Writer&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        Writer& operator=(Writer&&) = delete;
        ~Writer() { if (cell_) cell_->writing_ = false; }
        palette::RuntimePalette& operator*() const { return cell_->palette_; }
        palette::RuntimePalette* operator->() const { return &cell_->palette_; }

    private:
        PaletteCell* cell_;
    };

    // Nothing while a writer holds the palette.
    std::optional<Reader> read() {
        if (writing_) return std::nullopt;
        return std::optional<Reader>(std::in_place, *this);
    }
    // Nothing while anyone holds the palette.
    std::optional<Writer> write() {
        if (writing_ || readers_ > 0) return std::nullopt;
        return std::optional<Writer>(std::in_place, *this);
    }

private:
    palette::RuntimePalette palette_;
    std::size_t readers_ = 0;
    bool writing_ = false;
};

class TextureSet {
public:
    // From the payloads as bytes: the bitmaps by position (missing ones absent; more than
    // 347 are ignored) and the fixed-map and low-palette payloads. With both payloads the
    // runtime palette is made, its fixed map taken only when it is 4,096 bytes and its low
    // palette only when it is 384; with either missing there is none.
    TextureSet(std::vector<std::optional<Bitmap>> bitmaps, std::optional<std::vector<std::uint8_t>> fixed_map,
               std::optional<std::vector<std::uint8_t>> low_palette,
               std::optional<orv_core::model_texture::Descriptors> descriptors = std::nullopt);

    // From the content cache: the bitmaps `bitmap_id` names (an indexed bitmap or a texture
    // block with its payload; anything else absent), `base:texture/descriptors` when it
    // decodes, and the payloads of `base:palette/fixed-map` and `base:palette/low`. Never
    // fails.
    static TextureSet from_cache(const orv_content::AssetLookup& cache);
    static TextureSet from_cache(const orv_content::VerifiedCache& cache);

    // The asset id of a bitmap position: "base:bitmap/primary/{:03}" for 0..95 and
    // "base:bitmap/secondary/{:03}" with the position minus 96 for 96..346.
    static std::string bitmap_id(std::size_t position);

    const std::optional<Bitmap>& bitmap(std::size_t position) const { return bitmaps_.at(position); }
    const std::optional<std::vector<std::uint8_t>>& fixed_map() const { return fixed_map_; }
    const std::optional<std::vector<std::uint8_t>>& low_palette() const { return low_palette_; }
    // The texture descriptor table, when the cache holds one that decodes.
    const std::optional<orv_core::model_texture::Descriptors>& descriptors() const { return descriptors_; }
    // The shared runtime palette; null when the set has none.
    const std::shared_ptr<PaletteCell>& palette() const { return palette_; }

    // The 8-bit red, green and blue of a colour word: through the runtime palette when it
    // resolves the colour (and is not being written), else through the fixed map into the
    // low palette, else the colour's own 4-bit values widened (0xF gives 240).
    palette::Rgb rgb(std::uint16_t colour) const;

private:
    std::vector<std::optional<Bitmap>> bitmaps_;
    std::optional<std::vector<std::uint8_t>> fixed_map_;
    std::optional<std::vector<std::uint8_t>> low_palette_;
    std::optional<orv_core::model_texture::Descriptors> descriptors_;
    std::shared_ptr<PaletteCell> palette_;
};

}  // namespace orvane::textures
