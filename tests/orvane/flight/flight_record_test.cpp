/*
 * Checks the saved player record from two sides: which states validate() accepts, and what reading
 * and writing the JSON text does to a record. The refusal tests are tables, where each row alters
 * a record or a text slightly and gives the error expected for it, so the wording and the number
 * format of the messages count as behaviour. The other tests send records through json_text and
 * from_json and compare them whole. Each test builds its own records, so none depends on another
 * having run.
 */
#include "orvane/flight/flight.hpp"

#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace orvane::flight {
namespace {

using orv_test::player::from_json;
using orv_test::player::json_text;

// The refusal of a number out of its field's bounds names the field and the value.
std::string out_of_range(std::string_view found) {
    // The prefix is common to the range refusals, so a table row gives just the part that differs,
    // such as "`cargo` is 11, above 10".
    return "save contains out-of-range prototype state: " + std::string(found);
}
// This text and the next carry no range prefix: they refuse values that are within bounds one by
// one but do not fit together.
constexpr const char* kAfterDeath = "save was made after the ship's destruction";
constexpr const char* kDocked = "save has inconsistent docked state";

// The default record is docked at (0, 0, -60) and valid, so a row needs to break just the rule it
// is about. Many limits are tried on both sides, for instance ship 13 and 14, then 71 and 72. Yaw
// is half-open: 0 is accepted, 2 pi is refused, and the next double below 2 pi is accepted again.
TEST(FlightRecord, Validate) {
    struct Case {
        const char* label;
        // A row about motion first replaces the whole record with one in flight. On the docked
        // default, a velocity of (5000, 0, 0) would be refused for the docked state and say
        // nothing about the speed limit.
        std::function<void(Flight&)> change;
        std::string want;  // empty: accepted
    };
    // Fills the first and the last slot, so the sum has to run over the whole hold. A slot takes
    // 16 bits and cannot carry 100,000 alone: 60,000 goes into slot 0 and 40,000 into slot 37. The
    // total must lie from 60,000 to 125,535, or the cast wraps.
    const auto hold = [](std::uint64_t total) {
        return [total](Flight& f) {
            // The default hold is empty, so the slots must exist before they are indexed.
            f.hold.assign(38, 0);
            f.hold[0] = 60'000;
            f.hold[37] = static_cast<std::uint16_t>(total - 60'000);
        };
    };
    // The packed bytes need care. Laser byte 0xD7 (0x50 | 0x87) passes and 0x58 does not, which
    // fits a type in bits 3 to 6: 10 for the first, 11 for the second. Missile bytes 0xF9 and 0x0A
    // likewise give 4 and 5 from bits 1 to 3. Speed is judged by length: (4000, 4000, 0) has no
    // component above 5000, yet its length is about 5656.85. Range errors are reported before a
    // death, and the docked position rule does not apply under system flight.
    const Case kCases[] = {
        {"the default record", [](Flight&) {}, ""},
        {"in flight", [](Flight& f) { f = orv_test::player::in_flight(); }, ""},
        {"38 slots summing to 100,000", hold(100'000), ""},
        {"38 slots summing to 100,001", hold(100'001), out_of_range("`hold` holds 100001 units, above 100000")},
        {"37 slots", [](Flight& f) { f.hold.assign(37, 0); }, out_of_range("`hold` has 37 slots, not 38")},
        {"yaw 0", [](Flight& f) { f.yaw = 0; }, ""},
        {"yaw 2 pi", [](Flight& f) { f.yaw = 6.283185307179586; }, out_of_range("`yaw` is 6.283185307179586, not from 0 to below 6.283185307179586")},
        {"yaw just below 2 pi", [](Flight& f) { f.yaw = std::nextafter(6.283185307179586, 0.0); }, ""},
        {"pitch 1.4", [](Flight& f) { f.pitch = 1.4; }, ""},
        {"pitch 1.4000001", [](Flight& f) { f.pitch = 1.4000001; }, out_of_range("`pitch` is 1.4000001, outside -1.4 to 1.4")},
        {"pitch -1.4000001", [](Flight& f) { f.pitch = -1.4000001; }, out_of_range("`pitch` is -1.4000001, outside -1.4 to 1.4")},
        {"ship 13", [](Flight& f) { f.ship = 13; }, out_of_range("`ship` is 13, outside 14 to 71")},
        {"ship 14", [](Flight& f) { f.ship = 14; }, ""},
        {"ship 71", [](Flight& f) { f.ship = 71; }, ""},
        {"ship 72", [](Flight& f) { f.ship = 72; }, out_of_range("`ship` is 72, outside 14 to 71")},
        {"NaN position", [](Flight& f) { f.position[1] = std::nan(""); }, out_of_range("`position` y is NaN, outside -1000000.0 to 1000000.0")},
        {"infinite yaw", [](Flight& f) { f.yaw = std::numeric_limits<double>::infinity(); }, out_of_range("`yaw` is inf, not from 0 to below 6.283185307179586")},
        {"prototype position 1,000,001",
         [](Flight& f) { f = orv_test::player::in_flight(); f.position = {1'000'001, 0, 0}; }, out_of_range("`position` x is 1000001.0, outside -1000000.0 to 1000000.0")},
        {"system position 5e11", [](Flight& f) { f = orv_test::player::system_record({5e11, 0, 0}, {0, 0, 0}); }, ""},
        {"speed 5,000 on one axis", [](Flight& f) { f = orv_test::player::in_flight(); f.velocity = {5000, 0, 0}; }, ""},
        {"speed past 5,000 by its length",
         [](Flight& f) { f = orv_test::player::in_flight(); f.velocity = {4000, 4000, 0}; }, out_of_range("`velocity` has the length 5656.85424949238, above 5000.0")},
        {"cargo 11", [](Flight& f) { f.cargo = 11; }, out_of_range("`cargo` is 11, above 10")},
        {"stock 1001", [](Flight& f) { f.stock = 1001; }, out_of_range("`stock` is 1001, above 1000")},
        {"credits past the limit", [](Flight& f) { f.credits = 1'000'000'001; }, out_of_range("`credits` is 1000000001, above 1000000000")},
        {"thrust past 1", [](Flight& f) { f.thrust = -1.0000001; }, out_of_range("`thrust` is -1.0000001, outside -1.0 to 1.0")},
        {"axes of length 1.1",
         [](Flight& f) { f.axes = Axes{{{1.1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }, ""},
        {"an axis component of 1.6",
         [](Flight& f) { f.axes = Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1.6}}}; }, out_of_range("`axes` row 2 holds 1.6, outside -1.5 to 1.5")},
        {"a short axis", [](Flight& f) { f.axes = Axes{{{1, 0, 0}, {0, 0.89, 0}, {0, 0, 1}}}; }, out_of_range("`axes` row 1 has the length 0.89, outside 0.9 to 1.1")},
        {"shields above their maximum", [](Flight& f) { f.shields = {2, 1}; }, out_of_range("`shields` 2 is above their maximum 1")},
        {"hull above its maximum", [](Flight& f) { f.hull = {2, 1}; }, out_of_range("`hull` 2 is above its maximum 1")},
        {"general equipment bit 14", [](Flight& f) { f.loadout.general = 1u << 14; }, out_of_range("`loadout` holds equipment the game does not fit")},
        {"drive class 15", [](Flight& f) { f.combat.drive = 15; }, out_of_range("`combat.drive` is 15, above 14")},
        {"laser type 10", [](Flight& f) { f.combat.lasers[2] = 0x50 | 0x87; }, ""},
        {"laser type 11", [](Flight& f) { f.combat.lasers[2] = 0x58; }, out_of_range("`combat.lasers[2]` is 0x58, a laser type above 10")},
        {"missile value 4", [](Flight& f) { f.combat.missiles[9] = 0xF9; }, ""},
        {"missile value 5", [](Flight& f) { f.combat.missiles[9] = 0x0A; }, out_of_range("`combat.missiles[9]` is 0x0a, a value above 4")},
        {"scoop cooldown at its most", [](Flight& f) { f.scoop_cooldown = 3.000603621730382; }, ""},
        {"scoop cooldown past it", [](Flight& f) { f.scoop_cooldown = 3.0006036217304; }, out_of_range("`scoop_cooldown` is 3.0006036217304, outside 0.0 to 3.000603621730382")},
        {"negative scoop cooldown", [](Flight& f) { f.scoop_cooldown = -0.5; }, out_of_range("`scoop_cooldown` is -0.5, outside 0.0 to 3.000603621730382")},
        {"too many missions", [](Flight& f) { f.missions.missions.resize(119); }, out_of_range("`missions` holds more or longer records than the game keeps")},
        {"made after the destruction", [](Flight& f) { f.death = death::Death{}; }, kAfterDeath},
        {"out of range and dead: out of range wins",
         [](Flight& f) { f.death = death::Death{}; f.cargo = 11; }, out_of_range("`cargo` is 11, above 10")},
        {"docked with the request open", [](Flight& f) { f.docking_requested = true; }, kDocked},
        {"docked at (0, 0, -59.999)", [](Flight& f) { f.position = {0, 0, -59.999}; }, kDocked},
        {"docked and moving", [](Flight& f) { f.velocity = {0, 0.5, 0}; }, kDocked},
        {"docked off the station with system flight",
         [](Flight& f) { f.position = {0, 0, -59.999}; f.system_flight = true; }, ""},
    };
    for (const Case& c : kCases) {
        // A new record for each row keeps one change from leaking into the next.
        Flight f;
        c.change(f);
        const orv_core::Result<void> r = f.validate();
        if (c.want.empty()) {
            // The streamed part is evaluated only when the expectation fails, so error() is not
            // called on an accepted result.
            EXPECT_TRUE(r.ok()) << c.label << ": " << r.error().text;
            continue;
        }
        // An accepted result has no error text to compare, so the test stops here instead of going
        // on to the next line.
        ASSERT_FALSE(r.ok()) << c.label;
        EXPECT_EQ(r.error().text, c.want) << c.label;
    }
}

// Written without braces, so that a test can append keys after a comma and close the object
// itself. Mode, position and ticks differ from the default record; the other values equal its own.
constexpr const char* kRequired =
    "\"mode\":\"Flight\",\"position\":[1,2,3],\"velocity\":[0,0,0],\"yaw\":0,\"pitch\":0,\"credits\":1000,"
    "\"cargo\":0,\"stock\":50,\"ticks\":7,\"docking_requested\":false";

TEST(FlightRecord, MissingKeysTakeTheDefaults) {
    const auto f = from_json<Flight>(std::string("{") + kRequired + "}");
    ASSERT_TRUE(f.ok()) << f.error().text;
    EXPECT_EQ(f->ship, 20u);
    // An empty hold is a valid state of its own, as the default record shows; once it has slots,
    // 37 of them are refused and 38 accepted.
    EXPECT_TRUE(f->hold.empty());
    EXPECT_EQ(f->damage.service_counters, (std::array<std::uint32_t, 2>{500, 500}));
    // The default is the largest 32-bit value, so an absent damage section must not be read as
    // zeros.
    EXPECT_EQ(f->damage.service_timer, 4294967295u);
    EXPECT_EQ(f->missions, new_missions());
    EXPECT_EQ(f->missions.next_id, 1u);
    EXPECT_FALSE(f->set_speed.has_value());
    EXPECT_FALSE(f->resume.has_value());
    EXPECT_EQ(f->ticks, 7u);

    // Everything else as the default record has it.
    Flight want;
    want.mode = Mode::Flight;
    want.position = {1, 2, 3};
    want.ticks = 7;
    // Comparing whole records also covers the fields that have no line of their own above.
    EXPECT_EQ(*f, want);
}

// The random state and the script actions are not carried by the saved text: a loaded record
// starts with the fixed random state and no pending actions, whatever it had when it was saved.
TEST(FlightRecord, LoadedRecordsRestartTheirUnsavedFields) {
    Flight saved = orv_test::player::in_flight();
    // Both fields get values a loaded record would not have, otherwise the test could not tell a
    // reset from a round trip.
    saved.random = {1, 2};
    saved.script_actions.resize(3);
    const auto loaded = from_json<Flight>(json_text(saved));
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    // The literal words pin the start state itself; the comparison below uses kStartRandom, so
    // changing the constant alone fails the test.
    EXPECT_EQ(loaded->random, (orv_core::RandomState{0x2545F491u, 0x9E3779B9u}));
    EXPECT_TRUE(loaded->script_actions.empty());
    Flight want = saved;
    want.random = kStartRandom;
    want.script_actions.clear();
    EXPECT_EQ(*loaded, want);
    EXPECT_NE(*loaded, saved);  // equality compares the unsaved fields too
}

// Absent optional fields are written in two ways: axes and resume leave their key out, while the
// others checked here write null. Reading takes either form.
TEST(FlightRecord, WrittenForm) {
    const std::string plain = json_text(Flight{});
    EXPECT_EQ(plain.find("\"axes\""), std::string::npos);
    EXPECT_EQ(plain.find("\"resume\""), std::string::npos);
    EXPECT_NE(plain.find("\"set_speed\":null"), std::string::npos);
    EXPECT_NE(plain.find("\"death\":null"), std::string::npos);
    EXPECT_NE(plain.find("\"scripts\":null"), std::string::npos);
    EXPECT_NE(plain.find("\"script_name\":null"), std::string::npos);
    EXPECT_NE(plain.find("\"last_service_day\":null"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It fixes the order of the first keys and the ".0" on whole doubles.
    EXPECT_EQ(plain.rfind("{\"mode\":\"Docked\",\"set_speed\":null,\"position\":[0.0,0.0,-60.0],", 0), 0u) << plain;

    // Every section filled: what is written reads back equal.
    Flight full = orv_test::player::system_record({1.5, -2.25, 1e9}, {3, 4, 5});
    full.set_speed = -7;
    full.axes = Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Indexing without a resize relies on system_record() having filled the hold with slots.
    full.hold[19] = 4;
    full.combat.lasers[0] = 136;
    full.shields = {1, 2};
    full.loadout.general = 1u << 5;
    full.damage.thrusters = std::array<std::int16_t, 6>{0, 4905, 0, 4905, 16350, -4905};
    full.last_service_day = 12;
    // validate() refuses a record with a death in it, yet this one reads back: reading does not
    // apply that rule, so a caller has to run validate() as well.
    full.death = death::Death{death::DeathPhase::GameOver, 0.25, std::nullopt};
    full.mining.push_back({});
    full.script_name = "mission";
    full.resume = original_flight::ResumeState{};
    const auto back = from_json<Flight>(json_text(full));
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, full);
    EXPECT_NE(json_text(full).find("\"axes\":[[1.0,0.0,0.0],"), std::string::npos);
}

TEST(FlightRecord, ReadingFailures) {
    struct Case {
        const char* label;
        std::string text;
        std::string want;  // the start of the failure text
    };
    const std::string required = kRequired;
    // Errors come in reading order. The text with only a mode of 1 lacks many keys, but the wrong
    // type is met first and reported. The number 4294967296 is 2^32, one more than a 32-bit field
    // can hold. The list of expected names also pins the order of the fields.
    const Case kCases[] = {
        {"an unknown key", "{" + required + ",\"spare\":1}",
         "unknown field `spare`, expected one of `mode`, `set_speed`, `position`, `velocity`, `yaw`, `pitch`, "
         "`credits`, `cargo`, `stock`, `ticks`, `docking_requested`, `ship`, `thrust`, `axes`, `system_flight`, "
         "`hold`, `gear`, `combat`, `shields`, `hull`, `loadout`, `service_days`, `damage`, `last_service_day`, "
         "`scoop_cooldown`, `hull_heat`, `hull_display`, `death`, `missions`, `mining`, `scripts`, `script_seed`, "
         "`script_name`, `resume` at line 1 column"},
        {"a key twice", "{" + required + ",\"ship\":20,\"ship\":21}", "duplicate field `ship`"},
        {"no ticks", "{\"mode\":\"Docked\",\"position\":[0,0,-60],\"velocity\":[0,0,0],\"yaw\":0,\"pitch\":0,"
                     "\"credits\":1000,\"cargo\":0,\"stock\":50,\"docking_requested\":false}",
         "missing field `ticks`"},
        {"a mode of the wrong type", "{\"mode\":1}", "invalid type: integer `1`, expected variant identifier"},
        {"an unknown mode", "{\"mode\":\"Landed\"}", "unknown variant `Landed`, expected `Docked` or `Flight`"},
        {"not an object", "7", "invalid type: integer `7`, expected struct Flight"},
        {"a ship number past 32 bits", "{" + required + ",\"ship\":4294967296}", "invalid value: integer `4294967296`"},
    };
    for (const Case& c : kCases) {
        const auto f = from_json<Flight>(c.text);
        ASSERT_FALSE(f.ok()) << c.label;
        // Only the start is compared, because the message goes on with the place in the text.
        EXPECT_EQ(f.error().text.rfind(c.want, 0), 0u) << c.label << ": " << f.error().text;
    }
    // Null stands for none in every optional field.
    const auto nulls = from_json<Flight>("{" + required +
                                         ",\"set_speed\":null,\"axes\":null,\"last_service_day\":null,\"death\":null,"
                                         "\"scripts\":null,\"script_name\":null,\"resume\":null}");
    ASSERT_TRUE(nulls.ok()) << nulls.error().text;
    // A null leaves the axes empty instead of giving a default matrix.
    EXPECT_FALSE(nulls->axes.has_value());
}

}  // namespace
}  // namespace orvane::flight
