// The sections of the player's record: the resume words, the weapons state and the death
// record, in their saved forms.
#include "orvane/combat/combat.hpp"
#include "orvane/death/death.hpp"
#include "orvane/original_flight/resume_state.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace orvane {
namespace {

using orv_test::player::from_json;
using orv_test::player::json_text;

// Gives the fields mostly distinct values, several negative or at the end of a 16-bit or 32-bit
// range, so that swapped keys, a lost sign or a type that is too narrow breaks the round trip.
// Guidance and pad stay unset for the caller to add.
original_flight::ResumeState resume_words() {
    original_flight::ResumeState r;
    r.motion.position = {1, -2, 3};
    r.motion.orientation[2][2] = 0x7F000000;
    r.mode = 38;
    r.flags = 0x81;
    r.altitude = -5;
    r.reference_counter = -1;
    r.combat = true;
    r.combat_velocity = {7, 8, 9};
    r.scanner = {1, 65535};
    r.mouse_previous = 0x00100020;
    r.view = 2;
    r.turret = {-3, 4};
    r.gravity_vector = {-11, 12, 13};
    r.contact_flags = 0x61;
    r.gear_down = true;
    r.gear_word = 65535;
    r.speed_word = 2147483647;
    // This is -2^40, which does not fit in 32 bits.
    r.collision_radius = -(std::int64_t{1} << 40);
    return r;
}

// Without the autopilot's words and a pad take-off their keys are left out; with them
// both come back whole.
TEST(RecordSections, ResumeWordsRoundTrip) {
    original_flight::ResumeState r = resume_words();
    const std::string plain = json_text(r);
    EXPECT_EQ(plain.find("\"guidance\""), std::string::npos) << plain;
    EXPECT_EQ(plain.find("\"pad\""), std::string::npos) << plain;
    const auto back = from_json<original_flight::ResumeState>(plain);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, r);

    r.guidance = original_flight::Guidance{.cap = {1, -2, 3}, .thrust = {-4, 5, 6}, .autopilot = {7, 8, -9}};
    original_flight::PadResume pad;
    pad.cache.rotating.position = {-(std::int64_t{1} << 45), 2, 3};
    pad.cache.linear.orientation[1][1] = 0x7F000000;
    // The first entry keeps its defaults, so an untouched entry is carried through the text along
    // with the two altered ones.
    pad.entries.resize(3);
    pad.entries[1].absolute = {5, 6, 7};
    pad.entries[2].parent = 2;
    pad.entries[2].generation = 255;
    pad.generation = 9;
    pad.step = -1;
    // 2^63 is one more than a signed 64-bit number can hold, so it must be written and read as
    // unsigned.
    pad.nearest = std::uint64_t{1} << 63;
    pad.surface_cache = 3;
    pad.events = {1, 2};
    r.pad = pad;
    const auto full = from_json<original_flight::ResumeState>(json_text(r));
    ASSERT_TRUE(full.ok()) << full.error().text;
    EXPECT_EQ(*full, r);
}

// Unlike the player's record, where an absent section takes its default, these words are refused
// when one of the listed keys is missing.
TEST(RecordSections, ResumeWordsNeedEveryKey) {
    // Guidance and pad are not listed, because leaving them out is allowed.
    constexpr const char* kKeys[] = {
        "motion", "mode", "flags", "altitude", "reference_counter", "combat", "combat_velocity", "scanner",
        "mouse_previous", "view", "turret", "gravity_vector", "contact_flags", "gear_down", "gear_word",
        "speed_word", "collision_radius",
    };
    const std::string full = json_text(resume_words());
    for (const char* key : kKeys) {
        // The words without that key and its value.
        rapidjson::Document doc;
        // Parsing the full text anew on each round means that exactly one key is missing. Going
        // through a parser also removes nested values such as motion whole.
        doc.Parse(full.c_str());
        // RemoveMember returns false for a key that is not there, so this also proves that the key
        // was written.
        ASSERT_TRUE(doc.RemoveMember(key)) << key;
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        doc.Accept(writer);
        const auto r = from_json<original_flight::ResumeState>(text.GetString());
        ASSERT_FALSE(r.ok()) << key;
        EXPECT_EQ(r.error().text.rfind(std::string("missing field `") + key + "`", 0), 0u) << r.error().text;
    }
    // A key the words do not have is refused, named with its place in them.
    std::string renamed = full;
    // The count 7 covers the four letters, both quotes and the colon. The text now lacks view as
    // well, but the unknown key is the one reported.
    renamed.replace(renamed.find("\"view\":"), 7, "\"side\":");
    const auto r = from_json<original_flight::ResumeState>(renamed);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text.rfind("unknown field `side`, expected one of `motion`, ", 0), 0u) << r.error().text;
}

// The words can also be read from an array, where position replaces the key names.
TEST(RecordSections, ResumeWordsAsAnArray) {
    const std::string motion = json_text(orv_core::physics::Motion{});
    // The values follow the order of the key list in the test above, ending with collision_radius.
    // The closing bracket is left off so that the list can be shortened below.
    const std::string values =
        "[" + motion + ",36,1,-2,13,true,[1,2,3],{\"player\":1,\"rotation\":2},7,4,[9,-10],[11,12,13],14,false,15,16,-17";
    const auto r = from_json<original_flight::ResumeState>(values + "]");
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(r->mode, 36);
    EXPECT_EQ(r->turret, (std::array<std::int16_t, 2>{9, -10}));
    EXPECT_EQ(r->collision_radius, -17);

    // Cutting at the last comma drops collision_radius and leaves 16 values. The 21 in the message
    // counts the optional elements too, although 17 values were enough above.
    const std::string short_values = values.substr(0, values.rfind(','));
    const auto refused = from_json<original_flight::ResumeState>(short_values + "]");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text.rfind("invalid length 16, expected struct ResumeState with 21 elements", 0), 0u)
        << refused.error().text;
}

TEST(RecordSections, Combat) {
    // Here an empty object is accepted and gives the default state, in contrast to the resume
    // words.
    const auto empty = from_json<combat::Combat>("{}");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, combat::Combat{});

    combat::Combat c;
    c.lasers = {136, 0, 0, 9};
    c.missiles[1] = 130;
    c.energy = 1u << 29;
    c.heat = 61441;
    c.refire = 3;
    c.drive = 14;
    c.cooling_booster = true;
    c.pending_events = 2147483648u;
    // The exact text fixes the order of the keys and the plain decimal form: 1 << 29 appears as
    // 536870912. The events value is 2^31, too large for a signed 32-bit field.
    EXPECT_EQ(json_text(c),
              "{\"lasers\":[136,0,0,9],\"missiles\":[0,130,0,0,0,0,0,0,0,0],\"energy\":536870912,\"heat\":61441,"
              "\"refire\":3,\"drive\":14,\"cooling_booster\":true,\"pending_events\":2147483648}");
    EXPECT_EQ(*from_json<combat::Combat>(json_text(c)), c);

    // A repeated key is refused instead of letting the last value win.
    const auto twice = from_json<combat::Combat>("{\"heat\":1,\"heat\":2}");
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().text.rfind("duplicate field `heat`", 0), 0u);
}

TEST(RecordSections, Death) {
    struct Case {
        const char* text;
        const char* error;  // the start of the failure text, or null
        bool reference;
    };
    // The reference may be null or left out, but once given it must be complete, as the row
    // without axes shows. A whole number such as 0 is accepted for the remaining time.
    const Case kCases[] = {
        {"{\"phase\":\"Exploding\",\"remaining\":2.5,\"reference\":null}", nullptr, false},
        {"{\"phase\":\"GameOver\",\"remaining\":0}", nullptr, false},
        {"{\"phase\":\"GameOver\",\"remaining\":0,\"spare\":1}",
         "unknown field `spare`, expected one of `phase`, `remaining`, `reference`", false},
        {"{\"phase\":\"GameOver\",\"remaining\":0,\"reference\":{\"position\":[1,2,3],\"velocity\":[0,0,0],"
         "\"axes\":[[1,0,0],[0,1,0],[0,0,1]]}}",
         nullptr, true},
        {"{\"phase\":\"Exploding\"}", "missing field `remaining`", false},
        {"{\"phase\":\"Burning\",\"remaining\":1}", "unknown variant `Burning`, expected `Exploding` or `GameOver`", false},
        {"{\"phase\":\"GameOver\",\"remaining\":0,\"reference\":{\"position\":[1,2,3],\"velocity\":[0,0,0]}}",
         "missing field `axes`", false},
    };
    for (const Case& c : kCases) {
        const auto d = from_json<death::Death>(c.text);
        if (c.error) {
            ASSERT_FALSE(d.ok()) << c.text;
            EXPECT_EQ(d.error().text.rfind(c.error, 0), 0u) << d.error().text;
            continue;
        }
        ASSERT_TRUE(d.ok()) << d.error().text;
        EXPECT_EQ(d->reference.has_value(), c.reference) << c.text;
        // Each accepted text is written again and read back, so both phases and a filled reference
        // also pass through the writer.
        EXPECT_EQ(*from_json<death::Death>(json_text(*d)), *d) << c.text;
    }
    // An absent reference is written as null, unlike guidance and pad in the resume words, whose
    // keys are left out.
    EXPECT_EQ(json_text(death::Death{}), "{\"phase\":\"Exploding\",\"remaining\":5.001006036217304,\"reference\":null}");
}

}  // namespace
}  // namespace orvane
