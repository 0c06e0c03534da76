// A save with the navigator's full record: made by `SaveGame::create`, encoded, decoded
// equal and encoded again byte for byte; read from its array form; refused, with the
// validator's text, after one field of it is changed for each of its checks.
#include "orvane/saves/save_game.hpp"

#include "support/navigation/save_records.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace orvane::saves;
namespace nav = orvane::navigation;
using orv_test::navigation::full_record;

SaveGame save_with(nav::NavigatorSave record) {
    return SaveGame::create(Commander::defaults(), orv_test::player::in_flight(), std::move(record));
}

TEST(SaveNavigatorRecord, ThroughTheCodecAndBack) {
    const SaveGame save = save_with(full_record());
    ASSERT_TRUE(save.navigation);
    const auto text = encode_game(save);
    ASSERT_TRUE(text) << text.error().text;
    EXPECT_NE(text->find("\n  \"navigation\": {\n    \"system_code\": 24583,\n    \"clock\": 8640000.0,\n"),
              std::string::npos);
    const auto back = decode_game(*text);
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(*back, save);
    EXPECT_EQ(*encode_game(*back), *text);

    // The record given as an array of its values reads the same.
    const std::size_t from = text->find("\"navigation\": ") + 14;
    const std::size_t to = text->find("\n  \"original_flight\"");
    ASSERT_NE(to, std::string::npos);
    std::string as_array = *text;
    as_array.replace(from, to - 1 - from, orv_test::navigation::array_form(full_record()));
    const auto from_array = decode_game(as_array);
    ASSERT_TRUE(from_array) << from_array.error().text;
    EXPECT_EQ(*from_array, save);

    // A NaN angle: the record no longer equals its copy.
    SaveGame nan = save;
    nan.navigation->runtime->continuation->memory.angle = std::nan("");
    EXPECT_NE(nan, SaveGame(nan));
}

TEST(SaveNavigatorRecord, ValidatorTextsReachTheSave) {
    using Edit = std::function<void(nav::NavigatorSave&)>;
    const struct {
        Edit edit;
        std::string_view want;
    } cases[] = {
        {[](nav::NavigatorSave& s) { s.world_epoch = -1; }, nav::kBadCreationClock},
        {[](nav::NavigatorSave& s) { s.start_clock = INFINITY; }, nav::kNonFiniteClock},
        {[](nav::NavigatorSave& s) { s.runtime->continuation->bbs_jobs.resize(26); }, nav::kBadContinuation},
        {[](nav::NavigatorSave& s) { s.runtime->effects[0].cargo = 38; }, nav::kBadLiveState},
        {[](nav::NavigatorSave& s) { s.ships.resize(257); }, nav::kTooManyShips},
        {[](nav::NavigatorSave& s) { s.ships[0].forward[2] = NAN; }, nav::kNonFiniteShip},
        {[](nav::NavigatorSave& s) { s.clock = 1.5e12; }, nav::kClockOutOfRange},
        {[](nav::NavigatorSave& s) { s.locked = 1'000'001; }, nav::kIndexOutOfRange},
        {[](nav::NavigatorSave& s) { s.altitude = -7; }, nav::kNegativeAltitude},
        {[](nav::NavigatorSave& s) { s.sequence->state = 9; }, nav::kBadSequenceStage},
        {[](nav::NavigatorSave& s) { s.takeoff = 37; }, nav::kBadTakeoff},
        {[](nav::NavigatorSave& s) { s.landed->state = 45; }, nav::kBadLanding},
        {[](nav::NavigatorSave& s) { s.new_game->cash = -5; }, nav::kBadNewGame},
    };
    for (const auto& c : cases) {
        nav::NavigatorSave record = full_record();
        c.edit(record);
        const SaveGame save = save_with(record);
        // The check's sentence, then what it found (its own tests say what that is).
        const std::string head = std::string(c.want.substr(0, c.want.size() - 1)) + ": ";
        const auto valid = save.validate();
        EXPECT_TRUE(!valid && valid.error().text.starts_with(head)) << (valid ? "" : valid.error().text);
        const auto text = encode_game(save);
        EXPECT_TRUE(!text && text.error().text.starts_with(head)) << (text ? "" : text.error().text);
    }

    // A `cash` of -5 reads; the decoded save is then refused by the same check.
    const std::string text = *encode_game(save_with(full_record()));
    std::string negative = text;
    negative.replace(negative.find("\"cash\": 10000"), 13, "\"cash\": -5");
    EXPECT_EQ(decode_game(negative).error().text, "Save has an invalid new-game record: `new_game.cash` is -5, below 0.");
}

}  // namespace
