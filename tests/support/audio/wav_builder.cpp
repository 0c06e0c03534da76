/*
 * Builds WAV images from the inside out: bodies are made first, so that each length can be written
 * ahead of its bytes.
 */
#include "support/audio/wav_builder.hpp"

namespace orv_test::wav {

Bytes chunk(std::string_view id, const Bytes& body) {
    ByteBuilder b;
    // The length leaves out the pad byte: a body of 3 gives length 3 but 12 bytes in all.
    b.text(id).u32(static_cast<std::uint32_t>(body.size())).raw(body);
    if (body.size() % 2 != 0) b.u8(0);
    return b.take();
}

Bytes fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    return chunk("fmt ", ByteBuilder().u16(tag).u16(channels).u32(rate).u32(rate * block).u16(block).u16(bits).take());
}

Bytes data(std::span<const std::int16_t> samples) {
    ByteBuilder b;
    for (std::int16_t s : samples) b.u16(static_cast<std::uint16_t>(s));
    return chunk("data", b.take());
}

Bytes riff(std::initializer_list<Bytes> chunks) {
    ByteBuilder body;
    body.text("WAVE");
    for (const Bytes& c : chunks) body.raw(c);
    // The size counts WAVE and the chunks with their headers and pads: two mono samples give 4 +
    // 24 + 12 = 40.
    return ByteBuilder().text("RIFF").u32(static_cast<std::uint32_t>(body.size())).raw(body.bytes()).take();
}

Bytes mono16(std::span<const std::int16_t> samples, std::uint32_t rate) { return riff({fmt(1, 1, rate, 16), data(samples)}); }

}  // namespace orv_test::wav
