#include "orvane/capture/png_writer.hpp"

#include "orv_convert/media/png.hpp"
#include "orv_core/base/files.hpp"
#include "orvane/capture/shots.hpp"

#include <algorithm>
#include <vector>

namespace orvane {

orv_core::Result<void> write_png(const std::filesystem::path& path, std::span<const std::uint32_t> pixels,
                                 std::uint32_t width, std::uint32_t height) {
    using orv_core::files::path_text;
    // Only the words the image holds are converted; a short slice gives fewer bytes than
    // the image needs, which the encoder refuses.
    const std::uint64_t count = std::min<std::uint64_t>(std::uint64_t{width} * height, pixels.size());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(count) * 3);
    for (std::uint32_t word : pixels.first(static_cast<std::size_t>(count)))
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                                   static_cast<std::uint8_t>(word)});
    auto png = orv_convert::encode_png_alpha(width, height, orv_convert::kPngColourRgb, bytes, std::nullopt, std::nullopt);
    if (!png) return orv_core::Error{path_text(path) + ": " + png.error().text};
    return write_capture_file(path, *png);
}

}  // namespace orvane
