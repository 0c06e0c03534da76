/*
 * Checks the laser rules apart from any ship: whether a shot may leave and what it costs, which
 * target cube it strikes first, how a distance is packed into two words, and how laser and damage
 * states are saved as JSON. Firing works on a State of refire, heat and energy that it updates in
 * place, while the hit test and the range words are checked by their results alone. Nearly all
 * cases sit in tables whose neighbouring rows mark a limit from both sides, so changing a limit
 * means changing the pair.
 */
#include "orv_core/npc/laser.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::laser {
namespace {

// Laser codes by type (bits 3..6).
constexpr std::uint8_t kType0 = 0x81, kType1 = 0x88, kType3 = 0x98, kType4 = 0xA0, kType9 = 0xC8, kType10 = 0xD0;

struct FireCase {
    const char* what;
    std::uint8_t code;
    State before;
    std::uint32_t factor;
    // Either the shot that left or the reason it didn't. A Shot lists type, power, energy cost,
    // heat, refire, a word with the laser code in its low byte, and whether it is a beam.
    std::variant<Shot, Refusal> want;
    State after;
};

// In these rows energy cost is 16 times the power. Pulse lasers add heat of 8 times the power and
// set a refire delay. Beams scale with the factor in whole steps of 128: 994 / 128 gives 7, and
// type 9 at 600 a step makes 4,200. The factor 0x800080 gives 65,537 steps, of which the low 16
// bits leave 1.
TEST(Laser, Fire) {
    const State ready{0, 0, 100000};
    // Refire is tested first, then heat, then energy. Heat is judged before the shot, so 61,440
    // may still fire and end at 61,840. Any energy above 0 is enough: a cost of 800 against 100
    // fires and leaves 0, not a wrapped value. A beam too weak to do anything is still a Shot, not
    // a refusal.
    const FireCase kCases[] = {
        {"code 0", 0, ready, 994, Refusal::NoLaser, ready},
        {"type 11", 0x58, ready, 994, Refusal::NoLaser, ready},
        {"pulse type 0", kType0, ready, 994, Shot{0, 10, 160, 80, 31068, 0x0A81, false}, {31068, 80, 99840}},
        {"pulse type 1", kType1, ready, 994, Shot{1, 50, 800, 400, 31068, 0x0A88, false}, {31068, 400, 99200}},
        {"pulse type 3 sets 65,535", kType3, ready, 994, Shot{3, 1500, 24000, 12000, 65535, 0x0A98, false},
         {65535, 12000, 76000}},
        {"refire before heat", kType1, {1, 65535, 0}, 994, Refusal::Refire, {1, 65535, 0}},
        {"heat 61,440 fires", kType1, {0, 61440, 100}, 994, Shot{1, 50, 800, 400, 31068, 0x0A88, false},
         {31068, 61840, 0}},
        {"heat 61,441 refuses", kType1, {0, 61441, 100}, 994, Refusal::TooHot, {0, 61441, 100}},
        {"energy 0", kType1, {0, 0, 0}, 994, Refusal::NoEnergy, {0, 0, 0}},
        {"heat saturates", kType3, {0, 60000, 100000}, 994, Shot{3, 1500, 24000, 12000, 65535, 0x0A98, false},
         {65535, 65535, 76000}},
        {"beam factor 127 gives 0", kType9, ready, 127, Shot{9, 0, 0, 0, 0, 0x0BC8, true}, ready},
        {"type 9 at 994", kType9, ready, 994, Shot{9, 4200, 67200, 0, 0, 0x0BC8, true}, {0, 0, 32800}},
        {"type 10 at 994", kType10, ready, 994, Shot{10, 6300, 100800, 0, 0, 0x0BD0, true}, {0, 0, 0}},
        {"beam power held to 65,535", kType4, ready, 0xFFFFFFFF, Shot{4, 65535, 1048560, 65535, 0, 0x0BA0, true},
         {0, 65535, 0}},
        {"factor cut to 16 bits", kType4, ready, 0x800080, Shot{4, 1, 16, 2, 0, 0x0BA0, true}, {0, 2, 99984}},
    };
    for (const FireCase& c : kCases) {
        State s = c.before;
        EXPECT_EQ(fire(c.code, s, c.factor), c.want) << c.what;
        // The state is compared on refusals too, since a refused shot must leave refire, heat and
        // energy as they were.
        EXPECT_EQ(s, c.after) << c.what;
    }
}

struct HitCase {
    const char* what;
    Triple64 origin;
    std::array<double, 3> direction;
    std::vector<Target> targets;
    std::optional<Hit> want;
};

TEST(Laser, HitTest) {
    const std::array<double, 3> kZ{0, 0, 1};
    // A target's size is half its cube's edge, so a centre at 1,000 with size 100 is entered at
    // 900. The reach of 8,388,607 is measured to that entry point and is inclusive. A cube that
    // holds the origin gives no hit, and on equal distances the first target listed wins.
    const HitCase kCases[] = {
        {"ahead", {0, 0, 0}, kZ, {{5, {0, 0, 1000}, 100}}, Hit{5, {0, 0, 900}, 900}},
        {"at the reach", {0, 0, 0}, kZ, {{5, {0, 0, 8388617}, 10}}, Hit{5, {0, 0, 8388607}, 8388607}},
        {"one beyond", {0, 0, 0}, kZ, {{5, {0, 0, 8388618}, 10}}, std::nullopt},
        {"origin inside", {0, 0, 0}, kZ, {{5, {0, 0, 50}, 100}}, std::nullopt},
        {"behind", {0, 0, 0}, kZ, {{5, {0, 0, -1000}, 100}}, std::nullopt},
        {"size 0", {0, 0, 0}, kZ, {{5, {0, 0, 1000}, 0}}, std::nullopt},
        {"beside", {0, 0, 0}, kZ, {{5, {500, 0, 1000}, 100}}, std::nullopt},
        {"slab edge counts", {0, 0, 0}, kZ, {{5, {100, -100, 1000}, 100}}, Hit{5, {0, 0, 900}, 900}},
        {"nearer wins", {0, 0, 0}, kZ, {{5, {0, 0, 1000}, 100}, {6, {0, 0, 500}, 100}}, Hit{6, {0, 0, 400}, 400}},
        {"first of equals", {0, 0, 0}, kZ, {{5, {0, 0, 1000}, 100}, {6, {50, 0, 1000}, 100}}, Hit{5, {0, 0, 900}, 900}},
        {"negative direction", {10, 20, 30}, {-1, 0, 0}, {{9, {-990, 20, 30}, 10}}, Hit{9, {-980, 20, 30}, 990}},
    };
    for (const HitCase& c : kCases) EXPECT_EQ(hit(c.origin, c.direction, c.targets), c.want) << c.what;

    // The entry point is rounded half away from zero: x = 0.6 x 1,001.25 = 600.75.
    const Target slanted[] = {{5, {675, 0, 901}, 100}};
    const auto h = hit({0, 0, 0}, {0.6, 0, 0.8}, slanted);
    ASSERT_TRUE(h);
    // The ray is inside only once it has passed both near faces: x at 575 / 0.6 = 958.3 and z at
    // 801 / 0.8 = 1,001.25. The later of the two is the entry.
    EXPECT_NEAR(h->distance, 1001.25, 1e-9);
    EXPECT_EQ(h->point, (Triple64{601, 0, 801}));
}

TEST(Laser, RangeWords) {
    struct Case {
        Triple64 from, to;
        RangeWords want;
    };
    // A distance is stored as a first word times 2 to the power of the second, with the first kept
    // from 16,384 up to 32,767 so that no precision is wasted. Zero can't be scaled that way and
    // has its own pair.
    const Case kCases[] = {
        {{5, 5, 5}, {5, 5, 5}, {0, -22}},
        {{0, 0, 0}, {1000, 0, 0}, {32000, -5}},             // 32,000 x 2^-5
        {{0, 0, 0}, {0, 0, std::int64_t{1} << 40}, {16384, 26}},  // 2^14 x 2^26
        {{0, 0, 0}, {-1, 0, 0}, {16384, -14}},
    };
    for (const Case& c : kCases) EXPECT_EQ(range_words(c.from, c.to), c.want);
}

// Reads the text as a T and writes it back compactly. A read error comes back as its message, so
// one table can hold good and bad input alike.
template <class T>
std::string round_trip(std::string_view text) {
    auto value = json::read_document<T>(text, &T::read_json);
    if (!value) return value.error().text;
    json::Writer w(json::Writer::Style::Compact);
    value->write_json(w);
    return *w.text();
}

TEST(Laser, SavedForms) {
    struct Case {
        std::string (*form)(std::string_view);
        std::string input, want;
    };
    // Objects may give their fields in any order and arrays must give them in the written order,
    // but the output is always an object in that order. Unknown, repeated and absent fields are
    // all errors. The column is that of the last character read: 65536 fills columns 11 to 15, so
    // the error names 15. Refire is limited to 16 bits, while energy takes 4,294,967,295.
    const Case kCases[] = {
        {&round_trip<State>, R"({"energy":3,"heat":2,"refire":1})", R"({"refire":1,"heat":2,"energy":3})"},
        {&round_trip<State>, R"({"energy":3,"x":[1],"heat":2,"refire":1})",
         "unknown field `x`, expected one of `refire`, `heat`, `energy` at line 1 column 15"},
        {&round_trip<State>, "[1,2,4294967295]", R"({"refire":1,"heat":2,"energy":4294967295})"},
        {&round_trip<State>, R"({"refire":1,"heat":2})", "missing field `energy` at line 1 column 21"},
        {&round_trip<State>, R"({"refire":1,"refire":1})", "duplicate field `refire` at line 1 column 20"},
        {&round_trip<State>, R"({"refire":65536,"heat":2,"energy":3})",
         "invalid value: integer `65536`, expected u16 at line 1 column 15"},
        {&round_trip<DamageState>, "[1,2,3,4]", R"({"shields":1,"shields_max":2,"hull":3,"mass":4})"},
        {&round_trip<DamageState>, "[1,2,3]",
         "invalid length 3, expected struct DamageState with 4 elements at line 1 column 7"},
        {&round_trip<DamageState>, "7", "invalid type: integer `7`, expected struct DamageState at line 1 column 1"},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.form(c.input), c.want) << c.input;
}

}  // namespace
}  // namespace orv_core::laser
