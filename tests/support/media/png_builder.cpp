/*
 * Writes a PNG byte by byte without compressing anything. The row bytes go through the stored zlib
 * stream into one IDAT, and the chunk writer frames each part with its length and CRC. The header
 * values are written as given, unchecked against the rows, so the caller keeps them consistent.
 */
#include "support/media/png_builder.hpp"

#include "orv_content/zip/stored_zip.hpp"

#include <algorithm>
#include <string_view>

namespace orv_test::png {
namespace {

void be32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The CRC covers the type and the data but not the length, hence the separate body.
void chunk(Bytes& out, std::string_view type, const Bytes& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, orv_content::stored_zip::crc32(body));
}

// A zlib stream of stored deflate blocks.
Bytes zlib_stored(const Bytes& data) {
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    // The loop runs at least once, so empty data still gets a final block of length 0. 70,000
    // bytes give blocks of 65,535 and 4,465.
    do {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 0xFFFF);
        const bool last = at + n == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        // A stored block repeats its length inverted, low byte first, as a check for the decoder.
        out.push_back(static_cast<std::uint8_t>(~n));
        out.push_back(static_cast<std::uint8_t>(~n >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    // Adler-32 of the uncompressed data: the single byte 1 gives a = 2 and b = 2, stored as
    // 0x00020002.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    be32(out, b << 16 | a);
    return out;
}

}  // namespace

Bytes file(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth, std::uint8_t colour_type, const Bytes& rows) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    be32(header, width);
    be32(header, height);
    header.insert(header.end(), {bit_depth, colour_type, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", zlib_stored(rows));
    chunk(out, "IEND", {});
    return out;
}

}  // namespace orv_test::png
