// The texts that refuse a changed save or recording: whatever bytes the file puts where a
// refusal quotes it (a key, a variant, a format, a string, a recorded key name or number),
// the text carries no control byte and no invalid UTF-8 to the terminal or the log, and
// stays short however long the value is.
#include "orv_content/cache/archive.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/display/display_settings.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saves/save_game.hpp"
#include "orvane/saving/pickers.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/session/session.hpp"
#include "support/install/installation_cache.hpp"
#include "support/saves/builders.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Bytes a refusal must never hand on, each as a file holds it: `raw` in a recording, and
// `json` inside a JSON string of a save (which carries control characters as escapes).
struct Outside {
    const char* label;
    std::string raw;
    std::string json;
};
std::vector<Outside> outside_values() {
    return {
        {"terminal title and clear", "\x1B]0;owned\x07\x1B[2J\xC2\x9B" "2J", "\\u001b]0;owned\\u0007\\u001b[2J\\u009b2J"},
        {"a NUL", std::string("a\0b", 3), "a\\u0000b"},
        {"an invalid byte", "a\xFF" "b", "a\xFF" "b"},
        {"a lone surrogate", "a\xED\xB0\x80" "b", "a\\udc00b"},
        {"65,536 characters", std::string(65'536, 'k'), std::string(65'536, 'k')},
    };
}

// The refusal's text holds no control character (C0, DEL, C1) and only UTF-8, stays within
// `bound` bytes and does not carry the long value whole.
void expect_harmless(const std::string& text, std::size_t bound) {
    EXPECT_TRUE(orv_core::text::is_valid_utf8(text)) << orv_core::text::shown(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        EXPECT_FALSE(b < 0x20 || b == 0x7F) << "byte " << int(b) << " at " << i << ": " << orv_core::text::shown(text);
        if (b == 0xC2 && i + 1 < text.size()) {
            EXPECT_GE(static_cast<unsigned char>(text[i + 1]), 0xA0) << orv_core::text::shown(text);
        }
    }
    EXPECT_LT(text.size(), bound) << text.substr(0, 200);
    EXPECT_EQ(text.find(std::string(65, 'k')), std::string::npos);
}

// `document` with the first `from` replaced by `to`.
std::string replaced(std::string document, std::string_view from, const std::string& to) {
    const std::size_t at = document.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) document.replace(at, from.size(), to);
    return document;
}

TEST(RefusalTexts, AChangedSaveOrRecordingHandsNoBytesOn) {
    TempFolder dir;
    const auto encoded = saves::encode_game(orv_test::saves::sample_save());
    ASSERT_TRUE(encoded.ok()) << encoded.error().text;
    const std::string& save = *encoded;
    const std::size_t mode_at = save.find("\"mode\": \"");
    ASSERT_NE(mode_at, std::string::npos);
    const std::size_t mode_end = save.find('"', mode_at + 9);  // the value's closing quote
    const std::string mode = save.substr(mode_at, mode_end + 1 - mode_at);

    // Where a save's refusal quotes the file: an unknown key, the format, an unknown
    // variant, a string where a number belongs.
    struct Place {
        const char* label;
        std::string_view from;
        std::string to;  // `%` stands for the value
    };
    const Place places[] = {
        {"an unknown key", "{\n", "{\n  \"%\": 0,\n"},
        {"the format", "\"format\": \"orvane-save\"", "\"format\": \"%\""},
        {"a variant", mode, "\"mode\": \"%\""},
        {"a string for a number", "\"acceleration\": 2", "\"acceleration\": \"%\""},
    };
    const fs::path path = dir / "saves" / "changed.json";
    for (const Outside& value : outside_values()) {
        SCOPED_TRACE(value.label);
        for (const Place& place : places) {
            SCOPED_TRACE(place.label);
            std::string to = place.to;
            to.replace(to.find('%'), 1, value.json);
            dir.write("saves/changed.json", replaced(save, place.from, to));
            const auto loaded = saves::load_game(path);
            ASSERT_FALSE(loaded.ok());
            EXPECT_TRUE(loaded.error().text.starts_with("Cannot load " + path.string() + ": "));
            expect_harmless(loaded.error().text, path.string().size() + 1'024);
        }
    }

    // Where a recording's refusal quotes its line: a key name, a number.
    const std::string_view lines[] = {"0.020000|640,480|1|%|-|-|-|-", "0.020000|%,480|1|-|-|-|-|-"};
    for (const Outside& value : outside_values()) {
        SCOPED_TRACE(value.label);
        for (std::string_view line : lines) {
            std::string frame(line);
            frame.replace(frame.find('%'), 1, value.raw);
            const fs::path replay = dir.write("replay.orv-input", "orvane input v1\n" + frame + "\n");
            std::ostringstream errors;
            const auto opened = session::Session::open(std::nullopt, replay, "", "", false, errors);
            ASSERT_FALSE(opened.ok());
            expect_harmless(opened.error().text, replay.string().size() + 256);
        }
    }
}

// A refusal on the load picker's page, drawn in the synthetic installation's font: however
// long its reason, the page shows its start (what is wrong) and its end (where in the
// file), within the row lines below the rows that hold the selection.
TEST(RefusalTexts, ThePickerShowsTheStartAndTheEndOfAReason) {
    const auto& image = orv_test::install::installation_cache(orv_test::exe::Release::Floppy);
    ASSERT_TRUE(image.ok()) << image.error().text;
    auto cache = orv_content::read(*image);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    auto screen = screen::Screen::create(*cache);
    ASSERT_TRUE(screen.ok()) << screen.error().text;
    const auto encoded = saves::encode_game(orv_test::saves::sample_save());
    ASSERT_TRUE(encoded.ok()) << encoded.error().text;

    struct Case {
        const char* label;
        std::string_view from;
        std::string to;
        bool long_reason;  // some 350 characters: its start and its end must show
    };
    const Case cases[] = {
        // Some 350 characters: the resume words' members listed, then the place.
        {"an unknown member deep in the resume words", "\"state\": {", "\"state\": {\"resume\": {\"spare\": 0}, ",
         true},
        {"a short reason", "\"format\": \"orvane-save\"", "\"format\": \"other\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        const fs::path path = dir.write("saves/changed.json", replaced(*encoded, c.from, c.to));
        std::ostringstream errors;
        LoadPicker picker = LoadPicker::open(dir / "saves", {}, errors);
        session::Frame enter;
        enter.pressed_repeat = {input::WindowKey::Enter};
        ASSERT_FALSE(picker.act(enter, {}).ends);
        const auto refused = saves::read_game(path);
        ASSERT_FALSE(refused.ok());
        const std::string& reason = refused.error().text;
        EXPECT_EQ(errors.str(), "LOAD ERROR: Cannot load " + path.string() + ": " + reason + "\n");

        const ListPage page = picker.page();
        ASSERT_EQ(page.note, "Cannot load changed.json: " + reason);
        const std::size_t room = screen::kListRows - std::max(page.rows.size(), screen::kRowsBesideNote);
        const auto lines = screen->note_lines(page.note, room);
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(lines.size(), room);
        std::string shown;
        for (const auto& line : lines) shown.append(shown.empty() ? "" : " ").append(line.begin(), line.end());
        if (!c.long_reason) {
            EXPECT_EQ(shown, page.note);
            continue;
        }
        EXPECT_GE(reason.size(), 300u) << reason;
        // In the synthetic installation's narrow font the whole note may fit its lines; a
        // note that does not is cut in its middle (the numbered words of
        // PrefPages.ListPageNote show the cut in any font).
        if (shown != page.note) {
            EXPECT_NE(shown.find("..."), std::string::npos) << shown;
        }
        EXPECT_TRUE(shown.starts_with("Cannot load changed.json: Invalid save v2: unknown field `spare` in "
                                      "`state.resume`"))
            << shown;
        // The end, from " at line ", is shown whole.
        const std::size_t place = reason.rfind(" at line ");
        ASSERT_NE(place, std::string::npos) << reason;
        EXPECT_TRUE(shown.ends_with(reason.substr(place))) << shown;
    }
}

}  // namespace
}  // namespace orvane
