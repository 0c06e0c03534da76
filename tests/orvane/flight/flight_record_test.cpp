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

constexpr const char* kOutOfRange = "save contains out-of-range prototype state";
constexpr const char* kAfterDeath = "save was made after the ship's destruction";
constexpr const char* kDocked = "save has inconsistent docked state";

TEST(FlightRecord, Validate) {
    struct Case {
        const char* label;
        std::function<void(Flight&)> change;
        const char* want;  // null: accepted
    };
    const auto hold = [](std::uint64_t total) {
        return [total](Flight& f) {
            f.hold.assign(38, 0);
            f.hold[0] = 60'000;
            f.hold[37] = static_cast<std::uint16_t>(total - 60'000);
        };
    };
    const Case kCases[] = {
        {"the default record", [](Flight&) {}, nullptr},
        {"in flight", [](Flight& f) { f = orv_test::player::in_flight(); }, nullptr},
        {"38 slots summing to 100,000", hold(100'000), nullptr},
        {"38 slots summing to 100,001", hold(100'001), kOutOfRange},
        {"37 slots", [](Flight& f) { f.hold.assign(37, 0); }, kOutOfRange},
        {"yaw 0", [](Flight& f) { f.yaw = 0; }, nullptr},
        {"yaw 2 pi", [](Flight& f) { f.yaw = 6.283185307179586; }, kOutOfRange},
        {"yaw just below 2 pi", [](Flight& f) { f.yaw = std::nextafter(6.283185307179586, 0.0); }, nullptr},
        {"pitch 1.4", [](Flight& f) { f.pitch = 1.4; }, nullptr},
        {"pitch 1.4000001", [](Flight& f) { f.pitch = 1.4000001; }, kOutOfRange},
        {"pitch -1.4000001", [](Flight& f) { f.pitch = -1.4000001; }, kOutOfRange},
        {"ship 13", [](Flight& f) { f.ship = 13; }, kOutOfRange},
        {"ship 14", [](Flight& f) { f.ship = 14; }, nullptr},
        {"ship 71", [](Flight& f) { f.ship = 71; }, nullptr},
        {"ship 72", [](Flight& f) { f.ship = 72; }, kOutOfRange},
        {"NaN position", [](Flight& f) { f.position[1] = std::nan(""); }, kOutOfRange},
        {"infinite yaw", [](Flight& f) { f.yaw = std::numeric_limits<double>::infinity(); }, kOutOfRange},
        {"prototype position 1,000,001",
         [](Flight& f) { f = orv_test::player::in_flight(); f.position = {1'000'001, 0, 0}; }, kOutOfRange},
        {"system position 5e11", [](Flight& f) { f = orv_test::player::system_record({5e11, 0, 0}, {0, 0, 0}); }, nullptr},
        {"speed 5,000 on one axis", [](Flight& f) { f = orv_test::player::in_flight(); f.velocity = {5000, 0, 0}; }, nullptr},
        {"speed past 5,000 by its length",
         [](Flight& f) { f = orv_test::player::in_flight(); f.velocity = {4000, 4000, 0}; }, kOutOfRange},
        {"cargo 11", [](Flight& f) { f.cargo = 11; }, kOutOfRange},
        {"stock 1001", [](Flight& f) { f.stock = 1001; }, kOutOfRange},
        {"credits past the limit", [](Flight& f) { f.credits = 1'000'000'001; }, kOutOfRange},
        {"thrust past 1", [](Flight& f) { f.thrust = -1.0000001; }, kOutOfRange},
        {"axes of length 1.1",
         [](Flight& f) { f.axes = Axes{{{1.1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }, nullptr},
        {"an axis component of 1.6",
         [](Flight& f) { f.axes = Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1.6}}}; }, kOutOfRange},
        {"a short axis", [](Flight& f) { f.axes = Axes{{{1, 0, 0}, {0, 0.89, 0}, {0, 0, 1}}}; }, kOutOfRange},
        {"shields above their maximum", [](Flight& f) { f.shields = {2, 1}; }, kOutOfRange},
        {"hull above its maximum", [](Flight& f) { f.hull = {2, 1}; }, kOutOfRange},
        {"general equipment bit 14", [](Flight& f) { f.loadout.general = 1u << 14; }, kOutOfRange},
        {"drive class 15", [](Flight& f) { f.combat.drive = 15; }, kOutOfRange},
        {"laser type 10", [](Flight& f) { f.combat.lasers[2] = 0x50 | 0x87; }, nullptr},
        {"laser type 11", [](Flight& f) { f.combat.lasers[2] = 0x58; }, kOutOfRange},
        {"missile value 4", [](Flight& f) { f.combat.missiles[9] = 0xF9; }, nullptr},
        {"missile value 5", [](Flight& f) { f.combat.missiles[9] = 0x0A; }, kOutOfRange},
        {"scoop cooldown at its most", [](Flight& f) { f.scoop_cooldown = 3.000603621730382; }, nullptr},
        {"scoop cooldown past it", [](Flight& f) { f.scoop_cooldown = 3.0006036217304; }, kOutOfRange},
        {"negative scoop cooldown", [](Flight& f) { f.scoop_cooldown = -0.5; }, kOutOfRange},
        {"too many missions", [](Flight& f) { f.missions.missions.resize(119); }, kOutOfRange},
        {"made after the destruction", [](Flight& f) { f.death = death::Death{}; }, kAfterDeath},
        {"out of range and dead: out of range wins",
         [](Flight& f) { f.death = death::Death{}; f.cargo = 11; }, kOutOfRange},
        {"docked with the request open", [](Flight& f) { f.docking_requested = true; }, kDocked},
        {"docked at (0, 0, -59.999)", [](Flight& f) { f.position = {0, 0, -59.999}; }, kDocked},
        {"docked and moving", [](Flight& f) { f.velocity = {0, 0.5, 0}; }, kDocked},
        {"docked off the station with system flight",
         [](Flight& f) { f.position = {0, 0, -59.999}; f.system_flight = true; }, nullptr},
    };
    for (const Case& c : kCases) {
        Flight f;
        c.change(f);
        const orv_core::Result<void> r = f.validate();
        if (!c.want) {
            EXPECT_TRUE(r.ok()) << c.label << ": " << r.error().text;
            continue;
        }
        ASSERT_FALSE(r.ok()) << c.label;
        EXPECT_EQ(r.error().text, c.want) << c.label;
    }
}

constexpr const char* kRequired =
    "\"mode\":\"Flight\",\"position\":[1,2,3],\"velocity\":[0,0,0],\"yaw\":0,\"pitch\":0,\"credits\":1000,"
    "\"cargo\":0,\"stock\":50,\"ticks\":7,\"docking_requested\":false";

TEST(FlightRecord, MissingKeysTakeTheDefaults) {
    const auto f = from_json<Flight>(std::string("{") + kRequired + "}");
    ASSERT_TRUE(f.ok()) << f.error().text;
    EXPECT_EQ(f->ship, 20u);
    EXPECT_TRUE(f->hold.empty());
    EXPECT_EQ(f->damage.service_counters, (std::array<std::uint32_t, 2>{500, 500}));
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
    EXPECT_EQ(*f, want);
}

TEST(FlightRecord, LoadedRecordsRestartTheirUnsavedFields) {
    Flight saved = orv_test::player::in_flight();
    saved.random = {1, 2};
    saved.script_actions.resize(3);
    const auto loaded = from_json<Flight>(json_text(saved));
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    EXPECT_EQ(loaded->random, (orv_core::RandomState{0x2545F491u, 0x9E3779B9u}));
    EXPECT_TRUE(loaded->script_actions.empty());
    Flight want = saved;
    want.random = kStartRandom;
    want.script_actions.clear();
    EXPECT_EQ(*loaded, want);
    EXPECT_NE(*loaded, saved);  // equality compares the unsaved fields too
}

TEST(FlightRecord, WrittenForm) {
    const std::string plain = json_text(Flight{});
    EXPECT_EQ(plain.find("\"axes\""), std::string::npos);
    EXPECT_EQ(plain.find("\"resume\""), std::string::npos);
    EXPECT_NE(plain.find("\"set_speed\":null"), std::string::npos);
    EXPECT_NE(plain.find("\"death\":null"), std::string::npos);
    EXPECT_NE(plain.find("\"scripts\":null"), std::string::npos);
    EXPECT_NE(plain.find("\"script_name\":null"), std::string::npos);
    EXPECT_NE(plain.find("\"last_service_day\":null"), std::string::npos);
    EXPECT_EQ(plain.rfind("{\"mode\":\"Docked\",\"set_speed\":null,\"position\":[0.0,0.0,-60.0],", 0), 0u) << plain;

    // Every section filled: what is written reads back equal.
    Flight full = orv_test::player::system_record({1.5, -2.25, 1e9}, {3, 4, 5});
    full.set_speed = -7;
    full.axes = Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    full.hold[19] = 4;
    full.combat.lasers[0] = 136;
    full.shields = {1, 2};
    full.loadout.general = 1u << 5;
    full.damage.thrusters = std::array<std::int16_t, 6>{0, 4905, 0, 4905, 16350, -4905};
    full.last_service_day = 12;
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
        EXPECT_EQ(f.error().text.rfind(c.want, 0), 0u) << c.label << ": " << f.error().text;
    }
    // Null stands for none in every optional field.
    const auto nulls = from_json<Flight>("{" + required +
                                         ",\"set_speed\":null,\"axes\":null,\"last_service_day\":null,\"death\":null,"
                                         "\"scripts\":null,\"script_name\":null,\"resume\":null}");
    ASSERT_TRUE(nulls.ok()) << nulls.error().text;
    EXPECT_FALSE(nulls->axes.has_value());
}

}  // namespace
}  // namespace orvane::flight
