#include "orvane/capture/captures.hpp"
#include "orvane/capture/png_writer.hpp"
#include "orvane/capture/shots.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "support/media/png_reader.hpp"
#include "support/media/ppm_reader.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/screen/screen_assets.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace fixture = orv_test::screen;
namespace fx = orv_test::model_viewer;
using orv_test::Bytes;
using testing_support::TempFolder;

Bytes bytes_of(const fs::path& path) { return orv_core::files::read_regular(path, 64 << 20).bytes; }

// The temporary file that this process writes a capture file `name` of `folder` through.
std::string temporary(const fs::path& folder, std::string_view name) {
    return (folder / orv_core::format(".{}.{}.tmp", name, ::getpid())).string();
}

TEST(PngWriter, WritesTheFirstWordsAsRgb) {
    TempFolder t;
    // The top byte is dropped; a word past the image is ignored.
    const std::uint32_t words[] = {0x00FF0000, 0xFF0000FF, 0x00123456};
    ASSERT_TRUE(write_png(t / "a.png", words, 2, 1).ok());
    const auto png = orv_test::png::read(bytes_of(t / "a.png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 2u);
    EXPECT_EQ(png->height, 1u);
    EXPECT_EQ(png->colour_type, 2);
    EXPECT_EQ(png->bit_depth, 8);
    EXPECT_EQ(png->pixels, (Bytes{255, 0, 0, 0, 0, 255}));

    // Too few words: the encoder refuses, and nothing is written.
    const auto short_slice = write_png(t / "b.png", std::span(words, 1), 2, 1);
    ASSERT_FALSE(short_slice.ok());
    EXPECT_TRUE(short_slice.error().text.starts_with((t / "b.png").string() + ": PNG pixels: ")) << short_slice.error().text;
    EXPECT_FALSE(fs::exists(t / "b.png"));

    const auto no_folder = write_png(t / "none/c.png", words, 2, 1);
    ASSERT_FALSE(no_folder.ok());
    EXPECT_EQ(no_folder.error().text, temporary(t / "none", "c.png") + ": No such file or directory");
    EXPECT_FALSE(fs::exists(t / "none"));
}

TEST(Shots, PpmPictures) {
    std::vector<std::uint32_t> frame(640 * 480);
    frame[0] = 0xFF102030;
    frame[640 * 480 - 1] = 0x00405060;
    const Bytes ppm = ppm_bytes(frame);
    ASSERT_EQ(ppm.size(), 921'615u);
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + 15), "P6\n640 480\n255\n");
    EXPECT_EQ(Bytes(ppm.begin() + 15, ppm.begin() + 18), (Bytes{0x10, 0x20, 0x30}));
    EXPECT_EQ(Bytes(ppm.end() - 3, ppm.end()), (Bytes{0x40, 0x50, 0x60}));
    // A short frame is padded black.
    const Bytes padded = ppm_bytes(std::span(frame.data(), 1));
    ASSERT_EQ(padded.size(), 921'615u);
    EXPECT_EQ(padded.back(), 0);

    TempFolder t;
    EXPECT_TRUE(write_shot(t.path(), "a.ppm", frame).ok());
    EXPECT_EQ(bytes_of(t / "a.ppm"), ppm);
    // A failed write names the file and says why.
    const auto no_folder = write_shot(t / "none", "a.ppm", frame);
    ASSERT_FALSE(no_folder.ok());
    EXPECT_EQ(no_folder.error().text, temporary(t / "none", "a.ppm") + ": No such file or directory");
    EXPECT_FALSE(fs::exists(t / "none"));
    fs::create_directory(t / "b.ppm");
    EXPECT_EQ(write_shot(t.path(), "b.ppm", frame).error().text, (t / "b.ppm").string() + ": Is a directory");
}

// A capture file is put in place by a rename, as the saves are: a link named like a picture
// or a report is replaced and its target kept, and a pipe of that name neither blocks the
// capture nor receives the bytes.
TEST(Shots, CaptureFilesNeverGoThroughWhatStandsAtTheName) {
    TempFolder t;
    const std::vector<std::uint32_t> frame(640 * 480, 0x00405060);
    const fs::path outside = t.write("outside.txt", "kept");
    fs::create_directory(t / "shots");
    fs::create_symlink(outside, t / "shots/shot-0000.ppm");
    fs::create_symlink(outside, t / "shots/save-roundtrip.txt");
    ASSERT_EQ(::mkfifo((t / "shots/shot-0010.ppm").c_str(), 0600), 0);

    ASSERT_TRUE(write_shot(t / "shots", "shot-0000.ppm", frame).ok());
    ASSERT_TRUE(write_shot(t / "shots", "shot-0010.ppm", frame).ok());
    const std::string report = "native save format";
    ASSERT_TRUE(write_capture_file(t / "shots/save-roundtrip.txt",
                                   std::span(reinterpret_cast<const std::uint8_t*>(report.data()), report.size()))
                    .ok());
    ASSERT_TRUE(write_png(t / "shots/shot-0000.ppm", frame, 640, 480).ok());  // over the new file too

    EXPECT_EQ(bytes_of(outside), (Bytes{'k', 'e', 'p', 't'}));
    for (const char* name : {"shot-0000.ppm", "shot-0010.ppm", "save-roundtrip.txt"})
        EXPECT_EQ(fs::symlink_status(t / "shots" / name).type(), fs::file_type::regular) << name;
    EXPECT_EQ(bytes_of(t / "shots/shot-0010.ppm"), ppm_bytes(frame));
    EXPECT_EQ(bytes_of(t / "shots/save-roundtrip.txt").size(), report.size());
    // Nothing but the files themselves is left in the folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t / "shots")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"save-roundtrip.txt", "shot-0000.ppm", "shot-0010.ppm"}));
}

TEST(Shots, Screenshots) {
    const std::vector<std::uint32_t> frame(640 * 480, 0x00010203);
    TempFolder t;
    EXPECT_EQ(*save_screenshot(t.path(), frame), "shots/shot-0001.ppm");
    EXPECT_EQ(bytes_of(t / "shots/shot-0001.ppm"), ppm_bytes(frame));
    // The first free number: any entry takes its name, a dangling link too.
    t.write("shots/shot-0003.ppm", "");
    fs::create_symlink(t / "nowhere", t / "shots/shot-0002.ppm");
    EXPECT_EQ(*save_screenshot(t.path(), frame), "shots/shot-0004.ppm");
    fs::remove(t / "shots/shot-0002.ppm");
    EXPECT_EQ(*save_screenshot(t.path(), frame), "shots/shot-0002.ppm");

    // A file where the folder should be: the system's text alone.
    TempFolder u;
    u.write("shots", "");
    const auto refused = save_screenshot(u.path(), frame);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "Not a directory");

    const auto folder = make_capture_folder(u / "shots/deeper");
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().text, "Cannot create " + (u / "shots/deeper").string() + ": Not a directory");
    EXPECT_TRUE(make_capture_folder(u / "a/b/c").ok());
    EXPECT_TRUE(fs::is_directory(u / "a/b/c"));
}

// A Screen on the synthetic screen cache with the intro credits and the 7x1 logo.
screen::Screen intro_screen(bool with_credits) {
    static const orv_content::VerifiedCache cache = fixture::verified_cache(fixture::screen_assets(4));
    auto screen = screen::Screen::create(cache);
    EXPECT_TRUE(screen.ok());
    if (with_credits) {
        const fixture::AssetTable table({fixture::intro_credits_asset(std::vector<std::string>(19, "A")),
                                         fixture::char_widths_asset(Bytes(256, 4))});
        screen->intro_text = *intro_text::IntroText::create(table);
    }
    screen->intro_logo = *indexed::IndexedImage::create(7, 1, 26, -46, false, Bytes{66, 67, 68, 69, 70, 71, 72});
    return std::move(*screen);
}

std::optional<orv_test::ppm::Image> picture(const fs::path& path) { return orv_test::ppm::read(bytes_of(path)); }

TEST(Captures, Intro) {
    TempFolder t;
    screen::Screen s = intro_screen(true);
    std::ostringstream log;
    ASSERT_TRUE(write_intro_capture(s, nullptr, t / "made/here", log).ok());
    EXPECT_EQ(log.str(), "");
    const char* names[] = {"intro-00010000.ppm", "intro-0002d000.ppm", "intro-0003e000.ppm", "intro-00052000.ppm",
                           "intro-00000400.ppm", "intro-000795cc.ppm", "intro-000795cd.ppm", "intro-0008276e.ppm",
                           "intro-000fbd3a.ppm", "intro-00181534.ppm", "intro-0077a7d8.ppm", "intro-007e7b75.ppm",
                           "intro-version.ppm"};
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(t / "made/here")) {
        ++files;
        EXPECT_EQ(fs::file_size(e.path()), 921'615u) << e.path();
    }
    EXPECT_EQ(files, 13u);
    for (const char* name : names) EXPECT_TRUE(fs::exists(t / "made/here" / name)) << name;

    // The logo from 497,101: source row 112 is output row 269, x 183 output 366.
    const auto before = picture(t / "made/here/intro-000795cc.ppm"), after = picture(t / "made/here/intro-000795cd.ppm");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->at(366, 269), fixture::colour(0));
    EXPECT_EQ(after->at(366, 269), fixture::colour(66));
    EXPECT_EQ(after->at(379, 269), fixture::colour(72));
    // The extra line at (10, 60) in colour 16, only in the version frame.
    const auto version = picture(t / "made/here/intro-version.ppm");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->at(20, 144), fixture::colour(16));

    // A drawing error ends the capture with its text, the frames before it written.
    TempFolder u;
    screen::Screen bare = intro_screen(false);
    std::ostringstream bare_log;
    const auto refused = write_intro_capture(bare, nullptr, u.path(), bare_log);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "Cache lacks the intro credits/widths (cache v27).");
    EXPECT_TRUE(fs::exists(u / "intro-000795cd.ppm"));
    EXPECT_FALSE(fs::exists(u / "intro-0008276e.ppm"));

    EXPECT_EQ(write_intro_capture(bare, nullptr, u / "intro-00000400.ppm/x", bare_log).error().text,
              "Cannot create " + (u / "intro-00000400.ppm/x").string() + ": Not a directory");
}

// The renderings of one frame whose pixel (x, y) is 0x00xxyy00 + 1, so that no pixel of
// the picture is black.
TEST(Captures, DisplayImages) {
    TempFolder t;
    screen::Screen s = intro_screen(false);
    for (std::uint32_t y = 0; y < 200; ++y)
        for (std::uint32_t x = 0; x < 320; ++x) s.rgb[y * 320 + x] = (x & 0xFF) << 16 | y << 8 | 1;
    std::ostringstream log;
    ASSERT_TRUE(write_display_images(t.path(), s, log).ok());
    EXPECT_EQ(log.str(), "");

    struct Size { const char* file; std::uint32_t width, height; };
    const Size sizes[] = {
        {"display-default-4x.png", 1280, 960}, {"display-2x.png", 640, 480},
        {"display-3x.png", 960, 720},          {"display-fullscreen-1080p.png", 1920, 1080},
        {"display-square-3x.png", 960, 600},   {"display-linear-fit.png", 1000, 600},
        {"display-options-2x.png", 640, 480},
    };
    std::map<std::string, orv_test::png::Decoded> images;
    for (const Size& size : sizes) {
        const auto png = orv_test::png::read(bytes_of(t / size.file));
        ASSERT_TRUE(png.has_value()) << size.file;
        EXPECT_EQ(png->width, size.width) << size.file;
        EXPECT_EQ(png->height, size.height) << size.file;
        EXPECT_EQ(png->colour_type, 2) << size.file;
        EXPECT_EQ(png->bit_depth, 8) << size.file;
        images[size.file] = *png;
    }
    const auto pixel = [&](const char* file, std::size_t x, std::size_t y) {
        const orv_test::png::Decoded& d = images[file];
        const std::size_t at = 3 * (y * d.width + x);
        return Bytes(d.pixels.begin() + static_cast<std::ptrdiff_t>(at), d.pixels.begin() + static_cast<std::ptrdiff_t>(at + 3));
    };
    const Bytes black{0, 0, 0}, corner{0, 0, 1};
    EXPECT_EQ(pixel("display-default-4x.png", 0, 0), corner);
    EXPECT_EQ(pixel("display-default-4x.png", 1279, 959), (Bytes{0x3F, 199, 1}));
    // Full screen at 1080p: the 1280x960 picture between black bars.
    EXPECT_EQ(pixel("display-fullscreen-1080p.png", 319, 60), black);
    EXPECT_EQ(pixel("display-fullscreen-1080p.png", 320, 60), pixel("display-default-4x.png", 0, 0));
    EXPECT_EQ(pixel("display-fullscreen-1080p.png", 320, 59), black);
    // Linear and fit: an 800x600 picture from x 100.
    EXPECT_EQ(pixel("display-linear-fit.png", 99, 0), black);
    EXPECT_EQ(pixel("display-linear-fit.png", 100, 0), pixel("display-default-4x.png", 0, 0));
    // Square pixels at 3x: 960x600 with no bars.
    EXPECT_EQ(pixel("display-square-3x.png", 959, 599), (Bytes{0x3F, 199, 1}));
    // The Display page as the screen drew it last.
    EXPECT_EQ(pixel("display-options-2x.png", 0, 0), (Bytes{static_cast<std::uint8_t>(s.output[0] >> 16),
                                                              static_cast<std::uint8_t>(s.output[0] >> 8),
                                                              static_cast<std::uint8_t>(s.output[0])}));
    EXPECT_EQ(s.output[0], fixture::colour(3));

    // No folder: every picture is tried, each failure named on its own line.
    std::ostringstream failures;
    const auto refused = write_display_images(t / "none", s, failures);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "7 of the 7 capture pictures could not be written (each is named above).");
    std::string want;
    for (const Size& size : sizes)
        want += "Capture picture not written: " + temporary(t / "none", size.file) + ": No such file or directory\n";
    EXPECT_EQ(failures.str(), want);
}

// Expects some pixel of the 3D view's rows (output rows 0..379) to show the light blue
// space in `light` and black in `black`, and the console's rows 380..479 to be the same in both.
void expect_space_pictures(const orv_test::ppm::Image& light, const orv_test::ppm::Image& black) {
    bool space = false;
    for (std::uint32_t y = 0; y < 380 && !space; ++y)
        for (std::uint32_t x = 0; x < 640 && !space; ++x) space = light.at(x, y) == kLightBlueSpace && black.at(x, y) == 0;
    EXPECT_TRUE(space);
    const auto console = [](const orv_test::ppm::Image& image) {
        return std::vector<std::uint32_t>(image.pixels.begin() + 380 * 640, image.pixels.end());
    };
    EXPECT_EQ(console(light), console(black));
}

TEST(Captures, PreferencePagesThenTheFlightScreen) {
    // With the model front when the cache gives one (a model and the sine table), and
    // without one when it does not.
    std::vector<orv_content::Asset> with_models = fixture::screen_assets(4);
    for (auto& asset : fx::front_assets({fx::triangle_model(1, 0xF00, {{{0, 1}, {1, 0}, {0, 0}}})}))
        with_models.push_back(std::move(asset));
    for (bool models : {false, true}) {
        SCOPED_TRACE(models);
        TempFolder t;
        screen::Screen s = intro_screen(false);
        const orv_content::VerifiedCache cache = fixture::verified_cache(models ? with_models : fixture::screen_assets(4));
        std::ostringstream log;
        ASSERT_TRUE(write_prefs_capture(t / "prefs", s, cache, log).ok());
        EXPECT_EQ(log.str(), "");
        for (std::string_view name : kPrefsPictures) {
            const auto image = picture(t / "prefs" / name);
            ASSERT_TRUE(image.has_value()) << name;
            EXPECT_EQ(image->width, 640u);
        }
        // The default page state chooses "Black" on page 1: its box at (32, 80) has the
        // chosen fill at (35, 82), output (70, 197); "Light Blue" at (32, 120) is not chosen.
        const auto graphic = picture(t / "prefs/prefs-graphic.ppm");
        EXPECT_EQ(graphic->at(70, 197), fixture::colour(29));
        EXPECT_EQ(graphic->at(70, 293), fixture::colour(0));

        const auto light = picture(t / "prefs/space-light-blue.ppm"), black = picture(t / "prefs/space-black.ppm");
        ASSERT_TRUE(light && black);
        expect_space_pictures(*light, *black);
        // The flight frame's world pass leaves the space colour to what its surfaces asked
        // for: none here.
        EXPECT_FALSE(s.space_colour.has_value());
    }
}

// Pictures whose names are taken by folders are not written: each is named on the log, the
// others are written, and the capture ends with an error that counts them.
TEST(Captures, PicturesThatCannotBeWrittenAreNamed) {
    struct Case {
        std::vector<std::string_view> taken;
        const char* error;
    };
    const Case cases[] = {
        {{"prefs-sound.ppm"}, "1 of the 9 capture pictures could not be written (each is named above)."},
        {{"prefs-main.ppm", "space-black.ppm"}, "2 of the 9 capture pictures could not be written (each is named above)."},
        {{"prefs-main.ppm", "prefs-graphic.ppm", "prefs-sound.ppm", "prefs-others.ppm", "prefs-maps.ppm",
          "prefs-port.ppm", "prefs-display.ppm", "space-light-blue.ppm", "space-black.ppm"},
         "9 of the 9 capture pictures could not be written (each is named above)."},
    };
    const orv_content::VerifiedCache cache = fixture::verified_cache(fixture::screen_assets(4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TempFolder t;
        std::string want;
        for (std::string_view name : c.taken) {
            fs::create_directory(t / name);
            want += "Capture picture not written: " + (t / name).string() + ": Is a directory\n";
        }
        screen::Screen s = intro_screen(false);
        std::ostringstream log;
        const auto refused = write_prefs_capture(t.path(), s, cache, log);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().text, c.error);
        EXPECT_EQ(log.str(), want);
        std::size_t pictures = 0;
        for (const auto& e : fs::directory_iterator(t.path())) pictures += fs::is_regular_file(e.path()) ? 1 : 0;
        EXPECT_EQ(pictures, 9 - c.taken.size());
    }

    // The intro capture the same way.
    TempFolder u;
    fs::create_directory(u / "intro-version.ppm");
    screen::Screen s = intro_screen(true);
    std::ostringstream log;
    EXPECT_EQ(write_intro_capture(s, nullptr, u.path(), log).error().text,
              "1 of the 13 capture pictures could not be written (each is named above).");
    EXPECT_EQ(log.str(), "Capture picture not written: " + (u / "intro-version.ppm").string() + ": Is a directory\n");
}

TEST(Captures, DisplayOfTheFlightScreen) {
    std::vector<orv_content::Asset> assets = fixture::screen_assets(4);
    for (auto& asset : fx::front_assets({fx::triangle_model(1, 0xF00, {{{0, 1}, {1, 0}, {0, 0}}})}))
        assets.push_back(std::move(asset));
    TempFolder t;
    std::ostringstream log;
    ASSERT_TRUE(write_display_capture(t / "display", fixture::verified_cache(assets), log).ok());
    for (const DisplayRendering& r : kDisplayRenderings) {
        const auto png = orv_test::png::read(bytes_of(t / "display" / r.file));
        ASSERT_TRUE(png.has_value()) << r.file;
        EXPECT_EQ(png->width, r.width) << r.file;
    }
    EXPECT_TRUE(fs::exists(t / "display" / kDisplayOptionsPicture));

    // Without models there is no model front, and the capture ends with its text.
    TempFolder u;
    const auto refused = write_display_capture(u / "display", fixture::verified_cache(fixture::screen_assets(4)), log);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "The model viewer needs cache v6 or later (sine table).");
    EXPECT_FALSE(fs::exists(u / "display/display-default-4x.png"));
}

}  // namespace
}  // namespace orvane
