// The game-file check: each case of the check with an inspection and a music step made up
// by the test, and real runs on the three synthetic layouts.
#include "orv_launcher/checks/check.hpp"

#include "orv_audio/render/rendered_music.hpp"
#include "orv_convert/embedded/layouts.hpp"
#include "orvane/temp_folder.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

namespace orv_launcher::checks {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Line
// and outside the unnamed one below. Without it a failed comparison would not show the text of the
// lines.
void PrintTo(const Line& line, std::ostream* out) { *out << static_cast<int>(line.tone) << " \"" << line.text << '"'; }

namespace {

namespace fs = std::filesystem;
namespace embedded = orv_convert::embedded;
using orv_tools::Diagnostic;
using orv_tools::Inspection;
using orv_tools::Severity;
using orvane::testing_support::TempFolder;

// A valid pack of 17 short tracks.
void write_pack(const fs::path& pack) {
    orv_audio::render::RenderedMusic music;
    // Every slot gets three samples, since the tests need a pack that reads back as valid and not
    // one that is worth hearing.
    for (std::uint32_t i = 0; i < orv_audio::library::kSongCount; ++i)
        music.tracks[i] = std::make_shared<const std::vector<std::int16_t>>(std::vector<std::int16_t>{1, 2, 3});
    auto image = orv_audio::render::music_bin_image(music);
    // A fatal assertion in a helper returns from the helper alone: the test is marked as failed,
    // yet its body goes on without a pack on disk.
    ASSERT_TRUE(image.ok());
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // check reads them. An ofstream makes no folders, so the parent of the pack path must exist
    // already.
    std::ofstream(pack, std::ios::binary).write(reinterpret_cast<const char*>(image->data()),
                                                static_cast<std::streamsize>(image->size()));
}

// Builds the result of a recognised release. The verdict follows from the findings: one of
// severity Error clears passed, warnings leave it set. A test that wants verdict and findings to
// disagree has to change passed afterwards.
Inspection recognised(std::string_view profile, std::vector<Diagnostic> diagnostics = {}) {
    Inspection i;
    i.profile = orv_tools::ReleaseProfile{std::string(profile), "Label of " + std::string(profile)};
    // The entries stay empty, as the expected reports use just their number, in "48 files
    // fingerprinted".
    i.files.resize(48);
    i.diagnostics = std::move(diagnostics);
    i.passed = true;
    for (const Diagnostic& d : i.diagnostics) i.passed = i.passed && d.severity != Severity::Error;
    return i;
}

// Steps that give the inspection and music outcome the test chooses and count the music
// step's calls.
struct Made {
    orv_core::Result<Inspection> inspection = Inspection{};
    orv_core::Result<bool> music = true;
    // Shared, because the lambda in steps() holds a copy of this pointer: its calls then show up
    // in the Made object that the test still has in hand.
    std::shared_ptr<int> music_calls = std::make_shared<int>(0);

    // The outcomes are copied when this is called. A change to inspection or music reaches only
    // the Steps made after it, which is why the tests call steps() anew for each run.
    Steps steps() const {
        Steps s;
        s.inspect = [inspection = inspection](const fs::path&) { return inspection; };
        s.music = [music = music, calls = music_calls](const orv_audio::library::MusicLibrary&, const fs::path&,
                                                       const ProgressSink& progress) {
            ++*calls;
            // The sink may be empty, so it is tested before it is called.
            if (progress) progress("Generating music cache 1/17: a song\n");
            // No file is written here, even when the outcome is true. A later run with the same
            // pack path therefore finds nothing there and calls the step again.
            return music;
        };
        return s;
    }
};

std::string label(Edition e) { return std::string(edition_label(e)); }

TEST(GameCheck, FolderThatCannotBeInspected) {
    TempFolder tmp;
    Made made;
    made.inspection = orv_core::Error{"/nowhere: game directory does not exist"};
    const Report r = verify_game_and_prepare_music("/nowhere", tmp / "music.bin", made.steps());
    // The error text of the inspection becomes the only line, and no edition is named, as there
    // was no profile to take it from.
    EXPECT_EQ(r, (Report{"Game files not found", {{"/nowhere: game directory does not exist", Tone::Error}}, std::nullopt,
                         Tone::Error}));
    EXPECT_EQ(*made.music_calls, 0);
}

TEST(GameCheck, RecognisedCdWithAnExistingPack) {
    TempFolder tmp;
    write_pack(tmp / "music.bin");
    Made made;
    made.inspection = recognised(embedded::kCdProfile);
    const Report r = verify_game_and_prepare_music(tmp / "game", tmp / "music.bin", made.steps());
    EXPECT_EQ(r.title, "Game files verified");
    EXPECT_EQ(r.status, Tone::Ok);
    EXPECT_EQ(r.edition, std::make_pair(Edition::CdRom, label(Edition::CdRom)));
    EXPECT_EQ(r.lines, (std::vector<Line>{{"Game executable: Label of orv-cd-1.01-en (orv-cd-1.01-en)", Tone::Ok},
                                          {"48 files fingerprinted", Tone::Ok},
                                          {"Using existing " + (tmp / "music.bin").string(), Tone::Ok}}));
    // A pack that reads back as valid is used as it is, so nothing is rendered.
    EXPECT_EQ(*made.music_calls, 0);
}

TEST(GameCheck, DiagnosticsBecomeLines) {
    TempFolder tmp;
    write_pack(tmp / "music.bin");
    Made made;
    // Four findings become three lines. The one on missing videos is reworded and counts as Ok,
    // "inspection_only" is dropped, and the other two keep their message, with the subject and a
    // colon in front only where there is a subject.
    made.inspection = recognised(embedded::kFloppyProfile,
                                 {{"DATA", "no CD videos found", "no_video_media", Severity::Warning},
                                  {"", "inspection only", "inspection_only", Severity::Warning},
                                  {"FX/BIP.RAW", "odd length", "invalid_pcm", Severity::Warning},
                                  {"", "a note without subject", "other", Severity::Warning}});
    const Report r = verify_game_and_prepare_music(tmp / "game", tmp / "music.bin", made.steps());
    EXPECT_EQ(r.lines, (std::vector<Line>{{"Game executable: Label of orv-floppy-1.02-en (orv-floppy-1.02-en)", Tone::Ok},
                                          {"48 files fingerprinted", Tone::Ok},
                                          {"No CD videos (normal for the floppy release)", Tone::Ok},
                                          {"FX/BIP.RAW: odd length", Tone::Notice},
                                          {"a note without subject", Tone::Notice},
                                          {"Using existing " + (tmp / "music.bin").string(), Tone::Ok}}));
    // The worst tone among the lines sets the status, so two notices among Ok lines give Notice.
    // The title still says verified, because no finding is an error.
    EXPECT_EQ(r.status, Tone::Notice);
    EXPECT_EQ(r.title, "Game files verified");
    EXPECT_EQ(r.edition, std::make_pair(Edition::Floppy, label(Edition::Floppy)));
}

TEST(GameCheck, ProblemsBlockTheLaunchWithoutAMusicStep) {
    TempFolder tmp;
    struct Case {
        const char* name;
        Inspection inspection;
        Line line;
    };
    Inspection unknown;
    // No profile is set, which is what makes this the unrecognised release.
    unknown.files.resize(3);
    Inspection failed = recognised(embedded::kCdProfile);
    failed.passed = false;  // the verdict alone
    // In the last case no finding explains the failure, so the line looked for is an ordinary Ok
    // one. The Error status asserted below can then come only from the cleared verdict.
    const Case cases[] = {
        {"no release", unknown, {"VESSAMND.EXE is not a recognised release", Tone::Error}},
        {"error finding", recognised(embedded::kCdProfile, {{"MUSIC/INTRO.HMP", "missing", "missing_file", Severity::Error}}),
         {"MUSIC/INTRO.HMP: missing", Tone::Error}},
        {"verdict", failed, {"48 files fingerprinted", Tone::Ok}},
    };
    for (const Case& c : cases) {
        Made made;
        made.inspection = c.inspection;
        const Report r = verify_game_and_prepare_music(tmp / "game", tmp / "music.bin", made.steps());
        EXPECT_EQ(r.status, Tone::Error) << c.name;
        EXPECT_EQ(r.title, "Game files have problems") << c.name;
        // Searched for at any position, since the cases put their line at different places in the
        // report.
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), c.line), r.lines.end()) << c.name;
        EXPECT_EQ(*made.music_calls, 0) << c.name;
    }
}

TEST(GameCheck, MusicStepRendersOrSaysWhyNot) {
    TempFolder tmp;
    const fs::path pack = tmp / "music.bin";
    Made made;
    made.inspection = recognised(embedded::kCdProfile);
    // No pack was written beforehand, so this run reaches the music step. A result of true is
    // reported as a newly generated pack.
    Report r = verify_game_and_prepare_music(tmp / "game", pack, made.steps());
    EXPECT_EQ(r.lines.back(), (Line{"Generated " + pack.string() + " with all 17 rendered music tracks", Tone::Ok}));
    EXPECT_EQ(r.status, Tone::Ok);
    EXPECT_EQ(*made.music_calls, 1);

    // A failed music step is a Notice and not an Error: the game files stay verified, and only the
    // title and the last line tell of the music.
    made.music = orv_core::Error{"cannot build music.bin: found 16 of 17 songs"};
    r = verify_game_and_prepare_music(tmp / "game", pack, made.steps());
    EXPECT_EQ(r.lines.back(),
              (Line{"Music bundle generation failed: cannot build music.bin: found 16 of 17 songs", Tone::Notice}));
    EXPECT_EQ(r.status, Tone::Notice);
    EXPECT_EQ(r.title, "Game files verified; music needs attention");
}

TEST(GameCheck, SharewareIsAcceptedWithANotice) {
    TempFolder tmp;
    Made made;
    made.inspection = recognised(embedded::kSharewareProfile);
    made.music = orv_core::Error{"no songs"};
    const Report r = verify_game_and_prepare_music(tmp / "game", tmp / "music.bin", made.steps());
    // Fatal, because front() on an empty vector is undefined behaviour.
    ASSERT_GE(r.lines.size(), 1u);
    EXPECT_EQ(r.lines.front().tone, Tone::Notice);
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // The rest of the line may be worded freely.
    EXPECT_EQ(r.lines.front().text.rfind("Shareware identified; experimental launch is enabled.", 0), 0u);
    // The music failure keeps the shareware title.
    EXPECT_EQ(r.title, "Shareware identified (experimental launch)");
    EXPECT_EQ(r.status, Tone::Notice);
    EXPECT_EQ(r.lines.back().text, "Music bundle generation failed: no songs");
    EXPECT_EQ(r.edition, std::make_pair(Edition::Shareware, label(Edition::Shareware)));
}

// Anything at the pack path was once taken for a pack; now it must read back as one, as the
// game reads it, or the report says why the game will have no music.
TEST(GameCheck, WhatIsAtThePackPathMustBeAValidPack) {
    TempFolder tmp;
    Made made;
    made.inspection = recognised(embedded::kCdProfile);
    const fs::path folder = tmp / "folder/music.bin", broken = tmp / "broken/music.bin", good = tmp / "good/music.bin";
    fs::create_directories(folder);
    // Seven bytes of text that do not read back as a pack. The other bad case is a folder that
    // bears the name of the pack.
    tmp.write(broken, "ORVMUSC");
    fs::create_directories(good.parent_path());
    write_pack(good);
    for (const fs::path& pack : {folder, broken}) {
        const Report r = verify_game_and_prepare_music(tmp / "game", pack, made.steps());
        EXPECT_EQ(r.lines.back().tone, Tone::Notice) << pack;
        EXPECT_EQ(r.lines.back().text.rfind("Music bundle generation failed: ", 0), 0u) << r.lines.back().text;
        EXPECT_EQ(r.title, "Game files verified; music needs attention");
    }
    EXPECT_EQ(verify_game_and_prepare_music(tmp / "game", good, made.steps()).lines.back(),
              (Line{"Using existing " + good.string(), Tone::Ok}));
    // Still zero after all three runs: something invalid at the pack path is reported and left in
    // place, not rendered over.
    EXPECT_EQ(*made.music_calls, 0);
    // A pack that appeared while the step looked is checked the same way.
    made.music = false;
    // The step now answers false, meaning that it generated nothing because a pack was there.
    // Nothing exists at this path, so reading it back fails, and the report names the path instead
    // of claiming an existing pack.
    const fs::path late = tmp / "late/music.bin";
    EXPECT_EQ(verify_game_and_prepare_music(tmp / "game", late, made.steps()).lines.back().text.rfind(
                  "Music bundle generation failed: read " + late.string(), 0),
              0u);
}

TEST(GameCheck, EditionLabelsComeFromTheShippedReleaseTable) {
    EXPECT_EQ(edition_of(embedded::kCdProfile), Edition::CdRom);
    EXPECT_EQ(edition_of(embedded::kFloppyProfile), Edition::Floppy);
    EXPECT_EQ(edition_of(embedded::kSharewareProfile), Edition::Shareware);
    // A profile that differs only in its language suffix gives no edition: the name has to match
    // as a whole.
    EXPECT_EQ(edition_of("orv-cd-1.01-de"), std::nullopt);
    // The table starts with the floppy release, then the CD, then shareware. The indexes here
    // depend on that order.
    EXPECT_EQ(edition_label(Edition::Floppy), orv_tools::kRecognisedReleases[0].label);
    EXPECT_EQ(edition_label(Edition::CdRom), orv_tools::kRecognisedReleases[1].label);
    EXPECT_EQ(edition_label(Edition::Shareware), orv_tools::kRecognisedReleases[2].label);
}

// The real inspection on the synthetic installations, with tables that recognise them.
class RealCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The position in exes_ is the layout number used by the tests: 0 is the CD, 1 the floppy,
        // 2 the shareware release.
        for (auto release : orv_test::exe::kReleases) {
            auto built = orv_test::exe::build_synthetic_exe(release);
            ASSERT_TRUE(built.ok()) << built.error().text;
            exes_.push_back(std::move(*built));
        }
        // Built after the loop, since it is given addresses of elements of exes_, and a further
        // push_back could move them.
        recognition_ = std::make_unique<orv_test::install::Recognition>(
            std::initializer_list<orv_test::install::ReleaseExecutable>{{embedded::kCdProfile, &exes_[0].exe},
                                                                        {embedded::kFloppyProfile, &exes_[1].exe},
                                                                        {embedded::kSharewareProfile, &exes_[2].exe}},
            exes_[0].mission_dat);
    }
    static void TearDownTestSuite() {
        // Released first, while the executables whose addresses it was given still exist.
        recognition_.reset();
        exes_.clear();
    }

    Report check(std::size_t layout, bool videos) {
        orv_test::install::GameFolder folder(exes_[layout].exe, exes_[layout].mission_dat, {"VESSAMND.EXE", videos});
        // With a valid pack in place the run ends at "Using existing", so the real music step has
        // no songs to render.
        write_pack(folder.root() / "music.bin");
        pack_ = folder.root() / "music.bin";
        return verify_game_and_prepare_music(folder.game(), pack_, Steps::with_tables(recognition_->tables()));
    }

    // Converts a layout number to an index in the release table, where floppy and CD are swapped:
    // layout 0 reads entry 1, layout 1 entry 0, layout 2 entry 2.
    std::string label_of(std::size_t layout) { return recognition_->releases()[layout == 0 ? 1 : layout == 1 ? 0 : 2].label; }

    // Kept for the expected texts, as the folder object in check() is gone once the report is
    // returned. GoogleTest makes a new fixture for each test, so this is not shared, unlike the
    // static members below.
    fs::path pack_;
    static inline std::vector<orv_test::exe::SyntheticExe> exes_;
    static inline std::unique_ptr<orv_test::install::Recognition> recognition_;
};

TEST_F(RealCheck, CdWithItsVideos) {
    const Report r = check(0, true);
    EXPECT_EQ(r.title, "Game files verified");
    EXPECT_EQ(r.status, Tone::Ok);
    EXPECT_EQ(r.edition->first, Edition::CdRom);
    EXPECT_EQ(r.lines, (std::vector<Line>{{"Game executable: " + label_of(0) + " (orv-cd-1.01-en)", Tone::Ok},
                                          {"48 files fingerprinted", Tone::Ok},
                                          {"Using existing " + pack_.string(), Tone::Ok}}));
}

TEST_F(RealCheck, Floppy) {
    const Report r = check(1, false);
    EXPECT_EQ(r.title, "Game files verified");
    EXPECT_EQ(r.status, Tone::Ok);
    EXPECT_EQ(r.edition->first, Edition::Floppy);
    // Compared with the CD run, the absent videos add one line. Its tone is Ok, so the status
    // stays Ok too.
    EXPECT_EQ(r.lines, (std::vector<Line>{{"Game executable: " + label_of(1) + " (orv-floppy-1.02-en)", Tone::Ok},
                                          {"48 files fingerprinted", Tone::Ok},
                                          {"No CD videos (normal for the floppy release)", Tone::Ok},
                                          {"Using existing " + pack_.string(), Tone::Ok}}));
}

TEST_F(RealCheck, Shareware) {
    const Report r = check(2, false);
    EXPECT_EQ(r.title, "Shareware identified (experimental launch)");
    EXPECT_EQ(r.status, Tone::Notice);
    EXPECT_EQ(r.edition->first, Edition::Shareware);
    // Fatal, so that the indexing below stays within the vector.
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[0].tone, Tone::Notice);
    EXPECT_EQ(r.lines[1], (Line{"Game executable: " + label_of(2) + " (orv-shareware-1.06-en)", Tone::Ok}));
    EXPECT_EQ(r.lines[2], (Line{"48 files fingerprinted", Tone::Ok}));
    // The wording names the floppy release here as well: the line follows from the absent videos
    // and not from the edition.
    EXPECT_EQ(r.lines[3], (Line{"No CD videos (normal for the floppy release)", Tone::Ok}));
    EXPECT_EQ(r.lines[4], (Line{"Using existing " + pack_.string(), Tone::Ok}));
}

}  // namespace
}  // namespace orv_launcher::checks
