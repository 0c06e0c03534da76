/*
 * Builds small HMP images in memory and checks what HmpSong::parse makes of them: events at
 * absolute ticks, track ends and the exact text of a refusal. An image holds a header, a first
 * track that is skipped by searching for its end mark, and then one chunk for each further track.
 * The declared count includes that first track, so an image declaring 4 tracks yields 3. Sound
 * images come from the builder's Song and Events, while damaged ones are patched or joined from
 * raw bytes so that lengths and data can disagree.
 */
#include "orv_core/audio/hmp.hpp"

#include "support/audio/hmp_builder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::hmp {
namespace {

using orv_test::ByteBuilder;
using orv_test::Bytes;
using orv_test::hmp::Events;
using orv_test::hmp::Song;

// Success gives the text "ok", so a damaged image that parses after all shows up as a mismatch in
// the table of refusals.
std::string error_of(const Bytes& image) {
    auto r = HmpSong::parse(image);
    return r ? std::string("ok") : r.error().text;
}

// A song of one track after the header track.
Bytes one_track(const Events& events) { return orv_test::hmp::build(Song{2, 0, {events.bytes()}}); }

TEST(HmpSong, HeaderTrackOnly) {
    // 64 bytes: the magic, the count 1 and an end-of-track pair inside the header.
    Bytes image = orv_test::hmp::build(Song{1, 0x01020304, {}});
    // 64 bytes is the shortest image the parser takes; 63 is refused below. The mark is put at
    // offset 52 because the search for it starts at 48.
    image.resize(64);
    image[52] = 0xFF;
    image[53] = 0x2F;
    auto song = HmpSong::parse(image);
    ASSERT_TRUE(song.ok()) << song.error().text;
    EXPECT_TRUE(song->tracks.empty());
    EXPECT_EQ(song->duration_ticks(), 0u);
    // The declared count still includes the header track, though the list of tracks is empty.
    EXPECT_EQ(song->declared_tracks, 1);
    EXPECT_EQ(song->header_value, 0x01020304u);
    EXPECT_EQ(song->tempo, 0x188000u);
    EXPECT_EQ(song->division, 192);
}

TEST(HmpSong, EventsAndTicks) {
    Events first;
    first.channel(0, 0x90, 60, 100)                         // delta 0
        .raw({0x00, 0x81, 0xC0, 5})                          // delta 0x00 0x81 = 128, a program change
        .raw({0x85, 0x80, 60, 0})                            // delta 5
        .meta(1000, 0x01, {'h', 'i'})
        .end_of_track(2)
        .channel(0, 0x90, 1, 1);                             // after the end: not read
    Events second;
    second.channel(300, 0xE0, 0x00, 0x40).end_of_track(0);
    // A chunk without events is accepted: its track has no events and ends at tick 0.
    Events empty;
    const Bytes image = orv_test::hmp::build(Song{4, 0, {first.bytes(), second.bytes(), empty.bytes()}});
    auto song = HmpSong::parse(image);
    ASSERT_TRUE(song.ok()) << song.error().text;
    ASSERT_EQ(song->tracks.size(), 3u);

    const auto& t = song->tracks[0].events;
    // Ticks are running sums of the deltas: 0, then 0 + 128, 128 + 5 = 133, 133 + 1000 = 1133 and
    // 1133 + 2 = 1135. The program change carries one data byte, so its second is nullopt. The end
    // mark is kept as a meta event, and the note written after it must not appear.
    const std::vector<HmpEvent> want = {
        {0, ChannelMessage{0x90, 60, 100}},
        {128, ChannelMessage{0xC0, 5, std::nullopt}},
        {133, ChannelMessage{0x80, 60, 0}},
        {1133, MetaEvent{0x01, {'h', 'i'}}},
        {1135, MetaEvent{0x2F, {}}},
    };
    EXPECT_EQ(t, want);
    EXPECT_EQ(song->tracks[0].end_tick, 1135u);
    EXPECT_EQ(song->tracks[1].end_tick, 300u);
    EXPECT_TRUE(song->tracks[2].events.empty());
    EXPECT_EQ(song->tracks[2].end_tick, 0u);
    // The song lasts as long as its longest track, the greatest of 1135, 300 and 0, not their sum.
    EXPECT_EQ(song->duration_ticks(), 1135u);
}

TEST(HmpSong, VariableLengthNumbers) {
    struct Case {
        Bytes delta;
        std::uint64_t tick;
    };
    // A delta stores its lowest 7 bits first, and the high bit marks the last byte, the reverse of
    // standard MIDI. So 0x00 0x81 is 0 + 1 * 128 = 128, and four bytes of seven set bits reach the
    // largest value, 0x0FFFFFFF.
    const Case kCases[] = {
        {{0x85}, 5},
        {{0x00, 0x81}, 128},
        {{0x7F, 0x7F, 0x7F, 0xFF}, 0x0FFFFFFF},
    };
    for (const auto& c : kCases) {
        auto song = HmpSong::parse(one_track(Events().raw(c.delta).raw({0xB0, 7, 100})));
        ASSERT_TRUE(song.ok()) << song.error().text;
        EXPECT_EQ(song->tracks[0].events[0].tick, c.tick);
    }
    // A meta length of two bytes in the standard form.
    Bytes long_text(200, 'x');
    // Meta lengths put the highest group first, with the high bit meaning that more follows: 200 =
    // 1 * 128 + 72 is 0x81 0x48. Read in the manner of a delta, 0x81 alone would end the number at
    // 1.
    auto song = HmpSong::parse(one_track(Events().meta(0, 0x01, long_text)));
    ASSERT_TRUE(song.ok()) << song.error().text;
    EXPECT_EQ(std::get<MetaEvent>(song->tracks[0].events[0].kind).data.size(), 200u);
}

TEST(HmpSong, Refusals) {
    // Gives an image with the header track alone, whatever count it declares, so header(2) lacks
    // its one chunk.
    auto header = [](std::uint8_t count) {
        Bytes image = orv_test::hmp::build(Song{count, 0, {}});
        return image;
    };
    Bytes short_image = header(1);
    short_image.resize(63);
    Bytes wrong_magic = header(1);
    wrong_magic[7] = 'Q';
    Bytes no_marker = header(1);
    // Cutting to 64 bytes drops the builder's end mark but keeps a full header, so the parser gets
    // past the size check and fails in its search.
    no_marker.resize(64);
    Bytes marker_before_48 = no_marker;
    marker_before_48[40] = 0xFF;
    marker_before_48[41] = 0x2F;
    Bytes marker_cut = no_marker;
    // The mark needs two bytes, and 0xFF at offset 63 has none after it. The search must stop
    // there rather than look past the image.
    marker_cut[63] = 0xFF;

    const Bytes note = {0x80, 0x90, 60, 100};
    // The length is written as given, not taken from the data, so a case can claim more bytes than
    // it supplies. It counts the 12-byte chunk header too, hence the 12 + n in the table and the
    // refusal of 11.
    auto chunk = [](std::uint32_t length, const Bytes& data) {
        return ByteBuilder().raw(orv_test::hmp::chunk_header(1, length)).raw(data).take();
    };
    // The default count of 2 means the header track and this one chunk; a count of 3 makes the
    // parser look for a second chunk.
    auto with_chunk = [&](const Bytes& c, std::uint8_t count = 2) {
        return ByteBuilder().raw(header(count)).raw(c).take();
    };

    struct Case {
        const char* name;
        Bytes image;
        const char* want;
    };
    // The offset in a delta message counts from the start of the track's data, after the chunk
    // header: the note fills bytes 0 to 3, so the bad delta is at 4. Most event cases start with
    // 0x80, a delta of 0, to bring the parser to the byte under test. A status below 0x80 is
    // refused because no earlier status is carried over.
    const Case kCases[] = {
        {"63 bytes", short_image, "HMP image is shorter than its header"},
        {"wrong magic", wrong_magic, "HMP image does not start with HMIMIDIP"},
        {"count 0", header(0), "HMP image declares no tracks"},
        {"count 65", header(65), "HMP image declares 65 tracks"},
        {"no end mark", no_marker, "HMP first track marker is missing"},
        {"end mark before offset 48 only", marker_before_48, "HMP first track marker is missing"},
        {"0xFF as the last byte", marker_cut, "HMP first track marker is missing"},
        {"chunk header missing", header(2), "HMP track 1 is truncated"},
        {"chunk header cut short", with_chunk(Bytes(11, 0)), "HMP track 1 is truncated"},
        {"chunk size 11", with_chunk(chunk(11, {})), "HMP track 1 has chunk size 11"},
        {"chunk past the end", with_chunk(chunk(12 + 5, note)), "HMP track 1 is truncated"},
        {"second track missing", with_chunk(chunk(12 + 4, note), 3), "HMP track 2 is truncated"},
        {"four delta bytes without an end", with_chunk(chunk(12 + 8, {0x80, 0x90, 1, 1, 0x00, 0x00, 0x00, 0x00})),
         "HMP track 1 has a bad delta at 4"},
        {"delta cut off", with_chunk(chunk(12 + 2, {0x01, 0x02})), "HMP track 1 has a bad delta at 0"},
        {"event byte missing", with_chunk(chunk(12 + 1, {0x80})), "HMP track 1 is truncated"},
        {"note-on without its second data byte", with_chunk(chunk(12 + 3, {0x80, 0x90, 60})), "HMP track 1 is truncated"},
        {"program change without data", with_chunk(chunk(12 + 2, {0x80, 0xC0})), "HMP track 1 is truncated"},
        {"meta type missing", with_chunk(chunk(12 + 2, {0x80, 0xFF})), "HMP track 1 is truncated"},
        {"meta length missing", with_chunk(chunk(12 + 3, {0x80, 0xFF, 0x01})), "HMP track 1 has a bad meta length"},
        {"meta length of five bytes", with_chunk(chunk(12 + 8, {0x80, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01})),
         "HMP track 1 has a bad meta length"},
        {"meta data cut short", with_chunk(chunk(12 + 5, {0x80, 0xFF, 0x01, 0x03, 'a'})), "HMP track 1 is truncated"},
        {"running status", with_chunk(chunk(12 + 2, {0x80, 0x3C})), "HMP track 1 has status 0x3c"},
        {"system exclusive", with_chunk(chunk(12 + 2, {0x80, 0xF0})), "HMP track 1 contains a system-exclusive event"},
        {"system exclusive end", with_chunk(chunk(12 + 2, {0x80, 0xF7})), "HMP track 1 contains a system-exclusive event"},
        {"real-time byte", with_chunk(chunk(12 + 2, {0x80, 0xF8})), "HMP track 1 has status 0xf8"},
        {"undefined 0xFE", with_chunk(chunk(12 + 2, {0x80, 0xFE})), "HMP track 1 has status 0xfe"},
        {"data byte 0", with_chunk(chunk(12 + 2, {0x80, 0x00})), "HMP track 1 has status 0x00"},
    };
    for (const auto& c : kCases) EXPECT_EQ(error_of(c.image), c.want) << c.name;
}

TEST(HmpSong, ChunksFollowTheFirstEndMark) {
    // The end mark is found where it first stands at or after offset 48, even past the
    // 64-byte header; the chunk begins 3 bytes after its 0xFF.
    Bytes image = orv_test::hmp::build(Song{2, 0, {}});
    image.resize(64);
    ByteBuilder b;
    // After the 64-byte header, 0x11 and 0x22 take offsets 64 and 65, so 0xFF stands at 66 and the
    // chunk starts at 66 + 3 = 69.
    b.raw(image).raw({0x11, 0x22, 0xFF, 0x2F, 0x00});
    b.raw(orv_test::hmp::chunk_header(1, 16)).raw({0x80, 0x90, 60, 100});
    auto song = HmpSong::parse(b.bytes());
    ASSERT_TRUE(song.ok()) << song.error().text;
    ASSERT_EQ(song->tracks.size(), 1u);
    // The chunk has no end-of-track event; its track simply ends where its 16 - 12 = 4 data bytes
    // run out.
    EXPECT_EQ(song->tracks[0].events.size(), 1u);

    // Data bytes are taken without a range check.
    auto loose = HmpSong::parse(one_track(Events().channel(0, 0xB0, 0xFF, 0x80)));
    ASSERT_TRUE(loose.ok());
    // The 0xFF here stands where a data byte is due, so it must not be taken for the start of a
    // meta event.
    EXPECT_EQ(std::get<ChannelMessage>(loose->tracks[0].events[0].kind), (ChannelMessage{0xB0, 0xFF, 0x80}));
}

}  // namespace
}  // namespace orv_core::hmp
