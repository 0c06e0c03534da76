/*
 * Builds AVI files in memory from nested RIFF chunks. chunk writes the basic unit, list and riff
 * wrap finished chunks, and the header and format functions fill the fixed records. clip puts
 * these together with the frames, sound and index, and clip_folder writes one small clip under
 * several names.
 */
#include "support/media/avi_builder.hpp"

#include "orv_core/base/little_endian.hpp"

#include <fstream>
#include <string>

namespace orv_test::avi {

Bytes chunk(std::string_view code, const Bytes& data, std::optional<std::uint32_t> declared) {
    ByteBuilder b;
    // A declared size replaces the real one in the header while the data stays whole, which lets a
    // test make a chunk that misstates its length.
    b.text(code.substr(0, 4)).u32(declared.value_or(static_cast<std::uint32_t>(data.size()))).raw(data);
    // RIFF chunks start at even offsets. The padding byte is not counted in the size: 735 bytes of
    // data declare 735 but take up 744 with the header.
    if (data.size() % 2 != 0) b.u8(0);
    return b.take();
}

Bytes list(std::string_view type, const std::vector<Bytes>& chunks) {
    ByteBuilder body;
    body.text(type.substr(0, 4));
    for (const Bytes& c : chunks) body.raw(c);
    return chunk("LIST", body.bytes());
}

Bytes riff(const std::vector<Bytes>& chunks) {
    ByteBuilder body;
    for (const Bytes& c : chunks) body.raw(c);
    // The added 4 covers the "AVI " form type, which belongs to the RIFF size.
    return ByteBuilder().text("RIFF").u32(static_cast<std::uint32_t>(body.size() + 4)).text("AVI ").raw(body.bytes()).take();
}

Bytes main_header(std::uint32_t frame_period) { return chunk("avih", ByteBuilder().u32(frame_period).zeros(52).take()); }

Bytes stream_header(std::string_view type) { return chunk("strh", ByteBuilder().text(type.substr(0, 4)).zeros(52).take()); }

Bytes video_format(const VideoFormat& f) {
    ByteBuilder b;
    b.u32(40).i32(f.width).i32(f.height).u16(1).u16(f.bits).u32(f.compression);
    b.u32(0).u32(0).u32(0).u32(f.colours_used).u32(0);
    // Palette entries are stored blue first with a zero fourth byte, so 200, 10, 10 becomes 10,
    // 10, 200, 0. An incomplete triple at the end is ignored.
    for (std::size_t i = 0; i + 3 <= f.palette.size(); i += 3) b.u8(f.palette[i + 2]).u8(f.palette[i + 1]).u8(f.palette[i]).u8(0);
    return chunk("strf", b.bytes());
}

Bytes audio_format(const AudioFormat& f) {
    // Bytes for one sample across the channels: 16-bit mono gives 2, and at 22050 samples a second
    // 44100 bytes a second.
    const std::uint16_t block = static_cast<std::uint16_t>(f.channels * f.bits / 8);
    ByteBuilder b;
    b.u16(f.tag).u16(f.channels).u32(f.rate).u32(f.rate * block).u16(block).u16(f.bits).u16(0);
    return chunk("strf", b.bytes());
}

Bytes frame(std::string_view code, std::uint32_t width, const Bytes& top_first) {
    Bytes stored;
    // Copies rows from the last to the first, as bottom-up bitmaps need: with width 2, the bytes 1
    // 2 3 4 become 3 4 1 2. Bytes short of a full row at the start are dropped, and the test for
    // width 0 prevents an endless loop.
    for (std::size_t end = top_first.size(); end >= width && width > 0; end -= width)
        stored.insert(stored.end(), top_first.begin() + static_cast<std::ptrdiff_t>(end - width),
                      top_first.begin() + static_cast<std::ptrdiff_t>(end));
    return chunk(code, stored);
}

Bytes clip(const Clip& c) {
    std::vector<Bytes> header = {main_header(c.frame_period), list("strl", {stream_header("vids"), video_format(c.video)})};
    if (c.audio) header.push_back(list("strl", {stream_header("auds"), audio_format(*c.audio)}));

    std::vector<Bytes> movie;
    const auto width = static_cast<std::uint32_t>(c.video.width);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        movie.push_back(frame("00dc", width, c.frames[i]));
        // Sound blocks follow the frame of the same position; blocks beyond the last frame are not
        // written.
        if (c.audio && i < c.sound.size()) movie.push_back(chunk("01wb", c.sound[i]));
    }
    // An index as players expect one (offsets from the "movi" type word); the decoder skips it.
    ByteBuilder index;
    // Starts past the four-byte "movi" word and grows by whole chunks, header and padding
    // included. After a 640-byte frame the next chunk is at 4 + 648 = 652.
    std::uint32_t offset = 4;
    for (const Bytes& m : movie) {
        // The code and size are read back from the finished chunk, so the index repeats exactly
        // what its header declares.
        index.raw(std::span(m).first(4)).u32(0x10).u32(offset).u32(orv_core::le::u32(m, 4));
        offset += static_cast<std::uint32_t>(m.size());
    }
    return riff({list("hdrl", header), list("movi", movie), chunk("idx1", index.bytes())});
}

std::filesystem::path clip_folder(const std::filesystem::path& folder, std::span<const std::string_view> names) {
    std::filesystem::create_directories(folder);
    Clip c;
    c.video = {4, 4, {0, 0, 0, 200, 10, 10}, 2};
    // Three identical 4x4 frames filled with palette entry 1, the colour 200, 10, 10.
    c.frames = {Bytes(16, 1), Bytes(16, 1), Bytes(16, 1)};
    c.audio = AudioFormat{1, 1, 22050, 16};
    c.sound = {Bytes(10, 1), Bytes(10, 2), Bytes(10, 3)};
    const Bytes bytes = clip(c);
    for (const std::string_view n : names)
        std::ofstream(folder / (std::string(n) + ".avi"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return folder;
}

}  // namespace orv_test::avi
