/*
 * Follows a game-over screen from the death that creates it to its end. A GameOver counts a number
 * down by each frame's time, and its stage decides what reaching a limit means: Waiting turns to
 * Showing with a fresh count, and Showing finishes. A dismissal ends either stage at once. Drawing
 * hands the texts to the model viewer in the Showing stage and does nothing in the other two.
 */
#include "orvane/gameover/gameover.hpp"

#include "orvane/flight/flight.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/player/records.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orvane::gameover {
namespace {

TEST(GameOver, MadeWhenTheDeathReachesGameOver) {
    EXPECT_EQ(GameOver::of_death(orv_test::player::in_flight(), "Halvard", 0), std::nullopt);
    EXPECT_EQ(GameOver::of_death(orv_test::player::dying(death::DeathPhase::Exploding), "Halvard", 0), std::nullopt);
    const auto over = GameOver::of_death(orv_test::player::dying(death::DeathPhase::GameOver), "Halvard Ebbe-7", 0);
    EXPECT_EQ(over, GameOver::tombstone("HALVARD EBBE-7", "1-JAN-3250"));
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(over->stage, Stage::Showing);
    EXPECT_EQ(over->counter, 250000);
    EXPECT_EQ(over->variant, 0);
    // Second 0 falls on 1 January, and 3250 is no leap year: 31 + 28 = 59 days later it is 1
    // March, so 60 days later it is 2 March.
    EXPECT_EQ(GameOver::of_death(orv_test::player::dying(death::DeathPhase::GameOver), "x", 60 * 86400.0)->date,
              "2-MAR-3250");
}

TEST(GameOver, ShowingEndsOnFrame956) {
    GameOver over = GameOver::tombstone("HALVARD", "1-JAN-3250");
    int frame = 0;
    // The cap keeps the test from running forever should the count never finish.
    while (!over.finished() && frame < 2000) {
        over.advance(0.02);
        ++frame;
    }
    // Each 20 ms frame takes 994 from the starting 250,000: 250,000 - 956 x 994 = -700,264. One
    // frame earlier the count was -699,270 and the screen still showing.
    EXPECT_EQ(frame, 956);
    EXPECT_EQ(over.counter, -700264);
}

TEST(GameOver, WaitingTurnsShowingAtZero) {
    struct Case {
        std::int64_t counter;
        double seconds;
        Stage want_stage;
        std::int64_t want_counter;
    };
    // The turn comes at 0 or below, tested after the frame's time is taken, and sets the count
    // back to 250,000. The -5 case shows that a frame of no length makes the turn too.
    const Case kCases[] = {
        {994, 0.02, Stage::Showing, 250000},   // exactly 0
        {995, 0.02, Stage::Waiting, 1},
        {10, -1.0, Stage::Waiting, 10},         // a negative frame takes nothing
        {10, std::nan(""), Stage::Waiting, 10},
        {-5, 0.0, Stage::Showing, 250000},
    };
    for (const Case& c : kCases) {
        GameOver over{.stage = Stage::Waiting, .counter = c.counter, .inscription = {}, .date = {}, .variant = 0};
        over.advance(c.seconds);
        EXPECT_EQ(over.stage, c.want_stage) << c.counter;
        EXPECT_EQ(over.counter, c.want_counter) << c.counter;
    }
    // At the end of the counter's range it stops rather than wrapping.
    GameOver low{.stage = Stage::Finished, .counter = std::numeric_limits<std::int64_t>::min() + 5, .inscription = {},
                 .date = {}, .variant = 0};
    // One second would take 1,000 x 994 / 20 = 49,700, far more than the 5 left above the minimum.
    // The count goes on even in the Finished stage.
    low.advance(1.0);
    EXPECT_EQ(low.counter, std::numeric_limits<std::int64_t>::min());
}

TEST(GameOver, AKeyOrClickFinishesAtOnce) {
    for (Stage stage : {Stage::Waiting, Stage::Showing}) {
        GameOver over = GameOver::tombstone("A", "B");
        over.stage = stage;
        over.dismiss();
        EXPECT_TRUE(over.finished());
    }
}

TEST(GameOver, DrawsOnlyWhileShowing) {
    // A tombstone model that renders: one triangle.
    const auto m = orv_test::model_viewer::triangle_model(172, 0xFFF, {{{0, 20}, {20, -20}, {-20, -20}}});
    auto viewer = model_viewer::ModelViewer::from_models(
        {model_viewer::ViewerModel::create(172, m.vertex_count, 0, m.vertices, m.program, m.normals, m.normal_count)},
        {});
    ASSERT_TRUE(viewer.ok());
    screen::Screen screen = orv_test::screen::coded_screen();
    GameOver over = GameOver::tombstone("HALVARD", "3-FEB-3251");
    // These stages come first because drawing while Showing fills the viewer's texts, which could
    // then no longer be checked for being empty.
    for (Stage stage : {Stage::Waiting, Stage::Finished}) {
        over.stage = stage;
        EXPECT_FALSE(over.draw(screen, *viewer).has_value());
        EXPECT_TRUE(viewer->game_over_commander.empty());
    }
    over.stage = Stage::Showing;
    const auto drawn = over.draw(screen, *viewer);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_TRUE(drawn->ok()) << drawn->error().text;
    EXPECT_EQ(std::string(viewer->game_over_commander.begin(), viewer->game_over_commander.end()), "HALVARD");
    EXPECT_EQ(std::string(viewer->game_over_date.begin(), viewer->game_over_date.end()), "3-FEB-3251");
}

}  // namespace
}  // namespace orvane::gameover
