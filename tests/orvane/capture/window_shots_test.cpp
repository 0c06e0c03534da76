/*
 * Checks the pictures taken at chosen frame counts, from the text list that asks for them to the
 * files on disk. from_list turns the text into a set of pending counts, or into nothing when no
 * list is given; shown is then called with a count, the window and the screen's pixels, and a
 * pending count is used up by the call that meets it. The second test drives a headless window by
 * hand, since the window picture needs an update before it.
 */
#include "orvane/capture/window_shots.hpp"

#include "orv_core/base/files.hpp"
#include "orvane/platform/headless_window.hpp"
#include "support/media/png_reader.hpp"
#include "support/media/ppm_reader.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

TEST(WindowShots, TheListAndItsRefusals) {
    TempFolder t;
    // A missing list and a blank one are both successes without a value, not errors.
    for (const auto& absent : {std::optional<std::string_view>{}, std::optional<std::string_view>{" "}}) {
        const auto none = WindowShots::from_list(absent, t.path());
        ASSERT_TRUE(none.ok());
        EXPECT_FALSE(none->has_value());
    }
    // Spaces around a number are dropped, the repeated 40 is merged and the order given does not
    // matter.
    const auto listed = WindowShots::from_list(" 40, 0,7,40", t.path());
    ASSERT_TRUE(listed.ok()) << listed.error().text;
    ASSERT_TRUE(listed->has_value());
    EXPECT_EQ((*listed)->pending(), (std::set<std::uint64_t>{0, 7, 40}));
    // An empty entry, a sign, a wrong separator and trailing letters each refuse the whole list,
    // even where other entries are sound.
    for (const std::string_view bad : {"3,,4", "-1", "2;5", "12x"}) {
        const auto refused = WindowShots::from_list(bad, t.path());
        ASSERT_FALSE(refused.ok()) << bad;
        EXPECT_TRUE(refused.error().text.starts_with("ORV_WINDOW_SHOTS: \"")) << refused.error().text;
        EXPECT_TRUE(refused.error().text.ends_with("\" is not a frame count")) << refused.error().text;
    }
}

TEST(WindowShots, TheFirstFrameShownAfterACountIsWrittenOnce) {
    TempFolder t;
    auto owned = std::make_unique<platform::HeadlessWindow>(3, 2);
    // Ownership moves into the GameWindow on the next line; this plain pointer stays usable
    // because that window lives until the end of the test.
    platform::HeadlessWindow* headless = owned.get();
    const display::GameWindow window(std::move(owned));
    auto shots = *WindowShots::from_list("2", t / "shots");
    ASSERT_TRUE(shots.has_value());
    std::ostringstream log;
    const std::vector<std::uint32_t> output(640 * 480, 0x102030);

    // Nothing shown yet at the window's size: the count is used up, the failure reported.
    shots->shown(2, window, output, log);
    EXPECT_EQ(log.str(), "Window picture not written: the window has shown no picture of its size\n");
    EXPECT_TRUE(shots->pending().empty());

    // The failed attempt used up count 2, so a new list is needed to ask for it again.
    shots = *WindowShots::from_list("2", t / "shots");
    // Six pixels for a 3 x 2 window. The last has its top byte set, to show that this byte does
    // not reach the PNG.
    const std::vector<std::uint32_t> first{1, 2, 3, 4, 5, 0xFFAABBCC}, second(6, 9);
    ASSERT_TRUE(headless->update(first, 3, 2, 3).ok());
    log.str("");
    shots->shown(1, window, output, log);  // not listed
    shots->shown(2, window, output, log);
    ASSERT_TRUE(headless->update(second, 3, 2, 3).ok());
    shots->shown(2, window, output, log);  // a second frame after the same count
    EXPECT_EQ(log.str(), "");
    std::vector<std::string> names;
    // The test never creates this folder, so listing it works only because shown has made it.
    // Count 2 appears in the names padded to six digits.
    for (const auto& entry : fs::directory_iterator(t / "shots")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"screen-000002.ppm", "window-000002.png"}));
    const auto png = orv_test::png::read(orv_core::files::read_regular(t / "shots" / "window-000002.png", 1 << 20).bytes);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 3u);
    EXPECT_EQ(png->height, 2u);
    // Three bytes a pixel, red first: 1 becomes 0, 0, 1 and 0xFFAABBCC becomes AA, BB, CC. A 9
    // here would mean that the second frame had replaced the first.
    EXPECT_EQ(png->pixels, (orv_test::Bytes{0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0xAA, 0xBB, 0xCC}));
    const auto ppm = orv_test::ppm::read(orv_core::files::read_regular(t / "shots" / "screen-000002.ppm", 1 << 22).bytes);
    ASSERT_TRUE(ppm.has_value());
    // Compared inside EXPECT_TRUE so that a failure does not print the 307,200 pixels.
    EXPECT_TRUE(ppm->pixels == output);
}

}  // namespace
}  // namespace orvane
