/*
 * Decodes the embedded pictures through stb_image into images that own their pixels; a failed
 * decode becomes one pixel for the background and stays empty for the icon.
 */
#include "orv_launcher/draw/background.hpp"

#include "orv_launcher/art/pictures.hpp"

#include <limits>

#include <stb_image.h>

namespace orv_launcher::draw {

std::optional<shell::Image> decode_picture(std::span<const std::uint8_t> bytes) {
    // stb_image takes the length as an int: a longer span would be cut by the cast below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the copy below counts four bytes a
    // pixel.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) return std::nullopt;
    shell::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return image;
}

shell::Image background_picture(std::span<const std::uint8_t> jpeg) {
    if (auto decoded = decode_picture(jpeg)) return std::move(*decoded);
    return {1, 1, {7, 16, 12, 255}};
}

shell::Image background_picture() { return background_picture(art::background_jpeg()); }

std::optional<shell::Image> window_icon() { return decode_picture(art::icon_png()); }

ImTextureID background(shell::Context& ctx) { return ctx.load_texture(background_picture(), true); }

}  // namespace orv_launcher::draw
