// The synthetic installation of the test support: written to a folder, it passes the
// inspection with release tables made from it, every recorded file reads back unchanged,
// and every picture, effect, song and clip goes through the converter or reader that the
// cache build and the game run on it.
#include "orv_content/cache/catalogue.hpp"
#include "orv_content/cache/payload_check.hpp"
#include "orv_convert/avi/avi.hpp"
#include "orv_convert/media/bmp.hpp"
#include "orv_convert/media/wav.hpp"
#include "orv_tools/installation/external.hpp"
#include "orv_tools/installation/report.hpp"
#include "support/install/installation.hpp"
#include "support/media/png_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace orv_tools {
namespace {

namespace fs = std::filesystem;
namespace install = orv_test::install;
using orv_test::Bytes;

// The executable and MISSION.DAT come from the executable builder; here they are stand-ins
// that only the inspection's size and digest checks look at.
const Bytes kExecutable = orv_test::bytes_of("MZ stand-in executable of the installation test");
const Bytes kMissions = orv_test::bytes_of("stand-in missions");

// Owns a fresh temporary directory for one test case. The constructor creates it, the destructor
// removes the whole tree, and game() names a child that nothing here creates, so write_game starts
// from a path that does not exist yet.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "orv-install-XXXXXX").string();
        // mkdtemp replaces the six X's in place and returns the same buffer, so the pattern has to
        // be a writable string; the path keeps its own copy of the text.
        root_ = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the test program.
        fs::remove_all(root_, ec);
    }
    // A copy would name the same directory, and the first of the two to be destroyed would delete
    // it under the other.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    fs::path game() const { return root_ / "game"; }

private:
    fs::path root_;
};

// Keeps the order and any repeats of the diagnostics, so comparing the result with a list checks
// both.
std::vector<std::string> codes_of(const Inspection& r) {
    std::vector<std::string> codes;
    for (const Diagnostic& d : r.diagnostics) codes.push_back(d.code);
    return codes;
}

TEST(SyntheticInstallation, PassesTheInspectionAndReadsBack) {
    struct Case {
        const char* label;
        install::Options options;
        const char* profile;
        std::vector<std::string> codes;
        std::uint64_t videos;
    };
    // The second case has no clip: the video count drops from 1 to 0 and no_video_media follows
    // inspection_only, yet the inspection still has to pass.
    const Case kCases[] = {
        {"CD layout with videos", {"VESSAMND.EXE", true}, "orv-cd-1.01-en", {"inspection_only"}, 1},
        {"floppy layout as VESSAMND.DAT, no DATA folder", {"VESSAMND.DAT", false}, "orv-floppy-1.02-en",
         {"inspection_only", "no_video_media"}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        Folder folder;
        ASSERT_TRUE(install::write_game(folder.game(), kExecutable, kMissions, c.options).ok());
        // The tables come from the same two byte strings that write_game has just stored, under
        // the profile id that the case expects back.
        const install::Recognition recognition({{c.profile, &kExecutable}}, kMissions);
        auto report = inspect_game(folder.game(), recognition.tables());
        ASSERT_TRUE(report.ok()) << report.error().text;
        EXPECT_TRUE(report->passed);
        ASSERT_TRUE(report->profile.has_value());
        EXPECT_EQ(report->profile->id, c.profile);
        EXPECT_EQ(codes_of(*report), c.codes);
        EXPECT_EQ(report->video_count, c.videos);

        // Every file but the clip (which the inspection only counts) is recorded with the
        // builder's bytes, and reads back unchanged.
        std::vector<install::File> want = install::game_files(kExecutable, kMissions, c.options);
        std::erase_if(want, [](const install::File& f) { return f.path.starts_with("DATA/"); });
        // Equal sizes must hold before the loop, which indexes both lists with one counter and so
        // also requires the builder's file order.
        ASSERT_EQ(report->files.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            const FileRecord& record = report->files[i];
            EXPECT_EQ(record.path, want[i].path);
            auto bytes = external::recorded_bytes(folder.game(), record);
            ASSERT_TRUE(bytes.ok()) << bytes.error().text;
            EXPECT_EQ(*bytes, want[i].bytes) << record.path;
        }
        // Two builds from the same input must be equal; otherwise the list compared above could
        // differ from the files written to disk.
        EXPECT_EQ(install::game_files(kExecutable, kMissions, c.options), install::game_files(kExecutable, kMissions, c.options));
    }
}

// The shipped tables recognise no installation, the synthetic one included.
TEST(SyntheticInstallation, ShippedTablesRefuseIt) {
    Folder folder;
    ASSERT_TRUE(install::write_game(folder.game(), kExecutable, kMissions).ok());
    auto report = inspect_game(folder.game());
    // A refused installation is still a completed inspection: the call returns a report, and the
    // refusal shows in passed, the absent profile and the codes.
    ASSERT_TRUE(report.ok()) << report.error().text;
    EXPECT_FALSE(report->passed);
    EXPECT_FALSE(report->profile.has_value());
    const std::vector<std::string> codes = codes_of(*report);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "unsupported_executable"), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "content_mismatch"), 7);
}

// Size and digest are taken from the payload itself, so they agree by construction and
// validate_payload is left to judge the contents against the kind.
orv_content::CacheFile record(std::string_view path, const Bytes& payload, orv_content::AssetKind kind) {
    return {"base:" + std::string(path), std::string(path), payload.size(), orv_content::digest(payload), kind};
}

TEST(SyntheticInstallation, MediaPassTheConverters) {
    namespace catalogue = orv_content::catalogue;
    using K = orv_content::AssetKind;
    for (std::uint32_t n = 0; n < catalogue::kCockpits; ++n) {
        auto picture = orv_convert::decode_indexed_bmp(install::cabin_bmp(n));
        ASSERT_TRUE(picture.ok()) << n << ": " << picture.error().text;
        auto png = picture->indexed_png();
        ASSERT_TRUE(png.ok()) << n << ": " << png.error().text;
        auto check = orv_content::validate_payload(record("cockpit", *png, K::CabinPng{picture->width, picture->height}), *png);
        EXPECT_TRUE(check.ok()) << n << ": " << check.error().text;
        // The PNG must give back the pixels decoded from the BMP, so the round trip changes none
        // of them.
        EXPECT_EQ(orv_test::png::read(*png)->pixels, picture->pixels) << n;
    }
    for (std::string_view name : catalogue::kEffectNames) {
        const Bytes pcm = install::effect_pcm(name);
        // NOWT is the one effect without samples; its empty PCM must still become a WAV that
        // passes the check.
        EXPECT_EQ(pcm.empty(), name == "NOWT") << name;
        auto wav = orv_convert::pcm16_mono_22050_wav(pcm);
        ASSERT_TRUE(wav.ok()) << name << ": " << wav.error().text;
        auto check = orv_content::validate_payload(record("effect", *wav, K::EffectWav{}), *wav);
        EXPECT_TRUE(check.ok()) << name << ": " << check.error().text;
    }
    for (std::string_view name : catalogue::kSongNames) {
        const Bytes song = install::song_hmp(name);
        auto check = orv_content::validate_payload(record("song", song, K::MusicHmp{*catalogue::song_index(name)}), song);
        EXPECT_TRUE(check.ok()) << name << ": " << check.error().text;
    }
    auto clip = orv_convert::avi::decode_avi(install::video_avi());
    ASSERT_TRUE(clip.ok()) << clip.error().text;
    EXPECT_EQ(clip->frames.size(), 3u);
    EXPECT_EQ(clip->width, 32u);
    ASSERT_TRUE(clip->audio.has_value());
    // 735 bytes of sound for each of the 3 frames, 2205 in total.
    EXPECT_EQ(clip->audio->bytes.size(), 3u * 735);
}

}  // namespace
}  // namespace orv_tools
