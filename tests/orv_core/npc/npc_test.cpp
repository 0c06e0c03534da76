// The saved form of a non-player ship: the 41 keys it cannot leave out, the absent,
// null and repeated keys, the two enumerations by name, and round trips.
#include "orv_core/npc/npc.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::npc {
namespace {

// Errors come back as text with a line and column, which the refusal tests compare in full.
Result<NpcShip> read(std::string_view text) { return json::read_document<NpcShip>(text, &NpcShip::read_json); }

// Compact style puts no spaces between tokens; the searches for exact key and value text below
// depend on that.
std::string write(const NpcShip& ship) {
    json::Writer w(json::Writer::Style::Compact);
    ship.write_json(w);
    return *w.text();
}

// Changes the first occurrence only, so `from` must be long enough to be unique. If it is absent,
// a failure is recorded and replace throws on the npos position, so a case cannot go on with
// unaltered input.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no " << from;
    return text.replace(at, from.size(), to);
}

// The required keys with `extra` added before the closing brace.
std::string with(std::string_view extra) {
    std::string text = orv_test::npc::required_ship_json();
    // Relies on the sample ending exactly in its closing brace; a trailing newline would be
    // dropped in its place and leave broken JSON.
    text.pop_back();
    return text + "," + std::string(extra) + "}";
}

// A ship with every optional member present and every zero member set.
NpcShip full_ship() {
    // Starts from the required keys, so the lines below need to set just the members that sample
    // leaves out. A new saved member belongs here too: left at its default, it would compare equal
    // after a round trip even if the writer dropped it.
    auto ship = read(orv_test::npc::required_ship_json());
    EXPECT_TRUE(ship) << ship.error().text;
    NpcShip s = *ship;
    s.slot = 21;
    s.type_name = "Tolvu";
    s.limits = thrust::Limits{{{{1, -1}, {2, -2}, {3, -3}}}};
    s.motion.model = 30;
    s.motion.drift = 60;
    s.laser = 0x88;
    s.think_tics = 49710;
    s.scrambled = true;
    s.attack_phase = 2;
    s.in_fudge = true;
    s.pass_hits = 3;
    s.combat_velocity = {-1, 2, -3};
    // The two ends of the signed 16-bit range.
    s.waypoint = {-32768, 0, 32767};
    s.scramble_tics = 9;
    s.turned = true;
    s.missile_target = 0xFFFFFFFF;
    // Members in order: owner, target, code, pylon, position, axes, launcher radius. The target is
    // the largest 32-bit value, which must be saved as that number and not as null.
    s.launch = MissileLaunch{7, 0xFFFFFFFF, 0x82, 3, {1, 2, 3}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1200};
    // Present but false, which must not come back as none.
    s.ecm_burst = false;
    s.leader = 4;
    s.npc_target = 5;
    s.contract = 6;
    s.shot = ShotMark{0x88, 7812, 0.5};
    s.station = 3;
    s.bay = 2;
    s.pad = Triple64{-5, 6, -7};
    s.seed = -9;
    s.script_target = 21;
    s.ai_code = 23;
    s.class_flags = 0x81;
    s.collision_radius = 900;
    s.drive = 3;
    s.cargo_fuel = 5;
    // Above the signed 32-bit range, so a signed conversion on the way would show.
    s.damaged = 0xDEADBEEF;
    s.retro = 2;
    s.for_timeout = 19;
    s.smoke_timeout = 10;
    s.ecm_timeout = 1;
    s.avoid_timeout = 16;
    s.frame_parent = 4;
    s.frame_position = {1, 2, 3};
    s.jump = {0x04001234, 65536, 9, 6};  // destination, jump_time, max_range, post_mode
    s.jump_clock = {0x80000000, 1200};
    s.timer_clock = 0.75;
    return s;
}

TEST(NpcShipJson, RequiredKeysOnly) {
    auto ship = read(orv_test::npc::required_ship_json());
    ASSERT_TRUE(ship) << ship.error().text;
    // The 41 values given; every optional none and every other member zero, false,
    // empty or all-zero (slot, type_name, motion, think_tics, jump, ...).
    NpcShip want;
    want.id = 7;
    want.model = 30;
    want.role = Role::Trader;
    want.name = "Tolvu 1";
    want.position = {1, -2, 3};
    want.velocity = {0.5, 0, -1.25};
    want.forward = {0, 0, 1};
    want.up = {0, 1, 0};
    want.radius = 1200;
    want.damage = {4, 8, 400, 100};
    want.shield_strength = 288;
    want.rating = 12;
    want.cargo = 100;
    want.state = State::Hold;
    want.anchor = {10, 20, 30};
    want.orbit_radius = 2500000;
    want.phase = 1.5;
    want.max_speed = 2840;
    want.accel = 946.5;
    want.turn_rate = 1.2;
    want.guns = {0, 0, 1073741824};
    want.general = 1073741824;
    want.missile_rng = {1, 2};
    want.control_clock = 0.25;
    EXPECT_EQ(*ship, want);
}

TEST(NpcShipJson, RoundTripKeepsEverySavedField) {
    NpcShip s = full_ship();
    auto back = read(write(s));
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(*back, s);

    // The members that are not saved come back none, false and zero.
    NpcShip busy = s;
    // These members are left out of the saved form. The comparison is therefore with s, where they
    // still hold their defaults, and not with busy.
    busy.avoid_goal = Triple64{1, 1, 1};
    busy.player_words = {1, 2, 3, 4, 5, 6, 7};
    busy.placed = busy.frame_due = busy.avoid_due = true;
    back = read(write(busy));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);

    // The pretty writer gives the same record back too.
    json::Writer pretty;
    // Indented text goes through the same reader, so whitespace between tokens must make no
    // difference.
    s.write_json(pretty);
    back = read(*pretty.document());
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(*back, s);
}

TEST(NpcShipJson, KeysInTheSavesOrder) {
    const std::string text = write(full_ship());
    std::size_t last = 0;
    for (std::string_view key : {"\"id\"", "\"slot\"", "\"model\"", "\"role\"", "\"limits\"", "\"motion\"",
                                 "\"laser\"", "\"launch\"", "\"ecm_burst\"", "\"shot\"", "\"ai_code\"",
                                 "\"jump\"", "\"jump_clock\"", "\"timer_clock\""}) {
        // Searching from the previous hit makes this a test of order: a key written too early is
        // not found after that point and stops the test.
        const std::size_t at = text.find(key, last);
        ASSERT_NE(at, std::string::npos) << key;
        last = at;
    }
    EXPECT_NE(text.find(R"("launch":{"owner":7,"target":4294967295,"code":130,"pylon":3,"position":[1,2,3],)"
                        R"("axes":[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]],"launcher_radius":1200})"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("role":"Trader")"), std::string::npos);
    // Names two neighbouring keys, so a member inserted between contract and flee fails here even
    // though the ordered search above would still pass.
    EXPECT_NE(text.find(R"("contract":6,"flee")"), std::string::npos);
}

struct Case {
    const char* what;
    std::string input;
    std::string want;  // an error text, or empty when it loads
};

TEST(NpcShipJson, Refusals) {
    const std::string base = orv_test::npc::required_ship_json();
    // Columns depend on the length of the required-keys sample, 742 characters. An added key
    // starts at column 743, so "id" ends at 746 and "wings" at 749; taking out the 22 characters
    // of ecm_attempted puts the closing brace at 720. Any edit to the sample moves these numbers.
    // Too few pylons is a length error, but with eleven the reader stops after the tenth and
    // reports the next value as trailing characters. Enumeration names are case-sensitive, and the
    // object form of a name is accepted only with null as its value.
    const Case kCases[] = {
        {"unknown key", with(R"("wings":{"a":[1,2]})"),
         "unknown field `wings`, expected one of `id`, `slot`, `model`, `role`, `name`, `type_name`, `position`, "
         "`velocity`, `forward`, `up`, `radius`, `damage`, `shield_strength`, `rating`, `cargo`, `state`, `anchor`, "
         "`orbit_radius`, `phase`, `max_speed`, `accel`, `turn_rate`, `limits`, `motion`, `speed`, `hostile`, "
         "`laser`, `guns`, `general`, `pylons`, `missile_rng`, `control_clock`, `think_tics`, `scrambled`, "
         "`attack_phase`, `in_fudge`, `pass_hits`, `combat_velocity`, `waypoint`, `scramble_tics`, `turned`, "
         "`missile_target`, `ecm_attempted`, `launch`, `ecm_burst`, `bounty`, `leader`, `formation`, `pass`, "
         "`responding`, `in_combat`, `alert`, `npc_target`, `contract`, `flee`, `flash`, `shot`, `death`, "
         "`station`, `bay`, `pad`, `dock_timer`, `dock_span`, `dock_retry`, `dock_wait`, `seed`, `script_target`, "
         "`ai_code`, `class_flags`, `collision_radius`, `drive`, `cargo_fuel`, `damaged`, `retro`, `for_timeout`, "
         "`smoke_timeout`, `ecm_timeout`, `avoid_timeout`, `frame_parent`, `frame_position`, `jump`, `jump_clock`, "
         "`timer_clock` at line 1 column 749"},
        {"repeated key with equal values", with(R"("id":7)"), "duplicate field `id` at line 1 column 746"},
        {"missing required key", replaced(base, R"("ecm_attempted":false,)", ""),
         "missing field `ecm_attempted` at line 1 column 720"},
        {"nine pylons", replaced(base, "[0,0,0,0,0,0,0,0,0,0]", "[0,0,0,0,0,0,0,0,0]"),
         "invalid length 9, expected an array of length 10 at line 1 column 490"},
        {"eleven pylons", replaced(base, "[0,0,0,0,0,0,0,0,0,0]", "[0,0,0,0,0,0,0,0,0,0,0]"),
         "trailing characters at line 1 column 493"},
        {"pylon 256", replaced(base, "[0,0,0,0,0,0,0,0,0,0]", "[256,0,0,0,0,0,0,0,0,0]"),
         "invalid value: integer `256`, expected u8 at line 1 column 475"},
        {"state in lower case", replaced(base, R"("Hold")", R"("escaped")"),
         "unknown variant `escaped`, expected one of `Transit`, `Trading`, `Approach`, `Docked`, `Launch`, "
         "`Depart`, `Hold`, `Escort`, `Attack`, `Pass`, `Evade`, `Flee`, `Jump`, `Dead`, `Escaped` at line 1 "
         "column 266"},
        {"state as a number", replaced(base, R"("Hold")", "6"),
         "invalid type: integer `6`, expected variant identifier at line 1 column 258"},
        {"role as a unit object", replaced(base, R"("Trader")", R"({"Pirate":null})"), ""},
        {"role object with a value", replaced(base, R"("Trader")", R"({"Pirate":1})"),
         "invalid type: integer `1`, expected unit at line 1 column 37"},
        {"role unknown", replaced(base, R"("Trader")", R"("Smuggler")"),
         "unknown variant `Smuggler`, expected one of `Trader`, `Shuttle`, `Police`, `Pirate`, `Military`, "
         "`Videveze` at line 1 column 36"},
        {"short array", "[7,0,30,\"Trader\",\"x\"]",
         "invalid length 5, expected struct NpcShip with 83 elements at line 1 column 21"},
        {"not an object", "\"ship\"", "invalid type: string \"ship\", expected struct NpcShip at line 1 column 6"},
    };
    for (const Case& c : kCases) {
        auto ship = read(c.input);
        // A ship that loads yields an empty string, so an input accepted by mistake shows up as a
        // mismatch with its expected error.
        EXPECT_EQ(ship ? std::string() : ship.error().text, c.want) << c.what;
    }
}

TEST(NpcShipJson, OptionalForms) {
    struct Form {
        std::string extra;
        std::optional<std::uint8_t> laser;
        std::optional<bool> ecm_burst;
    };
    // Null and absent both mean none, while 0 and false are real values. Laser 0 must not turn
    // into no laser, and ecm_burst has three distinct states: none, false and true.
    const Form kForms[] = {
        {R"("laser":null)", std::nullopt, std::nullopt},
        {R"("laser":0)", 0, std::nullopt},
        {R"("laser":136,"ecm_burst":null)", 136, std::nullopt},
        {R"("ecm_burst":true)", std::nullopt, true},
        {R"("ecm_burst":false)", std::nullopt, false},
    };
    for (const Form& f : kForms) {
        auto ship = read(with(f.extra));
        ASSERT_TRUE(ship) << f.extra << ": " << ship.error().text;
        EXPECT_EQ(ship->laser, f.laser) << f.extra;
        EXPECT_EQ(ship->ecm_burst, f.ecm_burst) << f.extra;
        // Writing and reading again shows that the writer keeps none apart from zero and false as
        // well.
        auto back = read(write(*ship));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, *ship) << f.extra;
    }
}

TEST(NpcShipJson, EveryStateByName) {
    for (std::size_t i = 0; i < state_names().size(); ++i) {
        const std::string name = std::string(state_names()[i]);
        auto ship = read(replaced(orv_test::npc::required_ship_json(), R"("Hold")", "\"" + name + "\""));
        ASSERT_TRUE(ship) << name;
        // Ties the position of a name in the list to the value of its enumerator: Hold is at index
        // 6 in both. Reordering one without the other would load ships in the wrong state.
        EXPECT_EQ(static_cast<std::size_t>(ship->state), i) << name;
        EXPECT_NE(write(*ship).find("\"state\":\"" + name + "\""), std::string::npos);
    }
    // The loop takes its length from the list itself, so a dropped name would pass unnoticed
    // there; the fixed counts catch it.
    EXPECT_EQ(state_names().size(), 15u);
    EXPECT_EQ(role_names().size(), 6u);
}

TEST(NpcShipJson, List) {
    // A ship with its optional members set is followed by one without them, so values left over
    // from the first would show in the second.
    const std::vector<NpcShip> ships = {full_ship(), *read(orv_test::npc::required_ship_json("Pemmo 2"))};
    json::Writer w(json::Writer::Style::Compact);
    write_list(w, ships);
    auto back = json::read_document<std::vector<NpcShip>>(*w.text(), &read_list);
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(*back, ships);
    // One bad element refuses the whole list, even after a good ship, and the error is the one a
    // single ship would give.
    auto bad = json::read_document<std::vector<NpcShip>>("[" + orv_test::npc::required_ship_json() + ",3]", &read_list);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().text.find("expected struct NpcShip"), std::string::npos);
}

TEST(ShotMark, Length) {
    struct Row {
        std::optional<double> distance;
        std::uint16_t length;
    };
    // The distance is truncated, held at 0 or more, shifted right by 7 and cut to 16 bits:
    // 1,000,000 / 128 = 7812.5 gives 7812. The sixth row is 2^30, which shifts to 2^23 and has 16
    // zero low bits. The last gives 65535, the same length as a miss, so the length alone cannot
    // tell the two apart.
    const Row kRows[] = {
        {std::nullopt, 65535},   // a miss
        {1000000.0, 7812},       // trunc(1,000,000) >> 7
        {127.9, 0},
        {128.0, 1},
        {-5.0, 0},               // never below 0
        {8388608.0 * 128, 0},    // 2^23 >> 7 keeps its low 16 bits
        {8388607.0, 65535},
    };
    for (const Row& r : kRows) {
        const ShotMark mark = ShotMark::of(0x88, r.distance);
        // The -1 is only a label for the miss row in a failure message; the mark itself is made
        // from the empty distance.
        EXPECT_EQ(mark.length, r.length) << r.distance.value_or(-1);
        EXPECT_EQ(mark.code, 0x88);
        EXPECT_DOUBLE_EQ(mark.seconds, 1.0 / 18.0);
    }
}

TEST(ShotMark, SavedForm) {
    // Keys are given in reverse to show that they are matched by name, while the expected value
    // lists code, length and seconds in member order.
    auto mark = json::read_document<ShotMark>(R"({"seconds":0.5,"length":9,"code":1})", &ShotMark::read_json);
    ASSERT_TRUE(mark);
    EXPECT_EQ(*mark, (ShotMark{1, 9, 0.5}));
    auto missing = json::read_document<ShotMark>(R"({"code":1,"length":9})", &ShotMark::read_json);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text, "missing field `seconds` at line 1 column 21");
    // Six of the seven elements are given. The launcher radius has no default, so the short array
    // is refused at its closing bracket instead of being filled with zero.
    auto launch = json::read_document<MissileLaunch>("[1,2,3,4,[1,2,3],[[1,0,0],[0,1,0],[0,0,1]]]",
                                                     &MissileLaunch::read_json);
    ASSERT_FALSE(launch);
    EXPECT_EQ(launch.error().text, "invalid length 6, expected struct MissileLaunch with 7 elements at line 1 column 43");
}

}  // namespace
}  // namespace orv_core::npc
