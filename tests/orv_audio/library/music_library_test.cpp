/*
 * Checks how a song index is turned into bytes and then into a parsed song. Images held in memory
 * are asked first, then the folder, where a song may go by one of three spellings of its file
 * name. The tests use real files in a temporary folder and compare error texts exactly, since
 * these name the source that failed. The file system must tell upper case from lower case, or the
 * three spellings would be one file.
 */
#include "orv_audio/library/music_library.hpp"

#include "orvane/temp_folder.hpp"
#include "support/audio/hmp_builder.hpp"

#include <gtest/gtest.h>

namespace orv_audio::library {
namespace {

using orvane::testing_support::TempFolder;
using orv_test::Bytes;
namespace fs = std::filesystem;

// The note makes each image different, so comparing bytes shows which source was read.
Bytes song(std::uint8_t note) {
    orv_test::hmp::Events e;
    e.channel(0, 0x90, note, 100).end_of_track(10);
    return orv_test::hmp::build({2, 0, {e.bytes()}});
}

// Built from iterators, so zero bytes in the image are kept and do not end the string.
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(MusicLibrary, SongNamesJoinTheNumberings) {
    EXPECT_EQ(song_index("qqvolken"), 0u);
    EXPECT_EQ(song_index("BABAYAGA"), 11u);  // the first song of the content cache's numbering
    EXPECT_EQ(song_index("ggofkiev"), 16u);
    EXPECT_EQ(song_index("qqvolken3"), std::nullopt);
}

TEST(MusicLibrary, SourcesAndTheirErrors) {
    TempFolder tmp;
    tmp.write("MUSIC/QQDRAMA.HMP", text_of(song(1)));   // index 3, also held in memory below
    tmp.write("MUSIC/qqrock.hmp", text_of(song(2)));    // index 5, the lower-case name
    tmp.write("MUSIC/qqescape.HMP", text_of(song(3)));  // index 6, the third spelling
    tmp.write("MUSIC/QQATMOSP.HMP", "HMIMIDIP");        // index 1: does not parse
    fs::create_directories(tmp / "MUSIC/QQPARADI.HMP"); // index 7: not a file
    MusicLibrary lib(tmp / "MUSIC");
    lib.insert_hmp(3, song(9));
    // Index 17 is past the last song; the loop below still gets the range error for it.
    lib.insert_hmp(17, song(8));  // ignored

    EXPECT_EQ(lib.source_bytes(3).value(), song(9));  // the folder is not looked at
    EXPECT_EQ(lib.source_bytes(5).value(), song(2));
    EXPECT_EQ(lib.source_bytes(6).value(), song(3));
    EXPECT_EQ(lib.path_for(5), tmp / "MUSIC/qqrock.hmp");
    EXPECT_EQ(lib.path_for(17), std::nullopt);
    EXPECT_TRUE(lib.has_song(3));
    EXPECT_FALSE(lib.has_song(0));

    struct Case {
        std::uint32_t index;
        std::string text;
    };
    const std::string folder = (tmp / "MUSIC").string();
    const Case cases[] = {
        {17, "song index 17 is out of range"},
        {0, "song 0 is missing"},
        {7, folder + "/QQPARADI.HMP: not a regular file"},
    };
    // load passes on the error of source_bytes unchanged, so one table serves both calls.
    for (const Case& c : cases) {
        auto r = lib.source_bytes(c.index);
        ASSERT_FALSE(r.ok()) << c.index;
        EXPECT_EQ(r.error().text, c.text);
        auto l = lib.load(c.index);
        ASSERT_FALSE(l.ok()) << c.index;
        EXPECT_EQ(l.error().text, c.text);
    }

    auto parsed = lib.load(5);
    ASSERT_TRUE(parsed.ok()) << parsed.error().text;
    EXPECT_EQ(parsed->tracks.size(), 1u);
    auto bad_file = lib.load(1);
    ASSERT_FALSE(bad_file.ok());
    EXPECT_EQ(bad_file.error().text, folder + "/QQATMOSP.HMP: HMP image is shorter than its header");
    // The held image now hides the file of the same song, so the error carries a cache label with
    // the song's name in place of a path.
    lib.insert_hmp(1, Bytes{'H'});
    auto bad_held = lib.load(1);
    ASSERT_FALSE(bad_held.ok());
    EXPECT_EQ(bad_held.error().text, "<cache:base:music:qqatmosp>: HMP image is shorter than its header");
}

TEST(MusicLibrary, TheUpperCaseNameComesFirst) {
    TempFolder tmp;
    tmp.write("QQDRAMA.HMP", "upper");
    tmp.write("qqdrama.hmp", "lower");
    tmp.write("qqdrama.HMP", "mixed");
    MusicLibrary lib(tmp.path());
    EXPECT_EQ(lib.path_for(3), tmp / "QQDRAMA.HMP");
    // The same library object is asked again after each removal: path_for looks at the folder on
    // each call and remembers no earlier answer.
    fs::remove(tmp / "QQDRAMA.HMP");
    EXPECT_EQ(lib.path_for(3), tmp / "qqdrama.hmp");
    fs::remove(tmp / "qqdrama.hmp");
    EXPECT_EQ(lib.path_for(3), tmp / "qqdrama.HMP");
}

}  // namespace
}  // namespace orv_audio::library
