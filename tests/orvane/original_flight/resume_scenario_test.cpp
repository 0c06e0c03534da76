// A flight that is saved and loaded half-way flies on exactly as if it had not been.
#include "orvane/original_flight/original_flight.hpp"

#include "orv_core/base/sha256.hpp"
#include "orvane/flight/flight.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

namespace orvane::original_flight {
namespace {

using flight::Flight;

const orv_core::ships::ShipStats kHull = orv_test::player::hull(16000, -4000, 2);

input::OriginalKeyState frame_keys(int frame) {
    // The speed-up key held for the first 50 frames, then a turn and a roll; nothing is
    // held across the save, whose flight state starts with new keyboards.
    if (frame < 50) return orv_test::player::keys({input::WindowKey::Enter});
    if (frame >= 60 && frame < 90) return orv_test::player::keys({input::WindowKey::Period, input::WindowKey::RightBracket});
    return orv_test::player::no_keys();
}

void fly(OriginalFlight& s, Flight& record, int frame) {
    ASSERT_TRUE(s.step(frame_keys(frame), 0.02).ok()) << frame;
    s.apply(record);
}

TEST(ResumeScenario, SavedHalfWayFliesOnBitForBit) {
    Flight record = orv_test::player::system_record({100, -50, 2000}, {0, 0, 1});
    OriginalFlight s = OriginalFlight::from_flight(record, kHull);
    for (int frame = 0; frame < 100; ++frame) fly(s, record, frame);

    const auto loaded = orv_test::player::from_json<Flight>(orv_test::player::json_text(record));
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    Flight resumed_record = *loaded;
    OriginalFlight resumed = OriginalFlight::from_flight(resumed_record, kHull);
    EXPECT_EQ(resumed.player.motion, s.player.motion);
    Flight check = resumed_record;
    resumed.apply(check);
    EXPECT_EQ(check.resume, record.resume);  // all 17 words

    // A velocity component nudged by one step of its last bit: none of the words is taken.
    Flight nudged_record = *loaded;
    nudged_record.velocity[0] = std::nextafter(nudged_record.velocity[0], 1e9);
    const OriginalFlight nudged = OriginalFlight::from_flight(nudged_record, kHull);
    EXPECT_NE(nudged.player.motion, s.player.motion);
    EXPECT_EQ(nudged.player.reference_counter, 13);

    for (int frame = 100; frame < 200; ++frame) {
        fly(s, record, frame);
        fly(resumed, resumed_record, frame);
        ASSERT_EQ(resumed.player, s.player) << frame;
        ASSERT_EQ(resumed_record, record) << frame;
    }
    EXPECT_GT(s.player.set_speed, 0);

    // The whole record as saved after 200 frames: a change of any flight rule shows here.
    const std::string text = orv_test::player::json_text(record);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(orv_core::sha256::hex(orv_core::sha256::digest(bytes)),
              "cfae449e3ac1cda503681f0b7fc24f5938c162a214bd3e5f94453a389d4706de")
        << text;
}

}  // namespace
}  // namespace orvane::original_flight
