// The saved forms of the world model's records, through the JSON layer: object and array
// forms, unknown keys skipped, missing and repeated keys and out-of-range values refused
// with the layer's texts, absent optionals as null, and round trips.
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/world/equipment.hpp"
#include "orv_core/world/mining.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/objects.hpp"
#include "orv_core/world/physics.hpp"
#include "orv_core/world/thrust.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace orv_core {
namespace {

using RoundTrip = std::function<Result<std::string>(std::string_view)>;

// Reads a whole document as a T and writes it back compactly.
template <class T>
RoundTrip record(Result<T> (*read)(json::Reader&)) {
    // T is deduced from the reader's return type, and the lambda keeps just the function pointer.
    // A read error leaves through ORV_TRY and becomes the round trip's own result, which is how
    // the tests get at its text.
    return [read](std::string_view text) -> Result<std::string> {
        ORV_TRY(T value, json::read_document<T>(text, read));
        json::Writer w(json::Writer::Style::Compact);
        value.write_json(w);
        return *w.text();
    };
}

// Takes the write function as well, unlike record: an absent value has no object to call
// write_json on, so null must be written from outside the type.
template <class T>
RoundTrip optional(Result<std::optional<T>> (*read)(json::Reader&),
                   void (*write)(json::Writer&, const std::optional<T>&)) {
    return [read, write](std::string_view text) -> Result<std::string> {
        ORV_TRY(std::optional<T> value, json::read_document<std::optional<T>>(text, read));
        json::Writer w(json::Writer::Style::Compact);
        write(w, value);
        return *w.text();
    };
}

// RoundTrip hides the record type behind one signature, so a single table can mix rows for all of
// these forms.
const RoundTrip kMotion = record(&physics::Motion::read_json);
const RoundTrip kScanner = record(&physics::Scanner::read_json);
const RoundTrip kLimits = optional<thrust::Limits>(&thrust::read_optional_json, &thrust::write_optional_json);
const RoundTrip kHyperspace = record(&object_record::HyperspaceWords::read_json);
const RoundTrip kOrbiter = optional<objects::Orbiter>(&objects::read_optional_json, &objects::write_optional_json);
const RoundTrip kLoadout = record(&equipment::Loadout::read_json);
const RoundTrip kMachine = record(&mining::Machine::read_json);
// A list is a plain vector without read_json or write_json members, so its round trip is spelled
// out with the free functions.
const RoundTrip kMachines = [](std::string_view text) -> Result<std::string> {
    ORV_TRY(auto list, json::read_document<std::vector<mining::Machine>>(text, &mining::read_list));
    json::Writer w(json::Writer::Style::Compact);
    mining::write_list(w, list);
    return *w.text();
};

// Compact and in the writer's key order, so one string serves as both input and expected output.
// Several values sit at the ends of their ranges: drift -128 is the least i8, and position holds
// both 64-bit extremes, which would not survive a detour through double (9223372036854775807 would
// become ...808).
const std::string kMotionText =
    R"({"orientation":[[1,2,3],[4,5,6],[7,8,9]],"thrust":[-1,0,1],"velocity":[10,-20,30],"fraction":[0,65535,7],)"
    R"("cap":[1,2,3],"drift":-128,"rate":[-32768,0,32767],"model":4294967295,"craft":3,"autopilot":[1,2,3],)"
    R"("parent":2,"position":[-9223372036854775808,0,9223372036854775807],"gun_mounts":-1,"rotating":1,)"
    R"("switch_delay":-127,"updated":255})";
// The same sixteen values in field order without keys. Reading them must give what kMotionText
// writes, since records are written as objects whichever form was read.
const std::string kMotionArray =
    R"([[[1,2,3],[4,5,6],[7,8,9]],[-1,0,1],[10,-20,30],[0,65535,7],[1,2,3],-128,[-32768,0,32767],4294967295,3,)"
    R"([1,2,3],2,[-9223372036854775808,0,9223372036854775807],-1,1,-127,255])";
// phase is 2^64 - 1, too large for a signed 64-bit integer, so it must stay unsigned through both
// reading and writing.
const std::string kOrbiterText =
    R"({"radius":3031040,"longitude":-2,"rate":256,"phase":18446744073709551615,"spin":-1,"tilt":2048,"class":16,)"
    R"("clock":[1,2],"position":[1,-2,3],"velocity":[4,5,-6],"rows":[1,2,3,4,5,6,7,8,9]})";
const std::string kLoadoutText =
    R"({"general":3,"missiles":[130,0,0,0,0,0,0,0,0,193],"shield_generators":1,"cabins":2,"occupied_cabins":1,)"
    R"("drive":3,"mining":[17,18,0,0,0,0,0,0,0,0]})";
// The quotes inside system_name are escaped: the reader must turn them into plain quotes and the
// writer must escape them again for the text to match.
const std::string kMachineText =
    R"({"code":17,"system":123,"system_name":"Oxu \"A\"","planet":"Ostha","offset":[-1,0,1],"hopper":0,)"
    R"("reserve":255,"find":8,"day":4294967295})";

// Works on a copy, so the shared constants stay whole, and changes the first match only. A pattern
// must be exact enough to hit the right place: "cabins":2 with its opening quote does not match
// inside "occupied_cabins".
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    // Names the pattern that was not found; replace would otherwise just throw std::out_of_range
    // at npos without saying which row is stale.
    if (at == std::string::npos) ADD_FAILURE() << "no " << from;
    return text.replace(at, from.size(), to);
}

struct Case {
    const char* what;
    const RoundTrip* form;
    std::string input;
    std::string want;  // the text written back, or the error
    // Rows that expect success leave this out; rows that expect an error must set it to false.
    bool ok = true;
};

TEST(WorldJson, SavedForms) {
    // The column in an error is that of the last character read when the fault became known. In
    // {"player":"x" the closing quote of the value is column 13. A repeated key is refused at its
    // own closing quote, before its value: column 30 for the second "destination". A number out of
    // range is refused at its last digit, so 256 in [1,2,256,4] gives column 8. A missing key is
    // known only at the closing brace. Changing a sample text therefore shifts the columns of the
    // rows made from it.
    const Case kCases[] = {
        {"Motion object", &kMotion, kMotionText, kMotionText},
        {"Motion array", &kMotion, kMotionArray, kMotionText},
        {"Motion unknown key", &kMotion, replaced(kMotionText, "\"drift\"", "\"extra\":{\"a\":[1]},\"drift\""),
         "unknown field `extra`, expected one of `orientation`, `thrust`, `velocity`, `fraction`, `cap`, `drift`, "
         "`rate`, `model`, `craft`, `autopilot`, `parent`, `position`, `gun_mounts`, `rotating`, `switch_delay`, "
         "`updated` at line 1 column 126",
         false},
        {"Motion missing key", &kMotion, replaced(kMotionText, ",\"updated\":255", ""),
         "missing field `updated` at line 1 column 321", false},
        {"Motion repeated key", &kMotion, replaced(kMotionText, "\"drift\":-128", "\"drift\":1,\"drift\":-128"),
         "duplicate field `drift` at line 1 column 136", false},
        {"Motion drift 128", &kMotion, replaced(kMotionText, "\"drift\":-128", "\"drift\":128"),
         "invalid value: integer `128`, expected i8 at line 1 column 130", false},
        {"Motion short array", &kMotion, replaced(kMotionArray, ",-127,255]", ",-127]"),
         "invalid length 15, expected struct Motion with 16 elements at line 1 column 168", false},
        {"Motion rows of two", &kMotion, replaced(kMotionText, "[7,8,9]]", "[7,8]]"),
         "invalid length 2, expected an array of length 3 at line 1 column 37", false},
        {"Scanner object", &kScanner, R"({"player":4294967295,"rotation":65535})", R"({"player":4294967295,"rotation":65535})"},
        {"Scanner array", &kScanner, "[1, 2]", R"({"player":1,"rotation":2})"},
        {"Scanner wrong type", &kScanner, R"({"player":"x","rotation":2})",
         "invalid type: string \"x\", expected u32 at line 1 column 13", false},
        {"Limits object", &kLimits, R"({"axes":[[100,-100],[200,-200],[32767,-32768]]})",
         R"({"axes":[[100,-100],[200,-200],[32767,-32768]]})"},
        {"Limits null", &kLimits, "null", "null"},
        {"Limits array", &kLimits, "[[[1,2],[3,4],[5,6]]]", R"({"axes":[[1,2],[3,4],[5,6]]})"},
        {"Limits pair of three", &kLimits, R"({"axes":[[1,2,3],[3,4],[5,6]]})",
         "trailing characters at line 1 column 15", false},
        {"HyperspaceWords object in key order", &kHyperspace,
         R"({"jump_time":4,"post_mode":3,"max_range":2,"destination":1})",
         R"({"destination":1,"max_range":2,"post_mode":3,"jump_time":4})"},
        {"HyperspaceWords unknown key", &kHyperspace, R"({"jump_time":4,"x":0})",
         "unknown field `x`, expected one of `destination`, `max_range`, `post_mode`, `jump_time` at line 1 column 18",
         false},
        {"HyperspaceWords array", &kHyperspace, "[1,2,3,4]", R"({"destination":1,"max_range":2,"post_mode":3,"jump_time":4})"},
        {"HyperspaceWords repeated key", &kHyperspace, R"({"destination":1,"destination":1})",
         "duplicate field `destination` at line 1 column 30", false},
        {"HyperspaceWords post_mode 256", &kHyperspace, "[1,2,256,4]",
         "invalid value: integer `256`, expected u8 at line 1 column 8", false},
        {"Orbiter object", &kOrbiter, kOrbiterText, kOrbiterText},
        {"Orbiter null", &kOrbiter, "null", "null"},
        {"Orbiter unknown key", &kOrbiter, replaced(kOrbiterText, "\"rows\"", "\"orbit\":null,\"rows\""),
         "unknown field `orbit`, expected one of `radius`, `longitude`, `rate`, `phase`, `spin`, `tilt`, `class`, "
         "`clock`, `position`, `velocity`, `rows` at line 1 column 167",
         false},
        {"Orbiter without rows", &kOrbiter, replaced(kOrbiterText, ",\"rows\":[1,2,3,4,5,6,7,8,9]", ""),
         "missing field `rows` at line 1 column 160", false},
        {"Orbiter array", &kOrbiter,
         "[3031040,-2,256,18446744073709551615,-1,2048,16,[1,2],[1,-2,3],[4,5,-6],[1,2,3,4,5,6,7,8,9]]", kOrbiterText},
        {"Loadout object", &kLoadout, kLoadoutText, kLoadoutText},
        {"Loadout array", &kLoadout, "[3,[130,0,0,0,0,0,0,0,0,193],1,2,1,3,[17,18,0,0,0,0,0,0,0,0]]", kLoadoutText},
        {"Loadout nine missiles", &kLoadout, replaced(kLoadoutText, "[130,0,0,0,0,0,0,0,0,193]", "[130,0,0,0,0,0,0,0,193]"),
         "invalid length 9, expected an array of length 10 at line 1 column 47", false},
        {"Loadout cabins 65536", &kLoadout, replaced(kLoadoutText, "\"cabins\":2", "\"cabins\":65536"),
         "invalid value: integer `65536`, expected u16 at line 1 column 86", false},
        {"Machine object", &kMachine, kMachineText, kMachineText},
        {"Machine hopper 256", &kMachine, replaced(kMachineText, "\"hopper\":0", "\"hopper\":256"),
         "invalid value: integer `256`, expected u8 at line 1 column 97", false},
        {"Machine missing day", &kMachine, replaced(kMachineText, ",\"day\":4294967295", ""),
         "missing field `day` at line 1 column 119", false},
        {"Machines empty", &kMachines, "[]", "[]"},
        {"Machines two", &kMachines, "[" + kMachineText + "," + kMachineText + "]", "[" + kMachineText + "," + kMachineText + "]"},
    };
    for (const Case& c : kCases) {
        const Result<std::string> out = (*c.form)(c.input);
        if (c.ok) {
            // Must come before *out, which has a value only on success. A failed assertion leaves
            // the whole test, so the rows after it do not run.
            ASSERT_TRUE(out.ok()) << c.what << ": " << out.error().text;
            EXPECT_EQ(*out, c.want) << c.what;
        } else {
            ASSERT_FALSE(out.ok()) << c.what;
            EXPECT_EQ(out.error().text, c.want) << c.what;
        }
    }
}

// Four records share one array without keys, so they must be read in the order they were written;
// a swapped pair would hand one record's object to another's reader.
TEST(WorldJson, PrettyFormsReadBackEqual) {
    physics::Motion m;
    m.orientation[2] = {0, 0, 0x7F000000};
    // 1 << 40 lies beyond 32 bits, so a position cut to 32 bits would come back as 0. The ll
    // suffix is needed for the shift itself.
    m.position = {-5, 6, 1ll << 40};
    m.drift = 60;
    equipment::Loadout l;
    l.mining[9] = 18;
    // The planet's name holds a backslash, which JSON has to escape, and a two-byte UTF-8 letter,
    // which must come back as the same bytes.
    mining::Machine machine{18, 42, "Hask 208", "Hask 208 B \\ \xC3\xA9", {1, 2, 3}, 9, 10, 3, 100};
    const objects::Orbiter o{1, 2, 3, 4, 5, 6, 7, 8, {9, 10, 11}, {12, 13, 14}, {15, 16, 17, 18, 19, 20, 21, 22, 23}};

    json::Writer w;
    w.begin_array();
    m.write_json(w);
    l.write_json(w);
    machine.write_json(w);
    o.write_json(w);
    w.end_array();
    const std::string text = *w.document();
    // The document is read as a bool because the comparison happens inside the reader, where the
    // four values live. A record that fails to read ends the lambda early with its own error.
    const auto back = json::read_document<bool>(text, [&](json::Reader& r) -> Result<bool> {
        ORV_TRY_VOID(r.begin_array("a sequence"));
        ORV_TRY(auto m2, physics::Motion::read_json(r));
        ORV_TRY(auto l2, equipment::Loadout::read_json(r));
        ORV_TRY(auto machine2, mining::Machine::read_json(r));
        ORV_TRY(auto o2, objects::Orbiter::read_json(r));
        ORV_TRY_VOID(r.end_array());
        return m2 == m && l2 == l && machine2 == machine && o2 == o;
    });
    // Separates a failed read from records that were read but differ; only the second case prints
    // the written text.
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_TRUE(*back) << text;
}

}  // namespace
}  // namespace orv_core
