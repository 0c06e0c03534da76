// Changed saves loaded through the game's test variant (--load FILE --smoke-frames 5) on
// the synthetic installation: a quick save the game itself wrote, one member of it changed
// or added per case. Each is refused with a text that names the file once and what is
// wrong (the member and its value where it can), or repaired and played; none stalls the
// start (the run would not end) or reaches undefined behaviour (the sanitizer build stops
// the run).
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/json/writer.hpp"
#include "orvane/input/window_key.hpp"
#include "orvane/navigation/navigator_save.hpp"
#include "orvane/saves/folder.hpp"
#include "program_runs.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace exe = orv_test::exe;
using input::WindowKey;
using testing_support::display_reachable;
using testing_support::Outcome;
using testing_support::run_program;

// Where a changed member is looked for: in the save's navigator record, its player record
// or the whole save.
constexpr std::string_view kNavigation = "\"navigation\": {";
constexpr std::string_view kPlayer = "\"state\": {";
constexpr std::string_view kWhole = "";

// The first member `key` after `anchor`: its text from `"key": ` to the end of its value
// (the next comma or line end); empty when there is none.
std::string_view member(std::string_view text, std::string_view anchor, std::string_view key) {
    const std::string head = orv_core::format("\"{}\": ", key);
    const std::size_t from = text.find(anchor);
    if (from == std::string_view::npos) return {};
    const std::size_t at = text.find(head, from);
    if (at == std::string_view::npos) return {};
    const std::size_t end = text.find_first_of(",\n", at + head.size());
    return text.substr(at, end - at);
}

// `text` with that member given `value` (its JSON text), or, with `before`, with the member
// `value` (a key and its value) put in front of it in its record.
std::string with_member(const std::string& text, std::string_view anchor, std::string_view key, std::string_view value,
                        bool before) {
    const std::string_view old = member(text, anchor, key);
    EXPECT_FALSE(old.empty()) << key << " is not in the save";
    if (old.empty()) return text;
    std::string out = text;
    const auto at = static_cast<std::size_t>(old.data() - text.data());
    if (before)
        out.insert(at, orv_core::format("{}, ", value));
    else
        out.replace(at, old.size(), orv_core::format("\"{}\": {}", key, value));
    return out;
}

// A market of the save's system in the form a save holds it, on `day`.
std::string market_on(std::uint32_t day) {
    std::string goods;
    for (int k = 0; k < 33; ++k) goods += k ? ", 10" : "10";
    return orv_core::format(R"([{{"code": 1, "station": 2, "stock": [{}], "price": [{}], "random": [1, 2], "day": {}}}])",
                            goods, goods, day);
}

// The station offers of the save's system in the form a save holds them: one station's,
// on `day`, with one post whose first variable is written as `first_var` (a member list).
std::string offers_on(std::uint32_t day, std::string_view first_var = R"("Int": 0)") {
    navigation::OffersEntry entry;
    entry.code = entry.offers.code = 1;
    entry.station = 2;
    entry.offers.day = day;
    entry.offers.posts.resize(1);
    orv_core::json::Writer out(orv_core::json::Writer::Style::Compact);
    entry.write_json(out);
    std::string text = *out.text();
    const std::size_t at = text.find(R"("Int":0)");
    if (at != std::string::npos) text.replace(at, 7, first_var);
    return "[" + text + "]";
}

TEST(Program, ChangedSavesAreRefusedOrRepaired) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const std::string root = folder.root().string();

    // The new game on the pad of Gateway's starport, quick-saved by F5.
    const fs::path recording = folder.root() / "quick-save.rec";
    orv_test::session::RecordingBuilder().idle(3).keys({WindowKey::F5}).idle(2).write(recording);
    Outcome r = run_program({"--root", root, "--skip-intro", "--replay", recording.string(), "--replay-exit"}, {},
                            "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto read = orv_core::files::read_regular(folder.root() / "saves" / saves::kQuickName, saves::kSaveLimit);
    ASSERT_EQ(read.fault, orv_core::files::ReadFault::None);
    const std::string quick(read.bytes.begin(), read.bytes.end());

    const std::string pass = "PASS: native window presented 5 frames using verified cabin artwork.\n";
    struct Case {
        const char* label;
        std::string_view anchor, key;
        std::string value;
        bool before;            // `value` is a member put in front of `key`
        std::string_view want;  // a part of the refusal's text, or empty: it loads and plays
    };
    const Case cases[] = {
        // The list position past the rebuilt list: set back, as the list reads it.
        {"a page past the list", kNavigation, "page", "1000", false, ""},
        {"a row past the list", kNavigation, "selected", "1000", false, ""},
        {"a page no list has", kNavigation, "page", "4000000", false,
         "Save has an out-of-range navigation index: `page` is 4000000, above 1000000."},
        // A transit whose real times are infinite, or whose stretch the game never makes.
        {"a huge stretch of a huge transit", kNavigation, "transit",
         R"({"remaining": 1e-300, "total": 1e300, "stretch": 1e308})", false,
         "Save has a hyperspace transit whose total length is out of range: `transit.total` is 1e300."},
        {"a huge stretch", kNavigation, "transit", R"({"remaining": 1e-300, "total": 86400, "stretch": 1e308})", false,
         "Save has an invalid hyperspace transit stretch: `transit.stretch` is 1e308."},
        {"a negative stretch", kNavigation, "transit", R"({"remaining": 10, "total": 86400, "stretch": -1})", false,
         "Save has an invalid hyperspace transit stretch: `transit.stretch` is -1.0."},
        {"more remaining than the total", kNavigation, "transit", R"({"remaining": 6, "total": 5, "stretch": 1})", false,
         "Save has invalid station/event/navigation continuation state: `transit` has 6.0 remaining of a total of "
         "5.0."},
        // A calendar far behind the clock would replay thousands of days on the first frame
        // (the new game's calendar is on day 0).
        {"the clock far past the calendar day", kNavigation, "clock", "103562286400.0", false,
         "Save has calendar day 0 but its clock is on day 11574."},
        {"a calendar day past the last", kNavigation, "calendar_day", "11574076", false,
         "Save has invalid station/event/navigation continuation state: `calendar_day` is 11574076, above 11574075."},
        // A clock before its start clock would be on the calendar's day 0 until it caught up
        // (10,000 days here, or one second), the calendar, offers and boards standing still.
        {"a clock 10,000 days before its start clock", kNavigation, "clock", "101698286400.0", false,
         "Save has a navigation clock before its start clock: `clock` is 101698286400.0, `start_clock` is "
         "102562286400.0."},
        {"a clock a second before its start clock", kNavigation, "clock", "102562286399.0", false,
         "Save has a navigation clock before its start clock: `clock` is 102562286399.0, "},
        // A market runs with the clock: one ahead of it is refused (one far behind is made
        // anew when it is asked for); one of the clock's day loads.
        {"a market ahead of the clock", kNavigation, "markets", market_on(5), false,
         "Save has a market of day 5 (`markets[0]`) ahead of its clock's day 0."},
        {"a market of the clock's day", kNavigation, "markets", market_on(0), false, ""},
        // Nor do the calendar and the station offers: the daily tick would stop until the
        // clock caught up.
        {"a calendar ahead of the clock", kNavigation, "calendar_day", "5", false,
         "Save has calendar day 5 ahead of its clock's day 0."},
        {"station offers ahead of the clock", kNavigation, "offers", offers_on(3), false,
         "Save has station offers of day 3 (`offers[0]`) ahead of its clock's day 0."},
        // The ship tick's part of a second is less than a whole one.
        {"a whole second not yet counted", kNavigation, "second_units", "49710", false,
         "Save has invalid live navigation state: `second_units` is 49710, not below 49710."},
        // Counts and indexes into the system.
        {"a target past the bodies", kNavigation, "target", "4000", false,
         "Save refers to a body that is not in its system: `target` is 4000 of "},
        {"a port no system has", kNavigation, "docked", "2000000", false,
         "Save has an out-of-range navigation index: `docked` is 2000000, above 1000000."},
        // The player's record names the member out of its bounds.
        {"a yaw past a turn", kPlayer, "yaw", "7.0", false,
         "save contains out-of-range prototype state: `yaw` is 7.0, not from 0 to below 6.283185307179586"},
        // The commander's mission records.
        {"a mission twice", kWhole, "missions",
         R"([{"id": 7, "system": null, "completed": false}, {"id": 7, "system": null, "completed": false}])", false,
         "Save has an invalid or duplicate mission id: id 7."},
        // A member no record has is refused in every record, named with its place: the top
        // record, a ship, a script library record, the flight's resume words.
        {"an unknown member", kWhole, "format", R"("spare": 0)", true,
         "unknown field `spare`, expected one of `format`, "},
        {"an unknown member of a ship", kNavigation, "role", R"("spare": 0)", true,
         "unknown field `spare` in `navigation.ships[0]`, expected one of `id`, `slot`, "},
        {"an unknown member of a script record", kPlayer, "article", R"("spare": 0)", true,
         "unknown field `spare` in `state.scripts.library.records[0]`, expected one of `article`, `flags`, "
         "`priority`, `release`, `published`, `slots`, `next`, `prev` at line "},
        {"an unknown member of the resume words", kPlayer, "gear_word", R"("spare": 0)", true,
         "unknown field `spare` in `state.resume`, expected one of `motion`, "},
        // A tagged value (a post's variable) has one member, its tag.
        {"an unknown member of a tagged value", kNavigation, "offers", offers_on(0, R"("Int": 0, "zz_unknown": 1)"),
         false,
         "unknown field `zz_unknown` in `navigation.runtime.continuation.offers[0][2].posts[0].vars[0]`, "
         "expected only `Int` at line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path file = folder.root() / "changed.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << with_member(quick, c.anchor, c.key, c.value, c.before);
        r = run_program({"--root", root, "--load", file.string(), "--smoke-frames", "5"}, {}, "/dev/null", -1,
                        ORVANE_FIXTURE_BINARY);
        if (c.want.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, pass);
        } else {
            // One form for every refusal: the file named once, then the reason.
            EXPECT_EQ(r.status, 2);
            const std::string head = "ORVANE ERROR: Cannot load " + file.string() + ": ";
            EXPECT_TRUE(r.err.starts_with(head)) << r.err;
            EXPECT_EQ(r.err.find(file.string(), head.size()), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.want), std::string::npos) << r.err;
        }
    }
}

}  // namespace
}  // namespace orvane
