/*
 * Builds AVI files chunk by chunk in memory and checks what decode_avi makes of them, either a
 * whole Video or an exact refusal text. Small helpers nest into a file: a video format goes into a
 * stream list, that into a header list, and that beside a movi list of frames. Accepted clips are
 * compared with a Video put together separately from the same pictures and palettes. The other
 * tests check the refusals, the order of format and data, and the size limit.
 */
#include "orv_convert/avi/avi.hpp"

#include "support/media/avi_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orv_convert::avi {
namespace {

using orv_test::Bytes;
using namespace orv_test::avi;

// The three channels of an entry follow different rules, so a decoder that swapped them would be
// caught. Values wrap at 256: entry 200 is 200, 400 - 256 = 144 and 55.
Bytes rgb_palette(std::size_t entries) {
    Bytes p(entries * 3);
    for (std::size_t i = 0; i < entries; ++i) {
        p[3 * i] = static_cast<std::uint8_t>(i);
        p[3 * i + 1] = static_cast<std::uint8_t>(2 * i);
        p[3 * i + 2] = static_cast<std::uint8_t>(255 - i);
    }
    return p;
}

// Each pixel is below 16, so a picture fits the 16-colour palette. The i / width term makes the
// rows of a 4x3 picture differ, which shows up a wrong row order. With seed 1, pixel 5 is (5 + 31
// + 1) % 16 = 5. Seeds 16 apart give the same picture, so the frames of one clip need closer
// seeds.
Bytes picture(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
    Bytes px(std::size_t{width} * height);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i + seed * 31 + i / width) % 16);
    return px;
}

// 4x3 frames, 16 colours, no sound.
VideoFormat small_format() { return VideoFormat{4, 3, rgb_palette(16), 16}; }

// The strh comes before the strf because the decoder reads a strf by the stream type it has
// already seen; a strf alone is skipped, as the refusal for an unknown stream shows.
Bytes video_list(const VideoFormat& f) { return list("strl", {stream_header("vids"), video_format(f)}); }
Bytes header(std::uint32_t period, const VideoFormat& f) { return list("hdrl", {main_header(period), video_list(f)}); }
Bytes movie(std::vector<Bytes> chunks) { return list("movi", chunks); }
Bytes frame0(std::uint8_t seed) { return frame("00dc", 4, picture(4, 3, seed)); }

// The palette of a video with the given leading entries and black after them.
std::array<std::uint8_t, 768> palette_of(const Bytes& rgb) {
    // The zero fill supplies the black entries. Nothing checks the length, so rgb may hold at most
    // 768 bytes; 16 colours fill 48 and leave 720 zero.
    std::array<std::uint8_t, 768> p{};
    std::copy(rgb.begin(), rgb.end(), p.begin());
    return p;
}

Video small_video(std::vector<std::uint8_t> seeds, std::uint32_t period = 66667) {
    Video v;
    v.palette = palette_of(rgb_palette(16));
    for (std::uint8_t s : seeds) v.frames.push_back(picture(4, 3, s));
    v.width = 4;
    v.height = 3;
    v.frame_period = period;
    return v;
}

struct Decoded {
    const char* label;
    std::function<Bytes()> file;
    std::function<Video()> video;
};

TEST(DecodeAvi, Clips) {
    const Decoded kCases[] = {
        {"two frames with sound of streams 0 and 1, 16 colours and 240 black",
         [] {
             // Sound chunks are joined in file order whatever their stream number, so 01wb and
             // 00wb give one run of six bytes. The idx1 chunk after the frames has no effect on
             // the result.
             return riff({list("hdrl", {main_header(100000), video_list(small_format()),
                                        list("strl", {stream_header("auds"), audio_format({1, 2, 11025, 16})})}),
                          movie({frame0(1), chunk("01wb", {1, 2, 3, 4}), frame0(2), chunk("00wb", {5, 6})}),
                          chunk("idx1", Bytes(32, 0))});
         },
         [] {
             Video v = small_video({1, 2}, 100000);
             v.audio = Audio{{1, 2, 3, 4, 5, 6}, 11025, 2, 16};
             return v;
         }},
        {"the builder's whole clip, 318 pixels wide: rows of 318 bytes",
         [] {
             Clip c;
             c.video = VideoFormat{318, 2, rgb_palette(256), 0};
             c.frames = {picture(318, 2, 0), picture(318, 2, 1), picture(318, 2, 2)};
             c.audio = AudioFormat{};
             // The chunks of 7 and 5 bytes are followed by a pad byte in the file, which must not
             // end up in the sound: 7 + 5 + 6 = 18 bytes are expected.
             c.sound = {Bytes(7, 0x80), Bytes(5, 0x81), Bytes(6, 0x82)};
             return clip(c);
         },
         [] {
             Video v;
             v.palette = palette_of(rgb_palette(256));
             v.frames = {picture(318, 2, 0), picture(318, 2, 1), picture(318, 2, 2)};
             Bytes sound(7, 0x80);
             sound.insert(sound.end(), 5, 0x81);
             sound.insert(sound.end(), 6, 0x82);
             v.audio = Audio{sound, 22050, 1, 8};
             v.width = 318;
             v.height = 2;
             v.frame_period = 66667;
             return v;
         }},
        {"odd chunks are padded; other chunks, lists and streams are skipped",
         [] {
             // The three-byte JUNK chunk puts what follows one byte off unless its pad byte is
             // skipped. The one-byte strf of the txts stream is too short for a format and passes
             // only because that stream is ignored. The 01dc chunk has the 12 bytes of a proper
             // frame, so its stream number alone keeps it out.
             return riff({chunk("JUNK", {1, 2, 3}),
                          list("hdrl", {main_header(5), chunk("JUNK", {9}), list("odml", {chunk("dmlh", Bytes(4, 0))}),
                                        list("strl", {stream_header("txts"), chunk("strf", {1}), chunk("strn", {'a', 0, 'b'})}),
                                        video_list(small_format())}),
                          list("INFO", {chunk("ISFT", {'x'})}),
                          movie({chunk("00pc", {0, 1, 0, 0, 1, 2, 3, 0}), frame0(3), chunk("01dc", Bytes(12, 7)),
                                 chunk("ix00", {1})})});
         },
         [] { return small_video({3}, 5); }},
        {"frames inside rec lists",
         [] {
             // The frame order is that of the file, across the rec lists and the plain frame after
             // them. No audio stream was declared, so the 01wb byte is dropped without an error.
             return riff({header(40000, small_format()),
                          movie({list("rec ", {frame0(1), chunk("01wb", {9})}), list("rec ", {frame0(2)}), frame0(3)})});
         },
         [] { return small_video({1, 2, 3}, 40000); }},
        {"a later avih and a later video format replace the earlier",
         [] {
             // The frame has 12 bytes, enough for the later 4x3 format but not for the 64 of the
             // earlier 8x8 one, so using the wrong format would end in a refusal.
             VideoFormat other = small_format();
             other.palette = rgb_palette(2);
             other.colours_used = 2;
             return riff({header(1, VideoFormat{8, 8, rgb_palette(256), 0}),
                          list("hdrl", {main_header(2), video_list(other)}), movie({frame0(4)})});
         },
         [] {
             Video v = small_video({4}, 2);
             v.palette = palette_of(rgb_palette(2));
             return v;
         }},
        {"colours used above 256 count as 256",
         [] {
             // Without the cap, 1000 entries would be looked for where only 256 are stored, and
             // the palette would be refused as truncated.
             VideoFormat f = small_format();
             f.palette = rgb_palette(256);
             f.colours_used = 1000;
             return riff({header(9, f), movie({frame0(0)})});
         },
         [] {
             Video v = small_video({0}, 9);
             v.palette = palette_of(rgb_palette(256));
             return v;
         }},
        {"a frame chunk with bytes after the frame, its size running past the end",
         [] {
             // Only the 12 bytes of the 4x3 frame count. The chunk has to come last, so that its
             // size of 200 runs past the end of the file and not over another chunk.
             Bytes f = frame("00db", 4, picture(4, 3, 5));
             f.insert(f.end(), {0xAA, 0xBB});
             f[4] = 200;  // declared 200 bytes; the file ends after 14
             return riff({header(7, small_format()), movie({frame0(1), f})});
         },
         [] { return small_video({1, 5}, 7); }},
        {"a short strh makes the stream unknown: its strf is skipped",
         [] {
             // The second strh clears the vids type that the first one set. Were the strf after it
             // still read as video, 8x8 would replace 4x3 and the 12-byte frame would be too
             // short.
             return riff({list("hdrl", {main_header(3), video_list(small_format()),
                                        list("strl", {stream_header("vids"), chunk("strh", {'v'}),
                                                      video_format(VideoFormat{8, 8, rgb_palette(3), 3})})}),
                          movie({frame0(6)})});
         },
         [] { return small_video({6}, 3); }},
    };
    for (const Decoded& c : kCases) {
        auto video = decode_avi(c.file());
        ASSERT_TRUE(video.ok()) << c.label << ": " << video.error().text;
        EXPECT_EQ(*video, c.video()) << c.label;
        // The promise of every decoded clip: each frame holds width x height indices.
        for (const auto& f : video->frames) EXPECT_EQ(f.size(), std::size_t{video->width} * video->height) << c.label;
    }
}

// A video format after the frames would give the clip a size its frames do not have: a 2x2
// clip with one frame, then a second header list of 640x640, 388 bytes in all.
TEST(DecodeAvi, AFormatAfterTheDataIsRefused) {
    const VideoFormat two{2, 2, rgb_palette(2), 2};
    const VideoFormat large{640, 640, rgb_palette(2), 2};
    const Bytes file = riff({list("hdrl", {main_header(1), video_list(two)}), movie({frame("00dc", 2, {1, 2, 3, 4})}),
                             list("hdrl", {video_list(large)})});
    // The second format asks for 640 * 640 = 409600 indices a frame while the only frame has 4, so
    // code that relied on width and height would read far past it.
    ASSERT_EQ(file.size(), 388u);
    auto video = decode_avi(file);
    ASSERT_FALSE(video.ok());
    EXPECT_EQ(video.error().text, "AVI has a video format after its data");

    // Also when a second data list follows it; before the data a later format still wins.
    const Bytes twice = riff({header(1, two), movie({frame("00dc", 2, {1, 2, 3, 4})}), list("hdrl", {video_list(large)}),
                              movie({frame("00dc", 640, Bytes(640 * 640, 5))})});
    video = decode_avi(twice);
    ASSERT_FALSE(video.ok());
    EXPECT_EQ(video.error().text, "AVI has a video format after its data");
}

struct Refused {
    const char* label;
    std::function<Bytes()> file;
    std::string error;
};

// A well-formed file whose video format is `f`.
Bytes with_format(const VideoFormat& f) { return riff({header(66667, f), movie({frame0(0)})}); }
// The file of the small video format after a change.
std::function<Bytes()> format_where(std::function<void(VideoFormat&)> change) {
    // The change is captured by value, because the returned function is called later, when the
    // parameter no longer exists.
    return [change] {
        VideoFormat f = small_format();
        change(f);
        return with_format(f);
    };
}
Bytes with_audio(const Bytes& strf) {
    return riff({list("hdrl", {main_header(1), video_list(small_format()), list("strl", {stream_header("auds"), strf})}),
                 movie({frame0(0)})});
}
// A file whose video stream has the given format chunk.
Bytes with_strf(const Bytes& strf) {
    return riff({list("hdrl", {main_header(1), list("strl", {stream_header("vids"), strf})}), movie({frame0(0)})});
}
// The chunk with only its first `data_bytes` bytes of data, its size field saying so.
Bytes cut_chunk(Bytes chunk, std::size_t data_bytes) {
    // The 8 bytes are the chunk's id and size. Only the lowest size byte is written, so data_bytes
    // must be below 256 and the chunk must start with fewer than 256 bytes of data, or the upper
    // size bytes would be left wrong.
    chunk.resize(8 + data_bytes);
    chunk[4] = static_cast<std::uint8_t>(data_bytes);
    return chunk;
}

TEST(DecodeAvi, Refusals) {
    // The cut formats end one byte short of a field's end: 19 bytes stop within the compression
    // field at 16 to 19, 35 within the colours used at 32 to 35, and the audio format's 15 within
    // the bits per sample at 14 and 15.
    const std::string kTruncated = "AVI header is truncated";
    const Refused kCases[] = {
        {"eleven bytes", [] { return Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I'}; }, "not a RIFF AVI file"},
        {"RIFX", [] { Bytes b = with_format(small_format()); b[3] = 'X'; return b; }, "not a RIFF AVI file"},
        {"a WAVE form", [] { Bytes b = with_format(small_format()); std::copy_n("WAVE", 4, b.begin() + 8); return b; },
         "not a RIFF AVI file"},
        {"avih of 3 bytes", [] { return riff({list("hdrl", {chunk("avih", {1, 2, 3})})}); }, kTruncated},
        {"video format of 19 bytes", [] { return with_strf(cut_chunk(video_format(small_format()), 19)); }, kTruncated},
        {"16-bit video", format_where([](VideoFormat& f) { f.bits = 16; }),
         "AVI video is not uncompressed 8-bit DIB (16 bits, compression 0x0)"},
        {"RLE8 video", format_where([](VideoFormat& f) { f.compression = 1; }),
         "AVI video is not uncompressed 8-bit DIB (8 bits, compression 0x1)"},
        {"top-down video", format_where([](VideoFormat& f) { f.height = -3; }), "AVI video is not a bottom-up DIB"},
        {"height 0", format_where([](VideoFormat& f) { f.height = 0; }), "AVI video is not a bottom-up DIB"},
        {"641 pixels wide", format_where([](VideoFormat& f) { f.width = 641; f.height = 200; }),
         "AVI video size 641x200 is out of range"},
        {"width 0", format_where([](VideoFormat& f) { f.width = 0; }), "AVI video size 0x3 is out of range"},
        {"width -4", format_where([](VideoFormat& f) { f.width = -4; }), "AVI video size -4x3 is out of range"},
        {"641 rows", format_where([](VideoFormat& f) { f.height = 641; }), "AVI video size 4x641 is out of range"},
        {"video format of 35 bytes", [] { return with_strf(cut_chunk(video_format(small_format()), 35)); }, kTruncated},
        {"15 of 16 palette entries", format_where([](VideoFormat& f) { f.palette = rgb_palette(15); }),
         "AVI palette is truncated"},
        {"audio format of 15 bytes", [] { return with_audio(cut_chunk(audio_format({}), 15)); }, kTruncated},
        {"ADPCM sound", [] { return with_audio(audio_format({2, 1, 22050, 4})); },
         "AVI audio is not PCM (format 2, 1 channels, 4 bits)"},
        {"no channels", [] { return with_audio(audio_format({1, 0, 22050, 8})); },
         "AVI audio is not PCM (format 1, 0 channels, 8 bits)"},
        {"12-bit sound", [] { return with_audio(audio_format({1, 2, 22050, 12})); },
         "AVI audio is not PCM (format 1, 2 channels, 12 bits)"},
        {"movi before hdrl", [] { return riff({movie({frame0(0)}), header(1, small_format())}); },
         "AVI has no video stream before its data"},
        {"no stream at all", [] { return riff({list("hdrl", {main_header(1)})}); }, "AVI has no video stream"},
        {"video format of an unknown stream",
         [] { return riff({list("hdrl", {main_header(1), list("strl", {video_format(small_format())})})}); },
         "AVI has no video stream"},
        {"no movi", [] { return riff({header(1, small_format())}); }, "AVI has no video frames"},
        {"an empty movi", [] { return riff({header(1, small_format()), movie({})}); }, "AVI has no video frames"},
        {"frames of stream 1 only",
         [] { return riff({header(1, small_format()), movie({frame("01dc", 4, picture(4, 3, 0))})}); },
         "AVI has no video frames"},
        {"a frame one byte short", [] { return riff({header(1, small_format()), movie({chunk("00dc", Bytes(11, 0))})}); },
         "AVI video frame is truncated"},
        {"a frame cut by the end of the file",
         [] {
             // The frame chunk has 12 bytes of data and no pad, so dropping the last byte of the
             // file leaves 11 pixels of the 12 needed.
             Bytes b = riff({header(1, small_format()), movie({frame0(0)})});
             b.pop_back();
             return b;
         },
         "AVI video frame is truncated"},
        {"frame period 0", [] { return riff({header(0, small_format()), movie({frame0(0)})}); }, "AVI has no frame rate"},
        {"no avih", [] { return riff({list("hdrl", {video_list(small_format())}), movie({frame0(0)})}); },
         "AVI has no frame rate"},
    };
    for (const Refused& c : kCases) {
        auto video = decode_avi(c.file());
        ASSERT_FALSE(video.ok()) << c.label;
        EXPECT_EQ(video.error().text, c.error) << c.label;
    }
}

// The size limit holds at exactly 32 MiB: a clip padded with a JUNK chunk to the limit
// decodes, one byte more is refused before anything is read.
TEST(DecodeAvi, SizeLimit) {
    Bytes file = riff({header(1, small_format()), movie({frame0(0)})});
    // The 8 bytes are the JUNK chunk's own header. The file size and the limit are both even, so
    // the chunk needs no pad byte, which would push the file past the limit.
    const std::size_t junk = kMaxFileBytes - file.size() - 8;
    const Bytes pad = chunk("JUNK", Bytes(junk, 0));
    file.insert(file.end(), pad.begin(), pad.end());
    ASSERT_EQ(file.size(), kMaxFileBytes);
    auto video = decode_avi(file);
    ASSERT_TRUE(video.ok()) << video.error().text;
    EXPECT_EQ(video->frames.size(), 1u);

    file.push_back(0);
    video = decode_avi(file);
    ASSERT_FALSE(video.ok());
    EXPECT_EQ(video.error().text, "AVI file is larger than the decoder accepts");
}

}  // namespace
}  // namespace orv_convert::avi
