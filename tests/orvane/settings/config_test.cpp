/*
 * Checks how a preferences record turns into text and back, and how that text is loaded from and
 * saved to a folder. The first tests stay in memory: to_config writes a Config, from_config reads
 * it, and whole records are compared, so a field lost on either side shows up. Tables of rows then
 * fix what the reader refuses and what it takes or ignores. The later tests put real files into
 * temporary folders and go through load_config, startup_config and save_config, where config.cfg
 * comes first and controls.cfg and display.cfg count only in its absence.
 */
#include "orvane/settings/config.hpp"

#include "../temp_folder.hpp"
#include "support/text/decimal_comma.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

namespace orvane::settings {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// The exact text the writer gives for an untouched record, in its order. Preferences that stand at
// their defaults are spelled out too, so a new preference needs a line here and a higher count
// than 89 in the two round-trip tests. An action's alternative inputs are joined with a bar, as in
// Key:W|Pad:RightTrigger.
const std::string kDefaultFile =
    "# orvane preferences; version 2 adds the preference pages.\n"
    "version=2\n"
    "controls=classic\n"
    "custom.thrust_up=Key:W|Pad:RightTrigger\n"
    "custom.thrust_down=Key:S|Pad:LeftTrigger\n"
    "custom.pitch_up=Key:Up|Pad:LeftStickUp\n"
    "custom.pitch_down=Key:Down|Pad:LeftStickDown\n"
    "custom.yaw_left=Key:Left|Pad:LeftStickLeft\n"
    "custom.yaw_right=Key:Right|Pad:LeftStickRight\n"
    "custom.roll_left=Key:Q|Pad:LeftBumper\n"
    "custom.roll_right=Key:E|Pad:RightBumper\n"
    "custom.brake=Key:B\n"
    "custom.fire=Key:Space|Pad:South\n"
    "custom.missile=Key:M|Pad:East\n"
    "custom.ecm=Key:Semicolon|Key:Insert\n"
    "custom.chaff=Key:C\n"
    "custom.target=Key:T|Pad:West\n"
    "custom.autopilot=Key:K\n"
    "custom.stop_autopilot=Key:Backspace\n"
    "custom.docking=Key:D\n"
    "custom.launch=Key:L|Key:Tab\n"
    "custom.navigation=Key:N\n"
    "custom.galaxy_map=Key:F3|Key:G|Pad:Select\n"
    "custom.hyperspace=Key:H\n"
    "custom.pause=Key:P\n"
    "custom.status=Key:F2\n"
    "custom.view_cycle=Key:F1|Pad:North\n"
    "custom.view_front=Key:F6\n"
    "custom.view_rear=Key:F7\n"
    "custom.view_turret=Key:F8\n"
    "custom.view_external=Key:F9\n"
    "custom.view_missile=Key:F10\n"
    "custom.combat_view=Key:F11\n"
    "custom.escape_capsule=Key:X|Key:F12\n"
    "custom.map_centre=Key:C\n"
    "space_colour=4\n"
    "shape_detail=2\n"
    "other_0=on\nother_1=on\nother_2=on\nother_3=off\nother_4=off\n"
    "other_5=off\nother_6=on\nother_7=off\nother_8=on\nother_9=on\n"
    "map_0=on\nmap_1=on\nmap_2=on\nmap_3=on\nmap_4=on\n"
    "sound_0=on\nsound_1=on\nsound_2=on\nsound_3=on\nsound_4=on\n"
    "sound_5=on\nsound_6=on\nsound_7=on\nsound_8=on\nsound_9=on\n"
    "station_approach=0\n"
    "starport_approach=0\n"
    "scale=4\n"
    "fit=pixel-perfect\n"
    "filter=nearest\n"
    "aspect=dos-4:3\n"
    "scanlines=off\n"
    "scanline-intensity=0.30\n"
    "fullscreen=off\n"
    "enhancement.turrets_paused=off\n"
    "enhancement.missile_launch=off\n"
    "enhancement.autopilot_waypoint=off\n"
    "enhancement.autopilot_braking=off\n"
    "enhancement.autopilot_collisions=off\n"
    "enhancement.missile_swept=off\n"
    "enhancement.mission_fixes=off\n"
    "enhancement.ecm_nn500=off\n"
    "enhancement.npc_speed=off\n"
    "enhancement.npc_labels=off\n"
    "enhancement.edge_indicator=off\n"
    "enhancement.enhanced_galaxy_map=off\n"
    "enhancement.laser_sight=off\n"
    "enhancement.hyperspace_streaks=off\n"
    "enhancement.velocity_markers=off\n"
    "enhancement.mission_tracker=off\n"
    "enhancement.autosave=off\n"
    "enhancement.market_average=off\n";

// Counts newline characters, so a last line without one would not be counted.
std::size_t line_count(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(ConfigFile, DefaultFileRoundTrips) {
    const Config defaults = Config::defaults();
    const std::string text = defaults.to_config();
    EXPECT_EQ(text, kDefaultFile);
    // 89 is 3 lines up to controls, 32 custom actions, 2 for colour and detail, 25 indexed
    // switches, 2 approaches, 7 from scale to fullscreen, and 18 enhancements.
    EXPECT_EQ(line_count(text), 89u);
    auto back = Config::from_config(text);
    // ASSERT leaves the test here on a refusal, before the next line takes the record out of a
    // result that holds none.
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, defaults);
}

// Moves fields of each kind away from their defaults before the round trip. A field that the
// writer or the reader forgot would come back as its default, and the final comparison would fail.
TEST(ConfigFile, EditedRecordRoundTrips) {
    Config c;
    // Both flags are needed for a clean round trip: the reader turns controls=custom into modern
    // and custom together, so a record with custom alone would come back different.
    c.modern = c.custom = true;
    c.custom_controls.set_from_config("fire", "Key:J|Joy:Axis3-|Joy:Button12");
    // An action without inputs is still written, as custom.brake=none. Were the line left out,
    // reading would keep the default Key:B and the action would be bound again.
    c.custom_controls.set_from_config("brake", "none");
    c.space_colour = 0;
    c.shape_detail = 3;
    c.other[3] = true;
    c.sound[9] = false;
    c.map[4] = false;
    // The approaches have different upper ends: the reader takes 3 here but refuses 4, while
    // starport_approach takes 4 and refuses 5. Both are tested at their largest value.
    c.station_approach = 3;
    c.starport_approach = 4;
    c.display.scale = 6;
    c.display.fit = display::FitMode::FillWindow;
    c.display.filter = display::Filter::Scale2x;
    c.display.aspect = display::PixelAspect::Wide;
    c.display.scanlines = true;
    // The intensity is written with two decimals, so the test uses a value that survives this: 0.7
    // becomes 0.70 and reads back as the same float. A value such as 0.123 would not compare equal
    // afterwards.
    c.display.scanline_intensity = 0.7f;
    c.fullscreen = true;
    c.enhancements.autosave = true;
    c.enhancements.turrets_paused = true;
    c.binds = {{"thrust_up", "J"}, {"Space", "K"}, {"A", "B"}};
    const std::string text = c.to_config();
    // Only the three binds add lines to the default text. The other edits change the value on a
    // line that is there already, the brake without inputs included.
    EXPECT_EQ(line_count(text), 89u + 3u);
    // bind lines in byte order of the names: upper case first.
    EXPECT_TRUE(text.ends_with("bind.A=B\nbind.Space=K\nbind.thrust_up=J\n")) << text;
    EXPECT_NE(text.find("custom.brake=none\n"), std::string::npos);
    EXPECT_NE(text.find("scanline-intensity=0.70\n"), std::string::npos);
    auto back = Config::from_config(text);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, c);
}

// Gives the writer values outside the range the reader takes. Colour, detail, scale and intensity
// are brought to the nearest end, so an odd record in memory does not make the reader refuse these
// lines at the next start.
TEST(ConfigFile, WriterCapsAndNormalises) {
    Config c;
    c.custom = true;  // custom alone is still written as custom
    c.space_colour = 9;
    c.shape_detail = 7;
    c.station_approach = 8;  // written as it stands
    c.display.scale = 0;
    c.display.scanline_intensity = 2.5f;
    std::string text = c.to_config();
    // Each expected piece ends in a newline, so the whole value has to match: scale=1 would
    // otherwise also be found in scale=10.
    for (const char* line : {"controls=custom\n", "space_colour=4\n", "shape_detail=3\n", "station_approach=8\n",
                             "scale=1\n", "scanline-intensity=1.00\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The other end of both ranges: scale 0 went up to 1 above and 9 comes down to 6, while an
    // intensity of 2.5 became 1.00 and -1 becomes 0.00.
    c.display.scale = 9;
    c.display.scanline_intensity = -1.0f;
    text = c.to_config();
    EXPECT_NE(text.find("scale=6\n"), std::string::npos);
    EXPECT_NE(text.find("scanline-intensity=0.00\n"), std::string::npos);
    c.modern = true;
    c.custom = false;
    EXPECT_NE(c.to_config().find("controls=modern\n"), std::string::npos);

    // Read aliases are written in their own words.
    auto read = Config::from_config("version=2\nfilter=xbrz-3x\naspect=square\n");
    ASSERT_TRUE(read.ok());
    text = read->to_config();
    // Reading xbrz-3x yields the same filter as xbrz-2x, so the record no longer knows which word
    // the file had. The next save therefore changes the word, but not the setting.
    EXPECT_NE(text.find("filter=xbrz-2x\n"), std::string::npos);
    EXPECT_NE(text.find("aspect=wide\n"), std::string::npos);
}

// Each row is a text that the reader refuses as a whole, and the reason it gives.
struct RefusedCase {
    // Names the row in failure messages.
    const char* what;
    std::string text;
    // Compared in full. Complaints about one line carry its number, counted from 1; a text that
    // lacks a version has no line to point at, and its reason has no number.
    std::string reason;
};

TEST(ConfigFile, RefusalRules) {
    const RefusedCase cases[] = {
        {"empty text", "", "no version line"},
        {"no version line", "controls=modern\n", "no version line"},
        {"only comments", "# version=2\n", "no version line"},
        {"version 3", "version=3\n", "line 1: bad value for version"},
        {"version 0", "version=0\n", "line 1: bad value for version"},
        {"version -1", "version=-1\n", "line 1: bad value for version"},
        {"version word", "version=two\n", "line 1: bad value for version"},
        {"a later bad version", "version=2\nversion=9\n", "line 2: bad value for version"},
        {"a line without equals sign", "version=2\nscale 3\n", "line 2: no equals sign"},
        {"lines counted with comments and blanks", "# c\n\nversion=2\r\n\nfit\n", "line 5: no equals sign"},
        {"controls in capitals", "version=2\ncontrols=Modern\n", "line 2: bad value for controls"},
        {"controls empty", "version=2\ncontrols=\n", "line 2: bad value for controls"},
        {"space_colour 5", "version=2\nspace_colour=5\n", "line 2: bad value for space_colour"},
        {"space_colour -1", "version=2\nspace_colour=-1\n", "line 2: bad value for space_colour"},
        {"shape_detail 4", "version=2\nshape_detail=4\n", "line 2: bad value for shape_detail"},
        {"other_ index 10", "version=2\nother_10=on\n", "line 2: no switch other_10"},
        {"other_ without index", "version=2\nother_=on\n", "line 2: no switch other_"},
        {"other_ bad value", "version=2\nother_1=maybe\n", "line 2: bad value for other_1"},
        {"map_ index 5", "version=2\nmap_5=off\n", "line 2: no switch map_5"},
        {"sound_ letter index", "version=2\nsound_a=on\n", "line 2: no switch sound_a"},
        {"sound_ index 10", "version=2\nsound_10=on\n", "line 2: no switch sound_10"},
        {"station_approach 4", "version=2\nstation_approach=4\n", "line 2: bad value for station_approach"},
        {"starport_approach 5", "version=2\nstarport_approach=5\n", "line 2: bad value for starport_approach"},
        {"fullscreen bad", "version=2\nfullscreen=maybe\n", "line 2: bad value for fullscreen"},
        {"bind. with empty name", "version=2\nbind.=J\n", "line 2: bind. needs a name and a value"},
        {"bind. with empty value", "version=2\nbind.fire=\n", "line 2: bind.fire needs a name and a value"},
        {"scale 7", "version=2\nscale=7\n", "line 2: bad value for scale"},
        {"scale 0", "version=2\nscale=0\n", "line 2: bad value for scale"},
        {"fit bad", "version=2\nfit=stretch\n", "line 2: bad value for fit"},
        {"filter bad", "version=2\nfilter=bilinear\n", "line 2: bad value for filter"},
        {"aspect bad", "version=2\naspect=4:3\n", "line 2: bad value for aspect"},
        {"intensity word", "version=2\nscanline-intensity=bright\n", "line 2: bad value for scanline-intensity"},
        {"intensity nan", "version=2\nscanline-intensity=nan\n", "line 2: bad value for scanline-intensity"},
        {"intensity NaN", "version=2\nscanline-intensity=NaN\n", "line 2: bad value for scanline-intensity"},
        {"intensity -nan", "version=2\nscanline-intensity=-nan\n", "line 2: bad value for scanline-intensity"},
    };
    for (const auto& c : cases) {
        auto read = Config::from_config(c.text);
        // ASSERT ends the whole test at a row that is wrongly accepted, since there is no reason
        // to compare; the rows after it are then not run.
        ASSERT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(read.error().text, c.reason) << c.what;
    }
}

// Each row is a text that the reader takes, and how it changes the defaults.
struct AcceptedCase {
    const char* what;
    std::string lines;  // after a "version=2" line
    // Applied to a fresh Config to make the expected record. An empty function means that the
    // lines must leave the defaults as they are.
    std::function<void(Config&)> change;
};

TEST(ConfigFile, AcceptedLines) {
    // Where the expected value equals the default, some rows first move the field away:
    // scanlines=on comes before scanlines=yes, and aspect=wide before aspect=dos43. Without that
    // first line, a reader that ignored the second one would pass as well. Unknown keys and bad
    // enhancement values are skipped, unlike a bad value for scale or fit, which refuses the text.
    const AcceptedCase cases[] = {
        {"version with plus", "", [](Config&) {}},
        {"empty key ignored", "=5\n", [](Config&) {}},
        {"comments, blanks and CRLF", "# x\r\n\r\n   \t\nscale=2\r\n", [](Config& c) { c.display.scale = 2; }},
        {"older keys ignored", "backend=gl\ntraffic=9\npolice_pirates=x\nunknown=1\n", [](Config&) {}},
        {"indexed switch with plus", "other_+3=yes\n", [](Config& c) { c.other[3] = true; }},
        {"sound off", "sound_0=false\n", [](Config& c) { c.sound[0] = false; }},
        {"scale 6", "scale=6\n", [](Config& c) { c.display.scale = 6; }},
        {"last value wins", "scale=3\nscale=5\n", [](Config& c) { c.display.scale = 5; }},
        {"scanlines yes is off", "scanlines=on\nscanlines=yes\n", [](Config&) {}},
        {"scanlines true", "scanlines=true\n", [](Config& c) { c.display.scanlines = true; }},
        {"scanlines 1", "scanlines=1\n", [](Config& c) { c.display.scanlines = true; }},
        {"scanlines any word", "scanlines=banana\n", [](Config&) {}},
        {"intensity 5 clamps", "scanline-intensity=5\n", [](Config& c) { c.display.scanline_intensity = 1; }},
        {"intensity -2 clamps", "scanline-intensity=-2\n", [](Config& c) { c.display.scanline_intensity = 0; }},
        {"intensity inf", "scanline-intensity=inf\n", [](Config& c) { c.display.scanline_intensity = 1; }},
        {"intensity -inf", "scanline-intensity=-inf\n", [](Config& c) { c.display.scanline_intensity = 0; }},
        {"intensity exponent", "scanline-intensity=+5e-1\n", [](Config& c) { c.display.scanline_intensity = 0.5f; }},
        {"filter xbrz-3x", "filter=xbrz-3x\n", [](Config& c) { c.display.filter = display::Filter::Xbrz2x; }},
        {"aspect square", "aspect=square\n", [](Config& c) { c.display.aspect = display::PixelAspect::Wide; }},
        {"aspect dos43", "aspect=wide\naspect=dos43\n", [](Config&) {}},
        {"fit", "fit=fill-window\n", [](Config& c) { c.display.fit = display::FitMode::FillWindow; }},
        {"enhancement", "enhancement.autosave=on\n", [](Config& c) { c.enhancements.autosave = true; }},
        {"unknown enhancement", "enhancement.bogus=on\n", [](Config&) {}},
        {"enhancement bad value", "enhancement.autosave=maybe\n", [](Config&) {}},
        {"controls custom", "controls=custom\n", [](Config& c) { c.modern = c.custom = true; }},
        {"controls modern", "controls=modern\n", [](Config& c) { c.modern = true; }},
        {"custom line", "custom.fire=Key:J\n",
         [](Config& c) { c.custom_controls.actions["fire"] = {controls::Input::key(input::WindowKey::J)}; }},
        {"custom line never refuses", "custom.fire=???\ncustom.bogus=Key:J\n",
         [](Config& c) { c.custom_controls.actions["fire"] = {}; }},
        {"bind value with equals", "bind.x = a=b\n", [](Config& c) { c.binds["x"] = "a=b"; }},
        {"bind replaced", "bind.Space=J\nbind.Space=K\n", [](Config& c) { c.binds["Space"] = "K"; }},
        {"approaches", "station_approach=3\nstarport_approach=+4\n",
         [](Config& c) { c.station_approach = 3, c.starport_approach = 4; }},
    };
    for (const auto& c : cases) {
        // The row's name selects the odd version line, so renaming that row means changing the
        // text here too; otherwise it would quietly test the plain version=2. The reader takes +02
        // as the number 2. The name is made a std::string because comparing two char pointers
        // would compare addresses.
        const std::string version = std::string(c.what) == "version with plus" ? "version=+02\n" : "version=2\n";
        auto read = Config::from_config(version + c.lines);
        ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().text;
        Config want;
        c.change(want);
        // Compares the whole record, so a line that also disturbs some other field fails its row.
        EXPECT_EQ(*read, want) << c.what;
    }
}

TEST(ConfigFile, NotANumberIntensityNeverEntersTheRecord) {
    // Were it taken, the record would never equal itself and be saved on every frame.
    Config c;
    c.display.scanline_intensity = std::numeric_limits<float>::quiet_NaN();
    // Not-a-number is unequal even to itself, and the record's comparison includes the intensity,
    // so one such value makes the whole record differ from its own copy.
    EXPECT_FALSE(c == c);
    // Should such a record still be written, the file stays readable.
    auto back = Config::from_config(c.to_config());
    ASSERT_TRUE(back.ok());
    // The value comes back as the default 0.3, so one trip through the file is enough to get rid
    // of not-a-number.
    EXPECT_EQ(back->display.scanline_intensity, 0.3f);
    // The display reader refuses the word by itself too. It needs no version line, as the text
    // given here has none.
    EXPECT_FALSE(display::DisplaySettings::from_config("scanline-intensity=nan").ok());
}

// A file written under a locale with a decimal comma reads the same everywhere.
TEST(ConfigFile, IntensityIgnoresTheLocale) {
    orv_test::DecimalCommaLocale german;
    // Without a working decimal comma, the checks below would pass and prove nothing, so a missing
    // locale fails the test.
    ASSERT_TRUE(german.active()) << "the de_DE.UTF-8 locale that the build makes was not found";
    Config c;
    c.display.scanline_intensity = 0.7f;
    const std::string text = c.to_config();
    EXPECT_NE(text.find("scanline-intensity=0.70\n"), std::string::npos);
    auto back = Config::from_config(text);
    ASSERT_TRUE(back.ok()) << back.error().text;
    // A reader that followed the locale would stop at the point in 0.70 and get 0, or refuse the
    // line.
    EXPECT_EQ(back->display.scanline_intensity, 0.7f);
}

TEST(ConfigFile, OnOffWords) {
    for (const char* on : {"1", "on", "yes", "true"}) EXPECT_EQ(parse_on_off(on), true) << on;
    for (const char* off : {"0", "off", "no", "false"}) EXPECT_EQ(parse_on_off(off), false) << off;
    // A bad word gives no value instead of false, so that callers can tell it from off. The words
    // are case-sensitive. The scanlines key follows a rule of its own: there yes means off.
    for (const char* bad : {"", "ON", "y", "2"}) EXPECT_EQ(parse_on_off(bad), std::nullopt) << bad;
}

// The record load_config gives, failing the test when it gives a reason instead.
Config loaded(const fs::path& saves) {
    auto c = load_config(saves);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a Config. The error text is only fetched when the check fails.
    EXPECT_TRUE(c.ok()) << c.error().text;
    return c.ok() ? *c : Config{};
}

class LoadConfig : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so files written by one test are not
    // seen by the next.
    TempFolder saves_;
};

TEST_F(LoadConfig, ReadsConfigCfg) {
    saves_.write("config.cfg", "version=2\nscale=3\n");
    saves_.write("controls.cfg", "preset=modern\n");  // not consulted while config.cfg exists
    const Config c = loaded(saves_.path());
    EXPECT_EQ(c.display.scale, 3u);
    EXPECT_FALSE(c.modern);
}

// A config.cfg that is refused gives the defaults at start-up, and the reason on the error
// stream: the defaults replace the file at the next save.
TEST_F(LoadConfig, StartUpSaysWhyARefusedFileIsNotUsed) {
    struct Case {
        const char* what;
        // A function and not just a text, since some rows need a folder or a link in place of the
        // file.
        std::function<void(const TempFolder&)> make;
        std::string reason;  // empty: the file is used, silently
    };
    // The size rows sit on both sides of the limit: the version line takes 10 bytes, so 65536 - 10
    // filler characters give exactly 65536, which is taken, while 65536 of them give 65546, which
    // is refused.
    const Case cases[] = {
        {"a line without an equals sign", [](const TempFolder& t) { t.write("config.cfg", "version=2\nscale 3\n"); },
         "line 2: no equals sign"},
        {"scale 7", [](const TempFolder& t) { t.write("config.cfg", "version=2\nscale=7\n"); },
         "line 2: bad value for scale"},
        {"switch 10", [](const TempFolder& t) { t.write("config.cfg", "# mine\nversion=2\nother_10=on\n"); },
         "line 3: no switch other_10"},
        {"refused version", [](const TempFolder& t) { t.write("config.cfg", "version=3\n"); },
         "line 1: bad value for version"},
        {"empty file", [](const TempFolder& t) { t.write("config.cfg", ""); }, "no version line"},
        {"not UTF-8", [](const TempFolder& t) { t.write("config.cfg", "version=2\nbind.A=\xFF\n"); }, "not UTF-8 text"},
        {"too large", [](const TempFolder& t) { t.write("config.cfg", "version=2\n" + std::string(65536, '#')); },
         "larger than 65536 bytes"},
        {"a folder", [](const TempFolder& t) { fs::create_directory(t / "config.cfg"); }, "not a regular file"},
        {"a link to a valid file",
         [](const TempFolder& t) {
             // The file behind the link is valid, so the refusal can only come from the link.
             t.write("real.cfg", "version=2\n");
             fs::create_symlink(t / "real.cfg", t / "config.cfg");
         },
         "not a regular file"},
        {"unknown keys are ignored", [](const TempFolder& t) { t.write("config.cfg", "version=2\nshiny=yes\n"); }, ""},
        {"the size limit itself",
         [](const TempFolder& t) { t.write("config.cfg", "version=2\n" + std::string(65536 - 10, '#')); }, ""},
    };
    for (const auto& c : cases) {
        // A folder for each row, because a link or a folder named config.cfg from one row would
        // get in the way of the next.
        TempFolder saves;
        c.make(saves);
        const auto read = load_config(saves.path());
        EXPECT_EQ(read.ok(), c.reason.empty()) << c.what;
        if (!read.ok()) {
            EXPECT_EQ(read.error().text, c.reason) << c.what;
        }

        std::ostringstream errors;
        // The defaults are right for the accepted rows as well, since their files hold only the
        // version, an unknown key or a comment. Those rows differ from the refused ones only in
        // the silent error stream.
        EXPECT_EQ(startup_config(saves.path(), errors), Config{}) << c.what;
        const std::string want =
            c.reason.empty() ? "" : "Preferences in " + (saves / "config.cfg").string() + " not used: " + c.reason + "\n";
        EXPECT_EQ(errors.str(), want) << c.what;
    }
}

TEST_F(LoadConfig, OlderFilesOnlyWithoutConfigCfg) {
    // An empty folder is no error: load_config succeeds and gives the defaults.
    EXPECT_EQ(loaded(saves_.path()), Config{});

    // The spaces around modern are dropped, and version=1 is accepted here although config.cfg has
    // to say 2.
    saves_.write("controls.cfg", "# old\nversion=1\npreset= modern \n");
    saves_.write("display.cfg", "scale=2\n");
    Config want;
    want.modern = true;
    want.display.scale = 2;
    EXPECT_EQ(loaded(saves_.path()), want);

    // A dangling link named config.cfg does not exist for this test either; the start-up
    // takes the older files without a word.
    fs::create_symlink(saves_ / "nowhere", saves_ / "config.cfg");
    // Compare the link to a valid file in the test above, which is refused as not a regular file:
    // only a link that leads nowhere lets the older files count.
    EXPECT_EQ(loaded(saves_.path()), want);
    std::ostringstream errors;
    EXPECT_EQ(startup_config(saves_.path(), errors), want);
    EXPECT_EQ(errors.str(), "");
}

TEST(LoadControls, SchemeOfTheOlderFile) {
    struct Case {
        std::string text;
        // True is the modern scheme and false the classic one. No value means that the file is
        // missing or refused, or that it names no scheme.
        std::optional<bool> want;
    };
    // The last scheme named wins, so modern followed by classic gives classic. One unknown line
    // voids the file, even after a good one. The word modern with its newline takes 7 bytes, so 57
    // filler characters reach the limit of 64 and 58 exceed it.
    const Case cases[] = {
        {"preset=modern\n", true},
        {"modern\nclassic\n", false},
        {"version=2\npreset=classic\n", false},
        {"\n# nothing\n", std::nullopt},
        {"preset=Modern\n", std::nullopt},
        {"modern\nwhat\n", std::nullopt},
        {"version=3\nmodern\n", std::nullopt},
        {"modern\n" + std::string(58, '#'), std::nullopt},  // 65 bytes: over the limit
        {"modern\n" + std::string(57, '#'), true},          // 64 bytes
    };
    for (const auto& c : cases) {
        TempFolder t;
        EXPECT_EQ(load_controls(t.write("controls.cfg", c.text)), c.want) << c.text;
    }
    TempFolder t;
    EXPECT_EQ(load_controls(t / "missing.cfg"), std::nullopt);
}

TEST(LoadDisplay, OlderDisplayFile) {
    struct Case {
        std::string text;
        std::uint32_t want_scale;
    };
    // A refused file is dropped as a whole: scale=2 ahead of a bad filter is not kept, and the
    // scale is the default 4. The third row has 8 + 250 = 258 bytes.
    const Case cases[] = {
        {"scale=2\n", 2},
        {"scale=2\nfilter=bad\n", 4},                // refused: defaults stand
        {"scale=2\n" + std::string(250, '#'), 4},    // over 256 bytes
        {"scale=5\nscanline-intensity=nan\n", 4},   // not a number: refused
    };
    for (const auto& c : cases) {
        TempFolder t;
        t.write("display.cfg", c.text);
        // Goes through loaded, which fails the test on an error, so this also shows that a refused
        // display.cfg is passed over without one, whereas a refused config.cfg makes load_config
        // fail.
        EXPECT_EQ(loaded(t.path()).display.scale, c.want_scale) << c.text;
    }
}

TEST(SaveConfig, WritesConfigCfgThatLoadsBack) {
    TempFolder t;
    Config c;
    c.display.scale = 5;
    c.binds["Space"] = "J";
    ASSERT_TRUE(save_config(t.path(), c).ok());
    EXPECT_EQ(loaded(t.path()), c);
    // Counts the entries of the folder: config.cfg must be alone, so a temporary file left by the
    // save would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace orvane::settings
