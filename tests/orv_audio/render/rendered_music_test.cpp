/*
 * Tests the music pack from three sides: its byte layout, the building of a pack from songs, and
 * the cache of rendered WAV files behind prepare. Hand-built images go through the reader, and the
 * writer's output is read back. The building and cache tests share a fixture with a temporary
 * folder, a SoundFont named through the environment and a fake synthesizer whose count of
 * instances shows whether anything was rendered. That count and the folder listings are the main
 * evidence, so tests that must render from scratch use a root folder of their own.
 */
#include "orv_audio/render/rendered_music.hpp"

#include "orv_audio/render/render_song.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orvane/temp_folder.hpp"
#include "support/audio/fake_synthesizer.hpp"
#include "support/audio/hmp_builder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace orv_audio::render {
namespace {

using orv_test::ByteBuilder;
using orv_test::Bytes;
using orv_test::audio::FakeMaker;
using orvane::testing_support::read_file;
using orvane::testing_support::TempFolder;
namespace fs = std::filesystem;

// --- music.bin images -------------------------------------------------------------------

struct Entry {
    // An entry takes 20 bytes in the image: a 4-byte index, then offset and count as 8 bytes each.
    // The offset is in bytes from the start of the file, the count in 16-bit samples.
    std::uint32_t index;
    std::uint64_t offset, count;
};

// A header, the given directory entries and `data_bytes` bytes of samples (value: offset / 2).
Bytes pack(const std::vector<Entry>& entries, std::size_t data_bytes, std::uint32_t version = 1, std::uint32_t rate = 22050,
           std::uint32_t count = 17) {
    // `count` only changes the number in the header; the entries written are those passed in, so
    // the two can be made to disagree.
    ByteBuilder b;
    b.text("ORVMUSC").u8(0).u32(version).u32(rate).u32(count);
    // The 64-bit fields go out as two 32-bit halves, low half first.
    for (const Entry& e : entries)
        b.u32(e.index).u32(static_cast<std::uint32_t>(e.offset)).u32(static_cast<std::uint32_t>(e.offset >> 32))
            .u32(static_cast<std::uint32_t>(e.count)).u32(static_cast<std::uint32_t>(e.count >> 32));
    // The first sample lies at byte 360, hence 180. A value read back tells where it came from:
    // 182 can only be from byte 364.
    for (std::size_t i = 0; i < data_bytes / 2; ++i) b.u16(static_cast<std::uint16_t>(180 + i));
    return b.take();
}

// Entries for indexes 0..16, track i of 1 + i samples, back to back.
std::vector<Entry> directory() {
    std::vector<Entry> d;
    // The header takes 8 + 3 x 4 = 20 bytes and the directory 17 x 20 = 340, so samples can start
    // at 360.
    std::uint64_t offset = 360;
    for (std::uint32_t i = 0; i < 17; ++i) {
        d.push_back({i, offset, 1 + i});
        offset += 2 * (1 + i);
    }
    return d;
}
// Track lengths 1 to 17 add up to 153 samples, or 306 bytes, which makes a full image 666 bytes
// long.
constexpr std::size_t kDataBytes = 2 * (17 * 18 / 2);

std::string load_error(const Bytes& image) {
    TempFolder tmp;
    const fs::path p = tmp.write("music.bin", std::string(image.begin(), image.end()));
    auto r = RenderedMusic::load_music_bin(p);
    return r ? "ok" : r.error().text;
}

TEST(MusicBin, ReaderRefusals) {
    // Replaces one directory entry and leaves the other sixteen valid, so the refusal must come
    // from that entry.
    auto with = [](std::size_t entry, Entry e) {
        std::vector<Entry> d = directory();
        d[entry] = e;
        return pack(d, kDataBytes);
    };
    Bytes wrong_magic = pack(directory(), kDataBytes);
    // Byte 7 is the zero after the seven letters; it belongs to the magic and is compared too.
    wrong_magic[7] = 'X';
    // Every track the whole data: the third goes past the file's size.
    std::vector<Entry> whole(17);
    // Each track is valid alone. Two of them make 612 bytes, within the file's 666; the third
    // brings the sum to 918.
    for (std::uint32_t i = 0; i < 17; ++i) whole[i] = {i, 360, kDataBytes / 2};
    Bytes short_directory = pack(directory(), 0);
    short_directory.resize(359);
    struct Case {
        const char* what;
        Bytes image;
        std::string text;
    };
    // Most cases sit right at a limit. A count of 2^63 wraps to 0 when doubled to bytes; offset
    // 2^64 - 5 plus 6 bytes wraps to 1. Offset 358 is refused though its sample ends at 360,
    // because it starts in the directory. The last track starts at 664 and needs 4 bytes, two more
    // than the file has.
    const Case cases[] = {
        {"19 bytes", Bytes(19, 0), "invalid music.bin header"},
        {"magic", wrong_magic, "invalid music.bin header"},
        {"version", pack(directory(), kDataBytes, 2), "unsupported music.bin version 2"},
        {"rate", pack(directory(), kDataBytes, 1, 44100), "unsupported music.bin sample rate 44100"},
        {"count", pack(directory(), kDataBytes, 1, 22050, 16), "music.bin contains 16 of 17 tracks"},
        {"359 bytes", short_directory, "truncated music.bin directory"},
        {"index 3 twice", with(4, {3, 400, 1}), "invalid or duplicate music.bin track index 3"},
        {"index 17", with(0, {17, 400, 1}), "invalid or duplicate music.bin track index 17"},
        {"length top bit", with(2, {2, 400, std::uint64_t{1} << 63}), "music.bin track length overflow"},
        {"boundary", with(2, {2, ~std::uint64_t{0} - 4, 3}), "music.bin track boundary overflow"},
        {"track 5 empty", with(5, {5, 400, 0}), "invalid music.bin data range for track 5"},
        {"inside the directory", with(6, {6, 358, 1}), "invalid music.bin data range for track 6"},
        {"past the end", with(16, {16, 360 + kDataBytes - 2, 2}), "invalid music.bin data range for track 16"},
        {"overlaps past the file's size", pack(whole, kDataBytes),
         "music.bin tracks hold more samples than the file at track 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(load_error(c.image), c.text) << c.what;

    TempFolder tmp;
    auto missing = RenderedMusic::load_music_bin(tmp / "music.bin");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "read " + (tmp / "music.bin").string() + ": No such file or directory");
}

TEST(MusicBin, TracksMayOverlapAndComeInAnyOrder) {
    std::vector<Entry> d;
    // Offsets cycle through 360, 362 and 364 with two samples each, so four samples of data serve
    // all the tracks. Their lengths sum to 68 bytes, below the file's 368, which keeps the limit
    // on total samples out of play.
    for (std::uint32_t i = 0; i < 17; ++i) d.push_back({16 - i, 360 + 2 * (i % 3), 2});
    auto music = parse_music_bin(pack(d, 8));
    ASSERT_TRUE(music.ok()) << music.error().text;
    EXPECT_EQ(*music->tracks.at(16), (std::vector<std::int16_t>{180, 181}));
    EXPECT_EQ(*music->tracks.at(15), (std::vector<std::int16_t>{181, 182}));
}

RenderedMusic tracks(std::uint32_t n) {
    RenderedMusic m;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::vector<std::int16_t> s(1 + i);
        // Track i counts up from -1000 x i, so tracks differ in content as well as length, and
        // negative samples make the round trip: track 16 runs from -16000 to -15984.
        for (std::size_t k = 0; k < s.size(); ++k) s[k] = static_cast<std::int16_t>(-1000 * static_cast<int>(i) + static_cast<int>(k));
        m.tracks[i] = std::make_shared<const std::vector<std::int16_t>>(std::move(s));
    }
    return m;
}

TEST(MusicBin, WriterAndReaderAgree) {
    const RenderedMusic m = tracks(17);
    auto image = music_bin_image(m);
    ASSERT_TRUE(image.ok()) << image.error().text;
    EXPECT_EQ(image->size(), 360 + kDataBytes);
    // The image must be allocated once at its final size, with no growth while it is written.
    EXPECT_EQ(image->capacity(), image->size());
    auto back = parse_music_bin(*image);
    ASSERT_TRUE(back.ok()) << back.error().text;
    for (std::uint32_t i = 0; i < 17; ++i) EXPECT_EQ(*back->tracks.at(i), *m.tracks.at(i)) << i;

    RenderedMusic gap = tracks(17);
    gap.tracks.erase(4);
    auto r = music_bin_image(gap);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, "music.bin is missing track 4");
}

// --- rendering with a fake synthesizer --------------------------------------------------

// Song i: one note of key 40 + i (or `keys[i]`), ending at tick 96 + i.
library::MusicLibrary songs(std::uint32_t count = 17, std::map<std::uint32_t, std::uint8_t> keys = {}) {
    library::MusicLibrary lib;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t key = keys.contains(i) ? keys[i] : static_cast<std::uint8_t>(40 + i);
        // The first argument of each call is the delay since the event before, so the end of track
        // falls on the same tick as the note-off.
        orv_test::hmp::Events e;
        e.channel(0, 0x90, key, 100).channel(96 + i, 0x80, key, 0).end_of_track(0);
        lib.insert_hmp(i, orv_test::hmp::build({2, 0, {e.bytes()}}));
    }
    return lib;
}

// A SoundFont named by ORV_SOUNDFONT for the life of the object.
class SoundFontOverride {
public:
    // The destructor unsets the variable and does not bring back an earlier value. An override
    // made while another is alive must therefore be the last one its test relies on.
    explicit SoundFontOverride(const fs::path& file) { ::setenv("ORV_SOUNDFONT", file.c_str(), 1); }
    ~SoundFontOverride() { ::unsetenv("ORV_SOUNDFONT"); }
};

// The order of members matters: `font` writes its file into `tmp`, so `tmp` has to be built first
// and destroyed last.
struct Rendering {
    TempFolder tmp;
    SoundFontOverride font{tmp.write("font-a.sf2", "a small SoundFont")};
    FakeMaker fake;
    std::vector<std::string> lines;
    // The callback holds `this`, so the options must not outlive the fixture. It appends without a
    // lock and counts on progress being reported by one thread at a time, also with several
    // workers.
    RenderOptions options(unsigned workers = 1) {
        return {workers, fake.maker(), [this](const std::string& l) { lines.push_back(l); }};
    }
};

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorting also puts cache files in song order, since their
    // names begin with a two-digit index.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(EnsureMusicBin, AnExistingPackIsLeftAlone) {
    Rendering r;
    // An empty file is no valid pack, so a result of false shows that existence alone decides and
    // the content is not read.
    const fs::path pack = r.tmp.write("root/music.bin", "");
    auto done = RenderedMusic::ensure_music_bin(songs(), pack, r.options());
    ASSERT_TRUE(done.ok()) << done.error().text;
    EXPECT_FALSE(*done);
    EXPECT_EQ(fs::file_size(pack), 0u);
    EXPECT_EQ(*r.fake.made, 0);
    EXPECT_EQ(entries(r.tmp / "root"), std::vector<std::string>{"music.bin"});
}

TEST(EnsureMusicBin, SixteenSongsMakeNoPack) {
    Rendering r;
    const fs::path pack = r.tmp / "root/music.bin";
    // While the songs render, a link to a folder outside is planted in the working folder:
    // removing the working folder removes the link, not what it leads to.
    const fs::path outside = r.tmp.write("outside/keep.txt", "kept").parent_path();
    RenderOptions options = r.options();
    // The capture copies the old maker before the assignment replaces it; calling
    // options.make_synthesizer inside would make the lambda call itself.
    options.make_synthesizer = [&, make = options.make_synthesizer](const SoundFont& font) {
        for (const auto& e : fs::directory_iterator(r.tmp / "root"))
            if (e.path().filename().string().starts_with(".music-render-") && !fs::exists(e.path() / "link"))
                fs::create_directory_symlink(outside, e.path() / "link");
        return make(font);
    };
    auto done = RenderedMusic::ensure_music_bin(songs(16), pack, options);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().text, "cannot build music.bin: found 16 of 17 songs");
    EXPECT_EQ(r.lines.size(), 16u);  // the others were rendered
    EXPECT_EQ(entries(r.tmp / "root"), std::vector<std::string>{});  // no pack, no working folder
    EXPECT_EQ(read_file(outside / "keep.txt"), "kept");
}

TEST(EnsureMusicBin, WritesThePackOnceAndLeavesNothingElse) {
    Rendering r;
    const fs::path pack = r.tmp / "new/root/music.bin";  // the folders are made
    // The result is true when this call wrote the pack and false when one was already there.
    auto done = RenderedMusic::ensure_music_bin(songs(), pack, r.options(4));
    ASSERT_TRUE(done.ok()) << done.error().text;
    EXPECT_TRUE(*done);
    EXPECT_EQ(entries(r.tmp / "new/root"), std::vector<std::string>{"music.bin"});
    auto music = RenderedMusic::load_music_bin(pack);
    ASSERT_TRUE(music.ok()) << music.error().text;
    // Ties the pack to render_song's timing: song 0 ends at tick 96, frame 17,702, and with a
    // second of tail has 39,752 samples.
    for (std::uint32_t i = 0; i < 17; ++i)
        EXPECT_EQ(music->tracks.at(i)->size(), static_cast<std::uint64_t>(frame_of_tick(96 + i, 1605632, 192)) + 22050u) << i;

    auto again = RenderedMusic::ensure_music_bin(songs(), pack, r.options());
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(*again);

    // A pack whose folder cannot be made.
    r.tmp.write("file", "x");
    // The parent of this path is a regular file, so creating the folder fails whatever the user's
    // permissions are.
    auto blocked = RenderedMusic::ensure_music_bin(songs(), r.tmp / "file/music.bin", r.options());
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().text, "create music bundle directory: Not a directory");
}

TEST(PrepareMusic, RenderKeysAndTheCache) {
    Rendering r;
    auto first = RenderedMusic::prepare(songs(), r.tmp / "a", r.options());
    ASSERT_TRUE(first.ok()) << first.error().text;
    EXPECT_EQ(*r.fake.made, 1 + 17);  // the one that holds the SoundFont, and one per song
    const std::vector<std::string> keyed = entries(r.tmp / "a/music");
    ASSERT_EQ(keyed.size(), 17u);
    // The key of song 3: the render parameters, its index, the SoundFont's digest, its bytes.
    const auto font_digest = orv_core::sha256::digest(orv_test::bytes_of("a small SoundFont"));
    EXPECT_EQ(keyed[3], "03-" + render_key(3, font_digest, songs().source_bytes(3).value()) + ".wav");
    // Builds the key by hand to pin its recipe. A change to the order or width of these fields
    // would leave existing cache files unused.
    ByteBuilder key_input;
    key_input.text(kRenderParameters).u32(3).raw(font_digest).raw(songs().source_bytes(3).value());
    EXPECT_EQ(render_key(3, font_digest, songs().source_bytes(3).value()), orv_core::sha256::hex(orv_core::sha256::digest(key_input.bytes())));
    std::vector<std::string> want_lines;
    for (std::uint32_t i = 0; i < 17; ++i) want_lines.push_back(orv_core::format("Generating music cache {}/17: {}\n", i + 1, library::kSongNames[i]));
    EXPECT_EQ(r.lines, want_lines);

    // The same songs again: every track comes from the cache, no synthesizer is made.
    *r.fake.made = 0;
    auto cached = RenderedMusic::prepare(songs(), r.tmp / "a", r.options());
    ASSERT_TRUE(cached.ok()) << cached.error().text;
    EXPECT_EQ(*r.fake.made, 0);
    for (std::uint32_t i = 0; i < 17; ++i) EXPECT_EQ(*cached->tracks.at(i), *first->tracks.at(i)) << i;

    // A cache file that does not decode is rendered again and replaced.
    const fs::path spoilt = r.tmp / "a/music" / keyed[5];
    // 30 bytes is less than the 44-byte WAV header, so the file cannot decode although its name
    // still matches the key.
    fs::resize_file(spoilt, 30);
    auto repaired = RenderedMusic::prepare(songs(), r.tmp / "a", r.options());
    ASSERT_TRUE(repaired.ok()) << repaired.error().text;
    // One synthesizer holds the SoundFont and one renders song 5; the other sixteen songs still
    // come from the cache.
    EXPECT_EQ(*r.fake.made, 2);
    EXPECT_EQ(*repaired->tracks.at(5), *first->tracks.at(5));
    EXPECT_EQ(fs::file_size(spoilt), 44 + 2 * first->tracks.at(5)->size());
    // The repaired file keeps its name, and no temporary file stays beside it.
    EXPECT_EQ(entries(r.tmp / "a/music"), keyed);

    // Another SoundFont changes every key.
    SoundFontOverride other(r.tmp.write("font-b.sf2", "another small SoundFont"));
    ASSERT_TRUE(RenderedMusic::prepare(songs(), r.tmp / "b", r.options()).ok());
    const std::vector<std::string> rekeyed = entries(r.tmp / "b/music");
    ASSERT_EQ(rekeyed.size(), 17u);
    for (std::size_t i = 0; i < 17; ++i) {
        // The index prefix, such as "05-", stays the same while the digest after it changes.
        EXPECT_EQ(rekeyed[i].substr(0, 3), keyed[i].substr(0, 3));
        EXPECT_NE(rekeyed[i], keyed[i]);
    }
}

TEST(PrepareMusic, TheOutcomeDoesNotDependOnTheWorkers) {
    Rendering r;
    auto one = RenderedMusic::prepare(songs(), r.tmp / "one", r.options(1));
    // A second root is needed here: in the first one every track would come from the cache and the
    // four workers would render nothing.
    auto four = RenderedMusic::prepare(songs(), r.tmp / "four", r.options(4));
    ASSERT_TRUE(one.ok() && four.ok());
    for (std::uint32_t i = 0; i < 17; ++i) EXPECT_EQ(*one->tracks.at(i), *four->tracks.at(i)) << i;
    EXPECT_EQ(r.lines.size(), 34u);

    // Songs 2 and 9 are refused: the error is song 2's however many workers render.
    r.fake.refuse_key = 99;
    // Song 9 may fail before song 2 when several workers run, yet the lowest index must be
    // reported. In the text, 63 is key 99 and 64 is velocity 100, both in hexadecimal.
    for (unsigned workers : {1u, 3u, 8u}) {
        auto failed = RenderedMusic::prepare(songs(17, {{2, 99}, {9, 99}}), r.tmp / orv_core::format("w{}", workers), r.options(workers));
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error().text, "render song qqtravel: send MIDI event 90 63 64 while rendering: refused by the fake synthesizer")
            << workers;
    }
}

TEST(PrepareMusic, ErrorsBeforeRendering) {
    Rendering r;
    library::MusicLibrary bad = songs();
    // Replaces song 3 with two bytes, too short for an HMP header; the error names the song, not
    // its index.
    bad.insert_hmp(3, Bytes{'H', 'M'});
    auto parse = RenderedMusic::prepare(bad, r.tmp / "p", r.options());
    ASSERT_FALSE(parse.ok());
    EXPECT_EQ(parse.error().text, "parse song qqdrama: HMP image is shorter than its header");

    SoundFontOverride gone(r.tmp / "missing.sf2");
    auto font = RenderedMusic::prepare(songs(), r.tmp / "p", r.options());
    ASSERT_FALSE(font.ok());
    EXPECT_EQ(font.error().text, "read SoundFont override " + (r.tmp / "missing.sf2").string() + ": No such file or directory");
    // The count covers both calls: neither a bad song nor an unreadable SoundFont gets as far as
    // making a synthesizer.
    EXPECT_EQ(*r.fake.made, 0);
}

}  // namespace
}  // namespace orv_audio::render
