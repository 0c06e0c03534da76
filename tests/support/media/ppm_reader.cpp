/*
 * Parses a binary PPM strictly from front to back: a shared position moves through the three
 * header numbers and then the pixel bytes. Any departure from the expected form gives none instead
 * of a partial image.
 */
#include "support/media/ppm_reader.hpp"

#include <cctype>
#include <string>

namespace orv_test::ppm {
namespace {

// The decimal number at `at` ended by one white-space character, which is passed.
std::optional<std::uint32_t> number(const Bytes& file, std::size_t& at) {
    // At most nine digits are taken, so the value fits 32 bits. A tenth digit is left standing
    // where white space must be, and the number is refused.
    std::uint64_t value = 0;
    const std::size_t start = at;
    while (at < file.size() && std::isdigit(file[at]) && at - start < 9) value = value * 10 + (file[at++] - '0');
    if (at == start || at >= file.size() || !std::isspace(file[at])) return std::nullopt;
    ++at;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<Image> read(const Bytes& file) {
    if (file.size() < 3 || file[0] != 'P' || file[1] != '6' || !std::isspace(file[2])) return std::nullopt;
    std::size_t at = 3;
    // The declarators are evaluated left to right, each call starting where the one before
    // stopped.
    const auto width = number(file, at), height = number(file, at), max = number(file, at);
    if (!width || !height || max != 255u) return std::nullopt;
    Image image{*width, *height, {}};
    const std::size_t words = std::size_t{*width} * *height;
    // The size must match exactly, so trailing bytes are refused as well as missing ones.
    if (file.size() - at != 3 * words) return std::nullopt;
    image.pixels.reserve(words);
    for (std::size_t i = 0; i < words; ++i, at += 3)
        image.pixels.push_back(std::uint32_t{file[at]} << 16 | std::uint32_t{file[at + 1]} << 8 | file[at + 2]);
    return image;
}

}  // namespace orv_test::ppm
