/*
 * Checks clip playback from three sides: a player over an in-memory video, the choice of a clip
 * name from a seeded random pair, and the per-frame driver that starts and stops clips at a
 * station. The player tests build a video, advance it and look at the frame index, pixels or
 * sound. The selection tests build a list and then pick from it with the same pair. The driver
 * tests keep player, library, pair and logs in one fixture and feed it frame after frame.
 */
#include "orvane/fmv/docked_clips.hpp"
#include "orvane/fmv/fmv_select.hpp"
#include "orvane/fmv/player.hpp"

#include "support/audio/recording_audio.hpp"
#include "support/media/avi_builder.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

namespace fmv = orvane::fmv;
namespace sel = orvane::fmv_select;
namespace avi = orv_convert::avi;
using orvane::testing_support::TempFolder;
using Lines = std::vector<std::string>;

// Differs from all four palette colours below, so a pixel that still holds it was not drawn.
constexpr std::uint32_t kBack = 0x123456;

// A clip of `frames` frames w x h whose frame f holds index f + 1 everywhere but pixel 0,
// which is index 0; palette: 0 (15, 15, 15), 1 (16, 0, 0), 2 (0, 0, 200), 3 (1, 2, 3).
avi::Video video(std::uint32_t w, std::uint32_t h, std::size_t frames = 3) {
    avi::Video v;
    v.width = w;
    v.height = h;
    v.frame_period = 66667;
    const std::uint8_t entries[] = {15, 15, 15, 16, 0, 0, 0, 0, 200, 1, 2, 3};
    std::copy(std::begin(entries), std::end(entries), v.palette.begin());
    for (std::size_t f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> pixels(std::size_t{w} * h, static_cast<std::uint8_t>(f + 1));
        pixels[0] = 0;
        v.frames.push_back(pixels);
    }
    return v;
}

fmv::Player at(avi::Video v, double seconds) {
    fmv::Player p = fmv::Player::create("T", std::move(v));
    p.advance(seconds);
    return p;
}

TEST(FmvPlayer, FrameOfTheSecondsPlayed) {
    struct Case {
        double seconds;
        std::size_t index;
    };
    // With a period of 66,667 us, 0.0666 s is 66,600 us and still frame 0, 0.0667 s is 66,700 us
    // and frame 1, and 0.15 s falls in frame 2. 100 s is far past the end and gives the last
    // frame, and a NaN time leaves the player at frame 0.
    const Case kCases[] = {
        {0.0666, 0}, {0.0667, 1}, {0.15, 2}, {100.0, 2}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(at(video(4, 4), c.seconds).frame_index(), c.index) << c.seconds;
    fmv::Player p = at(video(4, 4), -1.0);  // a negative time adds nothing
    EXPECT_EQ(p.seconds(), 0.0);
}

TEST(FmvPlayer, DrawsAtColumn1Row17WithNearBlackTransparent) {
    std::vector<std::uint32_t> rgb(320 * 200, kBack);
    at(video(3, 2), 0.0).draw(rgb);  // frame 0: index 1 but pixel 0 (transparent)
    EXPECT_EQ(rgb[17 * 320 + 1], kBack);
    // One component of 16 is enough for a pixel to be drawn; (15, 15, 15) above was not.
    EXPECT_EQ(rgb[17 * 320 + 2], 0x100000u);
    EXPECT_EQ(rgb[18 * 320 + 3], 0x100000u);
    EXPECT_EQ(rgb[18 * 320 + 4], kBack);
    EXPECT_EQ(rgb[19 * 320 + 2], kBack);
    EXPECT_EQ(rgb[16 * 320 + 2], kBack);
    at(video(3, 2), 0.07).draw(rgb);  // frame 1: index 2
    EXPECT_EQ(rgb[17 * 320 + 2], 0x0000C8u);
    at(video(3, 2), 0.14).draw(rgb);  // frame 2: index 3 (1, 2, 3) is transparent
    EXPECT_EQ(rgb[17 * 320 + 2], 0x0000C8u);
}

TEST(FmvPlayer, CutToTheScreenAndToItsOwnData) {
    // 320 wide: 319 columns; 10 high on a 20-row frame: 3 rows.
    std::vector<std::uint32_t> rgb(320 * 20, kBack);
    at(video(320, 10), 0.07).draw(rgb);
    EXPECT_EQ(rgb[17 * 320 + 319], 0x0000C8u);
    EXPECT_EQ(rgb[18 * 320], kBack);  // column 0 of the next row: column 320 was not drawn
    // Clip row 2 is on the last row of the buffer; rows 3 to 9 have no place and would be written
    // past its end.
    EXPECT_EQ(rgb[19 * 320 + 5], 0x0000C8u);

    // A frame shorter than its declared size: nothing past its data.
    avi::Video v = video(4, 4);
    // Six of the 16 pixels remain: all of row 0 and two of row 1, so the data stops in the middle
    // of a row.
    v.frames[1].resize(6);
    std::vector<std::uint32_t> small(320 * 200, kBack);
    at(std::move(v), 0.07).draw(small);
    EXPECT_EQ(small[18 * 320 + 2], 0x0000C8u);  // pixel 5
    EXPECT_EQ(small[18 * 320 + 3], kBack);      // pixel 6 is missing

    avi::Video none = video(4, 4, 0);
    at(std::move(none), 0.0).draw(small);  // no frames: nothing drawn, nothing read
}

TEST(FmvPlayer, OnlyMono16BitSoundAt22050Hz) {
    struct Case {
        std::uint16_t channels, bits;
        std::uint32_t rate;
        std::size_t samples;  // 0: none
    };
    constexpr Case kCases[] = {{1, 16, 22050, 2}, {2, 16, 22050, 0}, {1, 8, 22050, 0}, {1, 16, 11025, 0}};
    for (const Case& c : kCases) {
        avi::Video v = video(2, 2);
        // Five bytes, little-endian: 01 00 is 1, FF FF is -1, and the odd 7F makes no sample.
        v.audio = avi::Audio{{0x01, 0x00, 0xFF, 0xFF, 0x7F}, c.rate, c.channels, c.bits};
        // The player is a temporary that is gone after this line, so the returned handle has to
        // keep the samples alive by itself.
        const auto sound = fmv::Player::create("T", std::move(v)).sound();
        if (c.samples == 0) {
            EXPECT_EQ(sound, nullptr) << c.channels << " " << c.bits;
        } else {
            ASSERT_NE(sound, nullptr);
            EXPECT_EQ(*sound, (std::vector<std::int16_t>{1, -1}));
        }
    }
    EXPECT_EQ(fmv::Player::create("T", video(2, 2)).sound(), nullptr);
}

TEST(FmvSelect, ShipyardClips) {
    sel::RandomPair pair{0, 0x200202};
    const auto list = sel::shipyard(1, 50, pair);
    ASSERT_TRUE(list);
    EXPECT_EQ(std::vector<std::string_view>(list->names.begin(), list->names.end()),
              (std::vector<std::string_view>{"isy21", "isy22", "isy23", "isy24"}));
    EXPECT_EQ(list->pick(pair), "isy24");

    sel::RandomPair untouched{1, 2};
    EXPECT_FALSE(sel::shipyard(sel::kNoClipAllegiance, 50, untouched));
    EXPECT_EQ(untouched, (sel::RandomPair{1, 2}));  // no draw

    // With the same pair, the same clip.
    sel::RandomPair a{0x12345678, 0x456789ab}, b = a;
    EXPECT_EQ(sel::shipyard(0, 100, a)->pick(a), sel::shipyard(0, 100, b)->pick(b));
    EXPECT_EQ(a, b);
}

TEST(FmvSelect, ServicesClips) {
    struct Case {
        const char* label;
        sel::ServicesFacts facts;
        // Empty: the front name and the eligible count are not compared, only the pick.
        const char* first;
        std::size_t eligible;
        const char* pick;
    };
    const Case kCases[] = {
        {"allegiance 0", {.hull_percent = 50, .fine = 100, .allegiance = 0, .tech_level = 100}, "fr2", 10, "fr11"},
        {"allegiance 1", {.military_points_1 = 10000, .allegiance = 1}, "", 0, "i8"},
        {"allegiance 2", {.military_points_2 = 10000, .hull_percent = 50, .allegiance = 2}, "f25", 4, "f28"},
    };
    for (const Case& c : kCases) {
        sel::RandomPair pair{0, 0x200202};
        const auto list = sel::services_root(c.facts, pair);
        ASSERT_TRUE(list) << c.label;
        if (*c.first) {
            EXPECT_EQ(list->names.front(), c.first) << c.label;
            EXPECT_EQ(list->eligible, c.eligible) << c.label;
        }
        EXPECT_EQ(list->pick(pair), c.pick) << c.label;
    }
    // At station model 69 every draw is still made, and no clip follows.
    sel::ServicesFacts at69 = kCases[0].facts;
    at69.station_model = sel::kNoClipStation;
    sel::RandomPair pair{0, 0x200202};
    EXPECT_FALSE(sel::services_root(at69, pair));
    // Unlike the shipyard's no-clip case, the draws are made before the list is refused. Returning
    // early would leave the pair at its start value and shift the choices made from it afterwards.
    EXPECT_EQ(pair, (sel::RandomPair{0xcf79ef7b, 0x20200200}));
    sel::ServicesFacts at4;
    at4.allegiance = sel::kNoClipAllegiance;
    EXPECT_FALSE(sel::services_root(at4, pair));
}

// A library folder with every Upgrades and new-ship clip: 3 frames of 66,667 us; the ship
// clips with mono 16-bit 22,050 Hz sound.
struct Videos {
    TempFolder folder;
    std::optional<fmv::Library> library;
    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    orv_test::audio::RecordingAudio audio{log};
    std::optional<fmv::Player> player;
    sel::RandomPair pair{0x12345678, 0x456789ab};
    std::ostringstream err;

    Videos() {
        orv_test::avi::Clip c;
        c.video = {4, 4, {0, 0, 0, 200, 10, 10}, 2};
        c.frames = {orv_test::Bytes(16, 1), orv_test::Bytes(16, 1), orv_test::Bytes(16, 1)};
        // Written before sound is added to c, so the upgrade clips are silent; the ship clips
        // below reuse the same c with its sound filled in.
        for (std::string_view n : sel::kUpgrades) write(n, orv_test::avi::clip(c));
        c.audio = orv_test::avi::AudioFormat{1, 1, 22050, 16};
        // Three chunks of 10 bytes are 30 bytes, or 15 samples of 16 bits: the 15 in the
        // play_stream lines expected later.
        c.sound = {orv_test::Bytes(10, 1), orv_test::Bytes(10, 2), orv_test::Bytes(10, 3)};
        for (std::string_view n : sel::kNewShip) write(n, orv_test::avi::clip(c));
        auto made = fmv::Library::from_dir(folder.path());
        EXPECT_TRUE(made.ok() && *made);
        library = std::move(**made);
    }
    void write(std::string_view name, const orv_test::Bytes& bytes) {
        folder.write(std::string(name) + ".avi", std::string(bytes.begin(), bytes.end()));
    }
    // Runs the driver for one frame and returns only the audio calls of that frame. Player, random
    // pair and error text carry over to the next call.
    Lines frame(const fmv::DockedFrame& f) {
        log->clear();
        fmv::drive_clip(player, library, audio, f, pair, err);
        return *log;
    }
};

fmv::DockedFrame docked(fmv::StationScreen screen = fmv::StationScreen::Other, bool changed = false) {
    return {.seconds = 0.02,
            .docked_screens = true,
            .screen_changed = changed,
            .screen = screen,
            .just_docked = false,
            .ship_changed = false,
            .new_input = false,
            .facts = {}};
}

TEST(DockedClips, AClipRunsItsTimeAndEnds) {
    Videos v;
    EXPECT_TRUE(v.frame(docked(fmv::StationScreen::Upgrades, true)).empty());  // no sound
    ASSERT_TRUE(v.player);
    // The clip lasts 3 x 66,667 = 200,001 us, and the frame that starts it adds no time. Ten
    // frames of 0.02 s make 200,000 us, one microsecond short, so it ends only on the eleventh.
    for (int k = 1; k <= 10; ++k) EXPECT_TRUE(v.frame(docked(fmv::StationScreen::Upgrades)).empty()) << k;
    EXPECT_TRUE(v.player);
    EXPECT_EQ(v.frame(docked(fmv::StationScreen::Upgrades)), Lines{"stop_stream"});  // the 11th frame
    EXPECT_FALSE(v.player);
    EXPECT_EQ(v.err.str(), "");
}

TEST(DockedClips, WhatEndsAClip) {
    struct Case {
        const char* label;
        fmv::DockedFrame frame;
    };
    fmv::DockedFrame key = docked(fmv::StationScreen::Upgrades);
    key.new_input = true;
    fmv::DockedFrame left = docked(fmv::StationScreen::Upgrades);
    left.docked_screens = false;
    const Case kCases[] = {
        {"a new key", key},
        {"another screen", docked(fmv::StationScreen::Other, true)},
        {"leaving the docked screens", left},
    };
    for (const Case& c : kCases) {
        Videos v;
        v.frame(docked(fmv::StationScreen::Upgrades, true));
        ASSERT_TRUE(v.player);
        EXPECT_EQ(v.frame(c.frame), Lines{"stop_stream"}) << c.label;
        // The old clip is gone and no other has taken its place in the same frame, not even where
        // the screen changed.
        EXPECT_FALSE(v.player) << c.label;
    }
}

TEST(DockedClips, TheShipClipAndItsSound) {
    Videos v;
    v.frame(docked(fmv::StationScreen::Upgrades, true));
    const std::string upgrade = v.player->name();
    // A purchase changes ship and screen in one frame: one pick, from the ship's list.
    fmv::DockedFrame bought = docked(fmv::StationScreen::Other, true);
    bought.ship_changed = true;
    // The order matters: the old stream has to stop before the new one starts.
    EXPECT_EQ(v.frame(bought), (Lines{"stop_stream", "play_stream 15 63"}));
    ASSERT_TRUE(v.player);
    EXPECT_TRUE(v.player->name().starts_with("isy2") || v.player->name().starts_with("isy30")) << v.player->name();
    EXPECT_NE(v.player->name(), upgrade);

    // A second purchase while it plays: the old stream stops first.
    bought.screen_changed = false;
    EXPECT_EQ(v.frame(bought), (Lines{"stop_stream", "play_stream 15 63"}));
}

TEST(DockedClips, LoadErrorsAndNoLibrary) {
    Videos v;
    v.library = fmv::Library::from_dir(v.folder.path()).value();
    // The library already knows the clip names, so removing the files makes the load fail, not the
    // choice of a clip.
    std::filesystem::remove_all(v.folder.path());
    v.frame(docked(fmv::StationScreen::Upgrades, true));
    EXPECT_FALSE(v.player);
    EXPECT_TRUE(v.err.str().starts_with("CD video isy")) << v.err.str();
    v.err.str("");
    fmv::DockedFrame bought = docked();
    bought.ship_changed = true;
    v.frame(bought);
    EXPECT_EQ(v.err.str(), "");  // a ship clip is dropped quietly

    Videos none;
    none.library.reset();
    // Without a library no random number may be drawn, so the pair must stay as it was.
    const sel::RandomPair before = none.pair;
    none.frame(docked(fmv::StationScreen::Upgrades, true));
    EXPECT_FALSE(none.player);
    EXPECT_EQ(none.pair, before);
    // 50 of 200 is 25 percent; a maximum of 0 counts as a full hull, so there is no division by
    // zero.
    EXPECT_EQ(fmv::hull_percent(50, 200), 25u);
    EXPECT_EQ(fmv::hull_percent(5, 0), 100u);
}

}  // namespace
