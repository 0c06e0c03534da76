// Changed saves loaded through the game's test variant (--load FILE --smoke-frames 5) on
// the synthetic installation: a quick save the game itself wrote, one member of it changed
// per case. Each is refused with a text naming what is wrong, or repaired and played; none
// stalls the start (the run would not end) or reaches undefined behaviour (the sanitizer
// build stops the run).
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/input/window_key.hpp"
#include "orvane/saves/folder.hpp"
#include "program_runs.hpp"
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

// The first member `key` of the save's navigator record (or of the whole save for the
// commander's members): its text from `"key": ` to the end of its value (the next comma or
// line end); empty when there is none.
std::string_view member(std::string_view text, std::string_view key) {
    const std::string head = orv_core::format("\"{}\": ", key);
    const bool commander = key == "missions";
    const std::size_t from = commander ? 0 : text.find("\"navigation\": {");
    if (from == std::string_view::npos) return {};
    const std::size_t at = text.find(head, from);
    if (at == std::string_view::npos) return {};
    const std::size_t end = text.find_first_of(",\n", at + head.size());
    return text.substr(at, end - at);
}

// `text` with that member given `value` (its JSON text).
std::string with_member(const std::string& text, std::string_view key, std::string_view value) {
    const std::string_view old = member(text, key);
    EXPECT_FALSE(old.empty()) << key << " is not in the save";
    if (old.empty()) return text;
    std::string out = text;
    out.replace(static_cast<std::size_t>(old.data() - text.data()), old.size(),
                orv_core::format("\"{}\": {}", key, value));
    return out;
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
        std::string_view key, value;
        std::string_view want;  // the refusal's text, or empty: it loads and plays
    };
    const Case cases[] = {
        // The list position past the rebuilt list: set back, as the list reads it.
        {"a page past the list", "page", "1000", ""},
        {"a row past the list", "selected", "1000", ""},
        {"a page no list has", "page", "4000000", "Save has an out-of-range navigation index."},
        // A transit whose real times are infinite, or whose stretch the game never makes.
        {"a huge stretch of a huge transit", "transit", R"({"remaining": 1e-300, "total": 1e300, "stretch": 1e308})",
         "Save has a hyperspace transit whose total length is out of range."},
        {"a huge stretch", "transit", R"({"remaining": 1e-300, "total": 86400, "stretch": 1e308})",
         "Save has an invalid hyperspace transit stretch."},
        {"a negative stretch", "transit", R"({"remaining": 10, "total": 86400, "stretch": -1})",
         "Save has an invalid hyperspace transit stretch."},
        {"more remaining than the total", "transit", R"({"remaining": 6, "total": 5, "stretch": 1})",
         "Save has invalid station/event/navigation continuation state."},
        // A calendar far behind the clock would replay thousands of days on the first frame
        // (the new game's calendar is on day 0).
        {"the clock far past the calendar day", "clock", "103562286400.0",
         "Save has calendar day 0 but its clock is on day 11574."},
        // Counts and indexes into the system.
        {"a target past the bodies", "target", "4000", "Save refers to a body that is not in its system."},
        {"a port no system has", "docked", "2000000", "Save has an out-of-range navigation index."},
        // The commander's mission records.
        {"a mission twice", "missions", R"([{"id": 7, "system": null, "completed": false}, )"
                                        R"({"id": 7, "system": null, "completed": false}])",
         "Save has an invalid or duplicate mission id."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path file = folder.root() / "changed.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << with_member(quick, c.key, c.value);
        r = run_program({"--root", root, "--load", file.string(), "--smoke-frames", "5"}, {}, "/dev/null", -1,
                        ORVANE_FIXTURE_BINARY);
        if (c.want.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, pass);
        } else {
            EXPECT_EQ(r.status, 2);
            EXPECT_TRUE(r.err.starts_with("ORVANE ERROR: ")) << r.err;
            EXPECT_NE(r.err.find(std::string(c.want) + "\n"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
}  // namespace orvane
