#include "orvane/frame/end_of_frame.hpp"

#include "orvane/flight/flight.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvane::frame {
namespace {

TEST(EndOfFrame, TrafficCaptureShotsAndItsEnd) {
    Options opts;
    opts.capture_traffic = "/tmp/traffic";
    std::vector<std::string> names;
    std::uint64_t frames = 0;
    for (std::uint64_t f = 0;; ++f) {
        if (auto shot = capture_shot(opts, f)) {
            EXPECT_EQ(shot->folder, "/tmp/traffic");
            names.push_back(shot->name);
        }
        if (loop_ends(opts, f + 1)) {
            frames = f + 1;
            break;
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"traffic-00.ppm", "traffic-10.ppm", "traffic-11.ppm", "traffic-20.ppm",
                                               "traffic-21.ppm", "traffic-40.ppm", "traffic-79.ppm"}));
    EXPECT_EQ(frames, 80u);
}

TEST(EndOfFrame, TheFirstCaptureGivenDecidesTheShot) {
    Options opts;
    opts.capture = "/tmp/a";
    opts.capture_planet = "/tmp/b";
    EXPECT_EQ(capture_shot(opts, 100), (Shot{"/tmp/a", "shot-0100.ppm"}));
    EXPECT_EQ(capture_shot(opts, 15), std::nullopt);
    opts.capture.reset();
    EXPECT_EQ(capture_shot(opts, 10), std::nullopt);
    EXPECT_EQ(capture_shot(opts, 200), (Shot{"/tmp/b", "planet-0200.ppm"}));
    EXPECT_EQ(capture_shot(Options{}, 0), std::nullopt);
}

TEST(EndOfFrame, TheDestructionHookReadsOnlyNumbers) {
    EXPECT_FALSE(destroy_due("x", 1e9));
    EXPECT_FALSE(destroy_due(std::nullopt, 1e9));
    EXPECT_FALSE(destroy_due("", 1e9));
    EXPECT_FALSE(destroy_due("5s", 1e9));
    EXPECT_TRUE(destroy_due("0", 0.0));  // the first developer frame
    EXPECT_FALSE(destroy_due("2.5", 2.49));
    EXPECT_TRUE(destroy_due("2.5", 2.5));
}

TEST(EndOfFrame, SmokeRunPassesOnlyWhenItsCountWasReached) {
    Options opts;
    opts.smoke_frames = 5;
    EXPECT_FALSE(loop_ends(opts, 4));
    EXPECT_TRUE(loop_ends(opts, 5));

    std::ostringstream out;
    EXPECT_TRUE(loop_result(opts, 5, out));
    EXPECT_EQ(out.str(), "PASS: native window presented 5 frames using verified cabin artwork.\n");

    for (const std::uint64_t short_count : {0u, 4u}) {
        std::ostringstream none;
        const auto result = loop_result(opts, short_count, none);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text, "The smoke run ended after " + std::to_string(short_count) +
                                           " of its 5 frames: the window was closed or the replay ran out first.");
        EXPECT_EQ(none.str(), "");
    }
    std::ostringstream quiet;
    EXPECT_TRUE(loop_result(Options{}, 0, quiet));
    EXPECT_EQ(quiet.str(), "");
}

TEST(EndOfFrame, ReplayStateWithoutALiveWorld) {
    flight::Flight player;
    player.hull = {12, 40};
    const auto line = replay_state_line(3, player, camera::ViewMode::Rear);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              "REPLAY_STATE {\"frame\":3,\"state\":{\"altitude\":null,\"axes\":[[1.0,0.0,-0.0],[-0.0,1.0,-0.0],[0.0,0.0,"
              "1.0]],\"dock\":null,\"gear_down\":null,\"hull\":[12,40],\"on_pad\":false,\"port\":null,\"position\":[0,0,"
              "-582000],\"set_speed\":null,\"ship\":20,\"source_mode\":null,\"takeoff\":null,\"time\":null,\"velocity\":"
              "[0.0,0.0,0.0],\"view\":\"Rear\"}}\n");
}

TEST(EndOfFrame, HullAndShieldsFollowWithoutTheModelFrontNothingChanges) {
    flight::Flight player;
    player.hull = {3, 9};
    refresh_hull_and_shields(player, nullptr);
    EXPECT_EQ(player.hull, (std::array<std::uint16_t, 2>{3, 9}));
}

}  // namespace
}  // namespace orvane::frame
