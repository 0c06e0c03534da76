// The player's guide to the keys, docs/CONTROLS.md, held against the game so that the two
// cannot drift apart. The guide's rows that name a setting must list exactly the keys of
// that action in the action table (the steering table per scheme, the others both
// schemes' keys); the steering table lists each key by what it does in flight, as the
// launcher's fixed lists do, and names the classic keys' setting apart where it differs. Every other row, the setting rows outside the steering table among them,
// is pressed: each of its keys, at the place the row is about, must change something the
// player sees or the game keeps. In play that is a frame of the whole key dispatch with the
// message log's scroll keys after it; at the intro, the save pickers and prompts and the
// game-over screen, one pass of their own loop. The places are this file's table with one
// entry per row of the guide, so a row added to the guide without a place, or a place left
// after its row went, fails too. The bindings themselves live in the code alone; the guide
// describes them and this test checks the description.
#include "orvane/frame/keys/dispatch.hpp"
#include "orvane/frame/keys/station_keys.hpp"

#include "keys_rig.hpp"
#include "map_rig.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/controls/labels.hpp"
#include "orvane/controls/presets.hpp"
#include "orvane/frame/drawing.hpp"
#include "orvane/front_end/intro_loop.hpp"
#include "orvane/front_end/intro_timeline.hpp"
#include "orvane/input/action.hpp"
#include "orvane/saving/pickers.hpp"
#include "support/build/build_files.hpp"
#include "support/scripts/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using orvane::RunState;
using orvane::input::WindowKey;

// ---- the guide ----

struct GuideRow {
    std::string heading;  // the nearest heading above the row's table
    std::string keys;     // the keys cell (the steering table: empty)
    std::string setting;  // the action name, or empty
    std::string classic_setting;  // the steering table: the classic keys' action name
    std::string modern;   // the steering table's two key cells
    std::string classic;
    bool steering = false;
};

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            const auto first = cell.find_first_not_of(' ');
            const auto last = cell.find_last_not_of(' ');
            out.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return out;
}

// The text between the first pair of backquotes, or the cell itself.
std::string unquoted(const std::string& cell) {
    const auto open = cell.find('`');
    const auto close = open == std::string::npos ? open : cell.find('`', open + 1);
    return close == std::string::npos ? cell : cell.substr(open + 1, close - open - 1);
}

// The text between the second pair of backquotes, or nothing: "`pitch_up` (classic:
// `pitch_down`)" gives "pitch_down".
std::optional<std::string> second_quoted(const std::string& cell) {
    std::size_t at = 0;
    for (int skipped = 0; skipped < 2; ++skipped) {
        at = cell.find('`', at);
        if (at == std::string::npos) return std::nullopt;
        ++at;
    }
    const std::string rest = cell.substr(at);
    if (unquoted(rest) == rest) return std::nullopt;
    return unquoted(rest);
}

// The guide's table rows; a table of an unknown shape fails the test.
std::vector<GuideRow> read_guide() {
    std::ifstream in(ORV_CONTROLS_DOC);
    EXPECT_TRUE(in) << "cannot read " << ORV_CONTROLS_DOC;
    std::vector<GuideRow> rows;
    std::string heading, line;
    bool in_table = false;  // past a table's header
    bool steering = false;  // and that table is the steering table
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            heading = line.substr(line.find_first_not_of('#'));
            heading.erase(0, heading.find_first_not_of(' '));
        }
        if (line.rfind("|", 0) != 0) {
            in_table = false;
            continue;
        }
        const std::vector<std::string> c = cells(line);
        if (!in_table) {  // the header
            const bool scheme = c == std::vector<std::string>{"What", "Modern", "Classic", "Setting"};
            EXPECT_TRUE(scheme || c == (std::vector<std::string>{"Keys", "What it does", "Setting"})) << line;
            steering = scheme;
            in_table = true;
            continue;
        }
        if (line.rfind("|---", 0) == 0) continue;
        EXPECT_EQ(c.size(), steering ? 4u : 3u) << line;
        if (c.size() < 3) continue;
        GuideRow row{.heading = heading, .keys = "", .setting = unquoted(c.back()), .classic_setting = "",
                     .modern = "", .classic = "", .steering = steering};
        if (steering) {
            row.modern = c[1];
            row.classic = c[2];
            row.classic_setting = second_quoted(c.back()).value_or(row.setting);
        } else {
            row.keys = c[0];
        }
        rows.push_back(row);
    }
    return rows;
}

// One way to press a row's keys: the key that goes down and the modifiers held.
struct Press {
    WindowKey key = WindowKey::Unknown;
    std::vector<WindowKey> held;
};

WindowKey key_at(std::size_t code) { return static_cast<WindowKey>(code); }
std::size_t code_of(WindowKey key) { return static_cast<std::size_t>(key); }

// The keys a label names: the pair for "Shift", "Ctrl", "Alt" and "Super" (the left key
// first), else the one key the binding editor shows under that label.
std::vector<WindowKey> labelled(const std::string& label) {
    if (label == "Shift") return {WindowKey::LeftShift, WindowKey::RightShift};
    if (label == "Ctrl") return {WindowKey::LeftCtrl, WindowKey::RightCtrl};
    if (label == "Alt") return {WindowKey::LeftAlt, WindowKey::RightAlt};
    if (label == "Super") return {WindowKey::LeftSuper, WindowKey::RightSuper};
    for (std::size_t k = 0; k < orvane::input::kNamedKeys; ++k)
        if (orvane::controls::key_label(key_at(k)) == label) return {key_at(k)};
    return {};
}

// The backquoted labels of a cell with the text before each.
std::vector<std::pair<std::string, std::string>> labels_of(const std::string& cell) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    while (i < cell.size()) {
        const auto open = cell.find('`', i);
        if (open == std::string::npos) break;
        const auto close = cell.find('`', open + 1);
        EXPECT_NE(close, std::string::npos) << cell;
        if (close == std::string::npos) break;
        out.emplace_back(cell.substr(i, open - i), cell.substr(open + 1, close - open - 1));
        i = close + 1;
    }
    return out;
}

// The alternatives of a keys cell: backquoted key labels, "+" joining a combination, " to "
// a run of keys from the label before to the label after, any other text between them
// (", ", " or ") starting the next alternative. A pair label is pressed by its left key.
std::vector<Press> presses(const std::string& cell) {
    std::vector<Press> out;
    std::vector<WindowKey> combo;
    const auto finish = [&] {
        if (combo.empty()) return;
        out.push_back({.key = combo.back(), .held = {combo.begin(), combo.end() - 1}});
        combo.clear();
    };
    for (const auto& [between, label] : labels_of(cell)) {
        const std::vector<WindowKey> keys = labelled(label);
        EXPECT_FALSE(keys.empty()) << "no key is labelled \"" << label << "\" in " << cell;
        if (keys.empty()) continue;
        if (between == " to ") {
            finish();
            const bool single = !out.empty() && out.back().held.empty();
            EXPECT_TRUE(single && code_of(out.back().key) < code_of(keys.front())) << cell;
            if (!single) continue;
            for (std::size_t k = code_of(out.back().key) + 1; k <= code_of(keys.front()); ++k)
                out.push_back({.key = key_at(k), .held = {}});
            continue;
        }
        if (between != "+") finish();
        combo.push_back(keys.front());
    }
    finish();
    return out;
}

// Every key a cell names, both keys of a pair.
std::set<WindowKey> keys_of(const std::string& cell) {
    std::set<WindowKey> out;
    for (const Press& p : presses(cell)) {
        out.insert(p.key);
        out.insert(p.held.begin(), p.held.end());
    }
    for (const auto& [between, label] : labels_of(cell))
        for (const WindowKey k : labelled(label)) out.insert(k);
    return out;
}

// A row whose keys cell is words ("Any key", "Any other key but ..."): it names every key
// that the other rows of its table do not, but for the keys the cell lists as exceptions.
bool any_key(const std::string& cell) { return cell.rfind("Any ", 0) == 0; }

// ---- the settings against the action table ----

TEST(ControlsGuide, SettingRowsListTheActionTablesKeys) {
    const std::vector<GuideRow> rows = read_guide();
    ASSERT_FALSE(rows.empty());
    std::map<std::string, int> named;
    for (const GuideRow& row : rows) {
        if (row.setting.empty()) {
            EXPECT_FALSE(row.steering) << "a steering row without its setting";
            continue;
        }
        ++named[row.setting];
        const auto action = orvane::input::action_from_name(row.setting);
        ASSERT_TRUE(action) << "no action is named " << row.setting;
        const orvane::input::ActionRow& a = orvane::input::action_row(*action);
        const auto listed = [](const orvane::input::Keys& keys) {
            return std::vector<WindowKey>(keys.view().begin(), keys.view().end());
        };
        const auto in_cell = [](const std::string& cell) {
            std::vector<WindowKey> out;
            for (const Press& p : presses(cell)) out.push_back(p.key);
            return out;
        };
        if (row.steering) {
            const auto shown = [&](bool modern) {
                const auto keys = orvane::controls::shown_keys(*action, modern);
                return std::vector<WindowKey>(keys.begin(), keys.end());
            };
            EXPECT_EQ(in_cell(row.modern), listed(a.modern)) << row.setting;
            EXPECT_EQ(in_cell(row.modern), shown(true)) << row.setting;
            EXPECT_EQ(in_cell(row.classic), shown(false)) << row.setting;
            const auto classic = orvane::input::action_from_name(row.classic_setting);
            ASSERT_TRUE(classic) << "no action is named " << row.classic_setting;
            EXPECT_EQ(in_cell(row.classic), listed(orvane::input::action_row(*classic).classic)) << row.setting;
        } else {
            std::set<WindowKey> both(a.modern.view().begin(), a.modern.view().end());
            both.insert(a.classic.view().begin(), a.classic.view().end());
            EXPECT_EQ(keys_of(row.keys), both) << row.setting;
        }
    }
    for (const orvane::input::ActionRow& a : orvane::input::kActions)
        EXPECT_EQ(named[std::string(a.name)], 1) << "the guide names the setting " << a.name << " once";
}

// ---- every other row pressed ----

using orv_test::keys::MapRig;
using orvane::camera::ViewMode;

// Where a row's keys are pressed.
enum class Where {
    Flight,    // free flight with a navigator, nothing open
    Bare,      // free flight without a navigator
    Pages,     // free flight, the status pages open
    Galaxy,    // the galaxy view with the galaxy map
    Route,     // the galaxy view with the route map
    System,    // the system map, from the galaxy map
    Places,    // the places list
    Docked,    // docked at a station with a navigator, on the services menu
    Market,    // docked without a navigator: the station's own trade
    Prefs,     // the preference pages open
    Developer, // free flight under --dev
    Viewer,    // the model viewer open
    Lab,       // the station model lab open
    // The modal loops outside the frame dispatch.
    Intro,        // the intro, past the time from which V acts
    LoadPicker,   // the load picker over three saves, the second selected
    SavePrompt,   // the save-name prompt with a proposed name
    DeletePicker, // the delete picker over three saves, the second selected
    NewGame,      // the new-game prompt
    GameOver,     // the game-over screen
};

constexpr Where kEveryPlace[] = {
    Where::Flight,   Where::Bare,       Where::Pages,      Where::Galaxy,       Where::Route,   Where::System,
    Where::Places,   Where::Docked,     Where::Market,     Where::Prefs,        Where::Developer, Where::Viewer,
    Where::Lab,      Where::Intro,      Where::LoadPicker, Where::SavePrompt, Where::DeletePicker,
    Where::NewGame,  Where::GameOver,
};

const char* where_name(Where w) {
    static const char* const kNames[] = {"free flight", "free flight without a navigator", "the status pages",
                                         "the galaxy map", "the route map", "the system map", "the places list",
                                         "docked", "docked without a navigator", "the preference pages",
                                         "free flight under --dev", "the model viewer", "the station model lab",
                                         "the intro", "the load picker", "the save-name prompt",
                                         "the delete picker", "the new-game prompt", "the game-over screen"};
    return kNames[static_cast<int>(w)];
}

bool modal(Where w) { return w >= Where::Intro; }

// Where else a row's keys may act, as the guide says: only at its own place; in flight and
// over what opens on it (the status pages, the places list, the galaxy view's maps); on
// the galaxy view's two maps; docked; under --dev with or without a developer tool open;
// or, for the keys that answer where they cannot act, in every place of play.
enum class Scope { Own, FlightSide, GalaxyView, Docked, Tools, Anywhere };

bool in_scope(Scope scope, Where own, Where w) {
    switch (scope) {
        case Scope::Own: return w == own;
        case Scope::FlightSide:
            return w == own || w == Where::Flight || w == Where::Bare || w == Where::Pages || w == Where::Galaxy ||
                   w == Where::Route || w == Where::System || w == Where::Places || w == Where::Developer;
        case Scope::GalaxyView: return w == own || w == Where::Galaxy || w == Where::Route;
        case Scope::Docked: return w == own || w == Where::Docked || w == Where::Market;
        case Scope::Tools: return w == own || w == Where::Developer || w == Where::Viewer || w == Where::Lab;
        case Scope::Anywhere: return !modal(w);
    }
    return false;
}

struct Place {
    Where where;
    std::function<void(RunState&)> tweak;  // set up what the row needs beyond the place
    Scope scope;
};

using Tweak = std::function<void(RunState&)>;
const Tweak kAsIs = nullptr;

const Tweak kNavigationList = [](RunState& s) { s.player.loadout.general |= 1u << 5; };
const Tweak kEngaged = [](RunState& s) { s.navigator->target = 1; };
// Landed on a world's bare ground, where L and Tab lift off (in flight L switches the
// labels and Tab does nothing).
const Tweak kLandedOnGround = [](RunState& s) {
    orvane::navigation::Navigator& nav = *s.navigator;
    const auto world = std::ranges::find_if(nav.bodies, [](const orvane::navigation::Body& b) {
        return b.kind == orvane::navigation::Kind::Planet || b.kind == orvane::navigation::Kind::Moon;
    });
    if (world == nav.bodies.end()) return;
    nav.docked.reset();
    nav.landed = orvane::navigation::Landed{.index = static_cast<std::size_t>(world - nav.bodies.begin()), .state = 52};
};
const Tweak kWithFlightRules = [](RunState& s) {
    s.original = orvane::original_flight::OriginalFlight::from_flight(s.player, std::nullopt);
};
const Tweak kRearView = [](RunState& s) { s.view.view = ViewMode::Rear; };
const Tweak kTurrets = [](RunState& s) { s.model_viewer->ship_stats.at(s.player.ship)->gun_mountings = 3; };
const Tweak kExternal = [](RunState& s) { s.view.view = ViewMode::External; };
const Tweak kClassicTurret = [](RunState& s) {
    s.view.view = ViewMode::TopTurret;
    s.view.turret_elevation = static_cast<std::uint16_t>(-1000);
};
const Tweak kModernTurret = [](RunState& s) {
    kClassicTurret(s);
    s.config.modern = true;
};
const Tweak kCargoPage = [](RunState& s) {
    s.keys.status_section = 3;
    s.player.hold[19] = 5;
};
// The pages that show only with something to list: a passenger aboard, a script's
// contract, a mining machine placed.
const Tweak kPassenger = [](RunState& s) {
    orv_core::missions::Mission passenger;
    passenger.id = 1;
    s.player.missions.missions.push_back(passenger);
};
const Tweak kContract = [](RunState& s) {
    orv_core::missions::ScriptContract contract;
    contract.id = 1;
    s.player.missions.script_contracts.push_back(contract);
};
const Tweak kMachine = [](RunState& s) { s.player.mining.emplace_back(); };
const Tweak kCursorAway = [](RunState& s) { s.maps.galaxy->cursor_x += 1u << 16; };
const Tweak kRouteMoved = [](RunState& s) { s.maps.route->centre_x += 5000; };
const Tweak kRouteStop = [](RunState& s) {
    s.maps.route->route.push_back(orvane::enhanced_map::Waypoint{.id = MapRig::id(1), .position = {}, .auto_plotted = false});
};
const Tweak kMapTimeMoved = [](RunState& s) { s.maps.system->map.time_point += 86400; };
const Tweak kBodySelected = [](RunState& s) {
    auto& map = s.maps.system->map;
    map.selected = map.focus == 1 ? 2 : 1;
};
const Tweak kFocusMoved = [](RunState& s) {
    auto& map = s.maps.system->map;
    map.focus = map.focus == 1 ? 2 : 1;
};
const Tweak kSecondRow = [](RunState& s) { s.dock.selected = 1; };
const Tweak kOnShipyard = [](RunState& s) { s.dock.open(orvane::station::Screen::Shipyard); };
const Tweak kPrefsPage = [](RunState& s) { s.prefs.page = 1; };
const Tweak kSecondPrefsRow = [](RunState& s) { s.prefs.selected = 1; };
const Tweak kSecondFace = [](RunState& s) { EXPECT_TRUE(s.keys.model_lab->step_face(1).ok()); };
const Tweak kLabInput = [](RunState& s) { s.keys.model_lab->input = 1; };

// The place of every row of the guide outside the steering table, by heading and keys cell.
const std::map<std::pair<std::string, std::string>, Place>& places() {
    using W = Where;
    using S = Scope;
    static const std::map<std::pair<std::string, std::string>, Place> table = {
        {{"The intro", "`1`, `2`, `3` or `5`"}, {W::Intro, kAsIs, S::Own}},
        {{"The intro", "`4` or `L`"}, {W::Intro, kAsIs, S::Own}},
        {{"The intro", "`V`"}, {W::Intro, kAsIs, S::Own}},
        {{"The intro", "`Alt`+`Enter`"}, {W::Intro, kAsIs, S::Own}},
        {{"The intro", "Any other key but `Shift`, `Ctrl`, `Alt` or `Super`"}, {W::Intro, kAsIs, S::Own}},

        {{"Launching, docking and the autopilot", "`L` or `Tab`"}, {W::Flight, kLandedOnGround, S::FlightSide}},
        {{"Launching, docking and the autopilot", "`U`"}, {W::Flight, kWithFlightRules, S::FlightSide}},
        {{"Launching, docking and the autopilot", "`D`"}, {W::Flight, kAsIs, S::Anywhere}},
        {{"Launching, docking and the autopilot", "`K`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Launching, docking and the autopilot", "`Backspace`"}, {W::Flight, kEngaged, S::FlightSide}},
        {{"Launching, docking and the autopilot", "`X` or `F12`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Messages", "`Page Up` or `Page Down`"}, {W::Flight, kAsIs, S::FlightSide}},

        {{"Weapons and targets", "`T`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Weapons and targets", "`Shift`+`T`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Weapons and targets", "`M`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Weapons and targets", "`E`, `;` or `Insert`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Weapons and targets", "`C`"}, {W::Flight, kAsIs, S::FlightSide}},

        {{"Maps and navigation", "`N`"}, {W::Flight, kNavigationList, S::FlightSide}},
        {{"Maps and navigation", "`F3` or `G`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Maps and navigation", "`H`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Places list", "`Page Down` or `Right arrow`"}, {W::Places, kAsIs, S::Own}},
        {{"Places list", "`Page Up` or `Left arrow`"}, {W::Places, kAsIs, S::Own}},

        {{"Galaxy view", "`Enter`"}, {W::Galaxy, kAsIs, S::GalaxyView}},
        {{"Galaxy view", "`F6`"}, {W::Galaxy, kAsIs, S::GalaxyView}},
        {{"Galaxy view", "`R`"}, {W::Galaxy, kAsIs, S::GalaxyView}},
        {{"Galaxy view", "`F5`"}, {W::Route, kAsIs, S::GalaxyView}},
        {{"Galaxy view", "`F7`"}, {W::Route, kAsIs, S::GalaxyView}},
        {{"Galaxy view", "`F8`"}, {W::Route, kAsIs, S::GalaxyView}},
        {{"Galaxy view", "`F9`"}, {W::Route, kAsIs, S::GalaxyView}},
        {{"Galaxy view", "`F10`"}, {W::Route, kAsIs, S::GalaxyView}},
        {{"Galaxy view", "`F11`"}, {W::Galaxy, kAsIs, S::GalaxyView}},
        {{"Galaxy view", "`F12`"}, {W::Galaxy, kAsIs, S::GalaxyView}},

        {{"Galaxy map", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Galaxy, kAsIs, S::Own}},
        {{"Galaxy map", "`Page Up`, `=` or `Num +`"}, {W::Galaxy, kAsIs, S::Own}},
        {{"Galaxy map", "`Page Down`, `-` or `Num -`"}, {W::Galaxy, kAsIs, S::Own}},
        {{"Galaxy map", "`C`"}, {W::Galaxy, kCursorAway, S::Own}},
        {{"Galaxy map", "`N`"}, {W::Galaxy, kAsIs, S::Own}},

        {{"Route map", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Route, kAsIs, S::Own}},
        {{"Route map", "`Page Up`, `=` or `Num +`"}, {W::Route, kAsIs, S::Own}},
        {{"Route map", "`Page Down`, `-` or `Num -`"}, {W::Route, kAsIs, S::Own}},
        {{"Route map", "`Home` or `C`"}, {W::Route, kRouteMoved, S::Own}},
        {{"Route map", "`I`"}, {W::Route, kAsIs, S::Own}},
        {{"Route map", "`X`"}, {W::Route, kAsIs, S::Own}},
        {{"Route map", "`Backspace`"}, {W::Route, kRouteStop, S::Own}},

        {{"System map", "`F11` or `Num +`"}, {W::System, kAsIs, S::Own}},
        {{"System map", "`F12` or `Num -`"}, {W::System, kAsIs, S::Own}},
        {{"System map", "`Page Up` or `=`"}, {W::System, kAsIs, S::Own}},
        {{"System map", "`Page Down` or `-`"}, {W::System, kAsIs, S::Own}},
        {{"System map", "`Right arrow`"}, {W::System, kAsIs, S::Own}},
        {{"System map", "`Left arrow`"}, {W::System, kAsIs, S::Own}},
        {{"System map", "`F6` or `Delete`"}, {W::System, kMapTimeMoved, S::Own}},
        {{"System map", "`T`"}, {W::System, kAsIs, S::Own}},
        {{"System map", "`C`"}, {W::System, kBodySelected, S::Own}},
        {{"System map", "`Home`"}, {W::System, kFocusMoved, S::Own}},
        {{"System map", "`F5`, `F7`, `F8`, `F9` or `F10`"}, {W::System, kAsIs, S::Own}},

        {{"Docked", "`Up arrow` or `Down arrow`"}, {W::Docked, kSecondRow, S::Docked}},
        {{"Docked", "`1`, `2`, `3` or `4`"}, {W::Docked, kAsIs, S::Docked}},
        {{"Docked", "`Enter`"}, {W::Docked, kAsIs, S::Docked}},
        {{"Docked", "`Backspace`"}, {W::Docked, kOnShipyard, S::Docked}},
        {{"Docked", "`J`"}, {W::Docked, kAsIs, S::Docked}},
        {{"Docked", "`C`"}, {W::Docked, kAsIs, S::Docked}},
        {{"Docked", "`L`"}, {W::Docked, kAsIs, S::Docked}},
        {{"Docked", "`B`"}, {W::Market, kAsIs, S::Anywhere}},
        {{"Docked", "`N`"}, {W::Market, kAsIs, S::Anywhere}},
        {{"Docked", "`Shift`+`B` or `Shift`+`N`"}, {W::Market, kAsIs, S::Anywhere}},
        {{"Docked", "`F1`"}, {W::Docked, kAsIs, S::Docked}},
        {{"Docked", "`F4`"}, {W::Docked, kAsIs, S::Docked}},

        {{"Time and pausing", "`6`, `7`, `8`, `9` or `0`"}, {W::Bare, kAsIs, S::Anywhere}},
        {{"Time and pausing", "`P`"}, {W::Bare, kAsIs, S::Anywhere}},
        {{"Time and pausing", "`Escape`"}, {W::Bare, kAsIs, S::Anywhere}},
        {{"Preference pages", "`Up arrow` or `Left arrow`"}, {W::Prefs, kSecondPrefsRow, S::Own}},
        {{"Preference pages", "`Down arrow` or `Right arrow`"}, {W::Prefs, kAsIs, S::Own}},
        {{"Preference pages", "`Enter`"}, {W::Prefs, kAsIs, S::Own}},
        {{"Preference pages", "`Backspace`"}, {W::Prefs, kPrefsPage, S::Own}},

        {{"Views and camera", "`F1`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Views and camera", "`F6`"}, {W::Flight, kRearView, S::FlightSide}},
        {{"Views and camera", "`F7`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Views and camera", "`F8`"}, {W::Flight, kTurrets, S::FlightSide}},
        {{"Views and camera", "`F9`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Views and camera", "`F10`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Views and camera", "`F11`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Views and camera", "`Alt`+`Enter`"}, {W::Bare, kAsIs, S::Anywhere}},
        {{"External view", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Flight, kExternal, S::Own}},
        {{"External view", "`=` or `Num +`"}, {W::Flight, kExternal, S::Own}},
        {{"External view", "`-` or `Num -`"}, {W::Flight, kExternal, S::Own}},
        {{"Turret view", "`A`, `Z`, `,` or `.`"}, {W::Flight, kClassicTurret, S::Own}},
        {{"Turret view", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Flight, kModernTurret, S::Own}},

        {{"Status pages and console", "`F2`"}, {W::Flight, kAsIs, S::Anywhere}},
        {{"Status pages and console", "`F4`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Status pages and console", "`L`"}, {W::Flight, kAsIs, S::FlightSide}},
        {{"Status pages and console", "`F6`"}, {W::Pages, kAsIs, S::Own}},
        {{"Status pages and console", "`F7`"}, {W::Pages, kAsIs, S::Own}},
        {{"Status pages and console", "`F9`"}, {W::Pages, kPassenger, S::Own}},
        {{"Status pages and console", "`F10`"}, {W::Pages, kAsIs, S::Own}},
        {{"Status pages and console", "`F11`"}, {W::Pages, kContract, S::Own}},
        {{"Status pages and console", "`F12`"}, {W::Pages, kMachine, S::Own}},
        {{"Status pages and console", "`R`"}, {W::Pages, kCargoPage, S::Own}},
        {{"Status pages and console", "`F1`"}, {W::Pages, kAsIs, S::Own}},
        {{"Status pages and console", "`F3`"}, {W::Pages, kAsIs, S::Own}},

        {{"Saving and loading", "`F5`"}, {W::Bare, kAsIs, S::Anywhere}},
        {{"Saving and loading", "`Ctrl`+`F5`"}, {W::Bare, kAsIs, S::Anywhere}},
        {{"Saving and loading", "`Shift`+`F5`"}, {W::Bare, kAsIs, S::Anywhere}},

        {{"Load picker", "`Up arrow` or `Down arrow`"}, {W::LoadPicker, kAsIs, S::Own}},
        {{"Load picker", "`Enter`"}, {W::LoadPicker, kAsIs, S::Own}},
        {{"Load picker", "`Escape`"}, {W::LoadPicker, kAsIs, S::Own}},
        {{"Save-name prompt", "`A` to `Z`, `0` to `9`, `Num 0` to `Num 9`, `Space`, `-` or `Num -`"},
         {W::SavePrompt, kAsIs, S::Own}},
        {{"Save-name prompt", "`Backspace`"}, {W::SavePrompt, kAsIs, S::Own}},
        {{"Save-name prompt", "`Enter` or `Num Enter`"}, {W::SavePrompt, kAsIs, S::Own}},
        {{"Save-name prompt", "`Escape`"}, {W::SavePrompt, kAsIs, S::Own}},
        {{"Delete picker", "`Up arrow` or `Down arrow`"}, {W::DeletePicker, kAsIs, S::Own}},
        {{"Delete picker", "`Enter`"}, {W::DeletePicker, kAsIs, S::Own}},
        {{"Delete picker", "`Escape`"}, {W::DeletePicker, kAsIs, S::Own}},
        {{"New-game prompt", "`Enter`"}, {W::NewGame, kAsIs, S::Own}},
        {{"New-game prompt", "`Escape`"}, {W::NewGame, kAsIs, S::Own}},
        {{"Game over", "Any key"}, {W::GameOver, kAsIs, S::Own}},

        {{"Developer keys", "`Ctrl`+`F11`"}, {W::Developer, kAsIs, S::Tools}},
        {{"Developer keys", "`Ctrl`+`F12`"}, {W::Developer, kAsIs, S::Tools}},
        {{"Developer keys", "`Ctrl`+`Shift`+`F12`"}, {W::Developer, kAsIs, S::Tools}},
        {{"Developer keys", "`O`"}, {W::Developer, kAsIs, S::Tools}},
        {{"Developer keys", "`Page Up` or `Page Down`"}, {W::Docked, kAsIs, S::Docked}},
        {{"Model viewer", "`Page Up` or `Page Down`"}, {W::Viewer, kAsIs, S::Own}},
        {{"Model viewer", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Viewer, kAsIs, S::Own}},
        {{"Model viewer", "`=`, `Num +`, `-` or `Num -`"}, {W::Viewer, kAsIs, S::Own}},
        {{"Model viewer", "`0`, `5` or `9`"}, {W::Viewer, kAsIs, S::Own}},
        {{"Model viewer", "`C`"}, {W::Viewer, [](RunState& s) { s.keys.tool_viewer->fixed_view = 1; }, S::Own}},
        {{"Model viewer", "`G`"}, {W::Viewer, kAsIs, S::Own}},
        {{"Model viewer", "`T`"}, {W::Viewer, kAsIs, S::Own}},
        {{"Model viewer", "`E`"}, {W::Viewer, kAsIs, S::Own}},
        {{"Station model lab", "`Tab`"}, {W::Lab, kAsIs, S::Own}},
        {{"Station model lab", "`.` or `,`"}, {W::Lab, kAsIs, S::Own}},
        {{"Station model lab", "`1` or `2`"}, {W::Lab, kSecondFace, S::Own}},
        {{"Station model lab", "`0`, `5` or `9`"}, {W::Lab, kLabInput, S::Own}},
        {{"Station model lab", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Lab, kAsIs, S::Own}},
    };
    return table;
}

// The keys each row of the guide names, by heading and keys cell: its cell's keys, or for
// an "Any ..." row every key that the other rows of its heading do not name, but for the
// exceptions its cell lists.
std::map<std::pair<std::string, std::string>, std::set<WindowKey>> named_keys(const std::vector<GuideRow>& rows) {
    std::map<std::pair<std::string, std::string>, std::set<WindowKey>> out;
    for (const GuideRow& row : rows)
        if (!row.steering && !any_key(row.keys)) out[{row.heading, row.keys}] = keys_of(row.keys);
    for (const GuideRow& row : rows) {
        if (row.steering || !any_key(row.keys)) continue;
        std::set<WindowKey> taken = keys_of(row.keys);
        for (const auto& [name, keys] : out)
            if (name.first == row.heading) taken.insert(keys.begin(), keys.end());
        std::set<WindowKey>& rest = out[{row.heading, row.keys}];
        for (std::size_t k = 0; k < orvane::input::kNamedKeys; ++k)
            if (!taken.contains(key_at(k))) rest.insert(key_at(k));
    }
    return out;
}

// What a frame of the dispatch may change: what the player sees (status line, messages,
// sounds, standard error, the views, maps, pages and tools) and what the game keeps.
struct Seen {
    std::string status;
    std::vector<std::pair<std::string, int>> log;
    std::vector<int> sounds;
    std::string errors;
    int end = 0;
    bool paused = false, status_open = false, port_services = false;
    std::uint64_t accel = 0;
    std::vector<std::int64_t> keys;  // the dispatch's own flags and numbers
    std::vector<std::int64_t> navigator;
    std::vector<std::int64_t> maps;
    std::vector<std::int64_t> tools;
    std::vector<std::int64_t> view;
    std::vector<std::int64_t> messages;  // the message log's scroll
    orvane::camera::ExternalCamera external;
    orvane::flight::Flight player;
    orvane::station::DockState dock;
    orvane::prefs::Prefs prefs;
    bool fullscreen = false;
    std::optional<bool> gear;
    std::vector<std::string> saves;
    bool operator==(const Seen&) const = default;
};

std::int64_t bits(double v) { return std::bit_cast<std::int64_t>(v); }
std::int64_t opt(const std::optional<std::size_t>& v) { return v ? static_cast<std::int64_t>(*v) : -1; }
std::int64_t opt(const std::optional<std::uint32_t>& v) { return v ? static_cast<std::int64_t>(*v) : -1; }

struct FrameEnd {
    std::string errors;
    orvane::keys::End end = orvane::keys::End::Continue;
};

// A place in play: the rig's loop state set up as the place says, driven through the key
// dispatch and the message log's scroll keys frame by frame.
class Stage {
public:
    explicit Stage(Where where) : where_(where), map_(where == Where::Route) {
        if (!map_.ready()) return;
        RunState& s = map_.s();
        // Three flight messages in the log, so that its scroll keys have lines to move.
        for (const char* text : {"Tarn Hoop: first word.", "Tarn Hoop: second word.", "Tarn Hoop: third word."})
            s.screen.messages.insert(text, "1 Jan 3250", false, 3, true);
        switch (where) {
            case Where::Bare:
            case Where::Prefs:
                s.navigator.reset();
                if (where == Where::Prefs) {
                    s.prefs.open = true;
                    s.prefs.keyboard_focus = true;
                }
                break;
            case Where::Pages: s.status_open = true; break;
            case Where::Galaxy:
            case Where::Route:
            case Where::System:
                press({.key = WindowKey::F3, .held = {}});
                if (where == Where::System) press({.key = WindowKey::F6, .held = {}});
                break;
            case Where::Places:
                kNavigationList(s);
                press({.key = WindowKey::N, .held = {}});
                s.navigator->selected = 1;
                break;
            case Where::Docked:
                s.player = orv_test::scripts::record();
                s.player.mode = orvane::flight::Mode::Docked;
                s.navigator = orv_test::scripts::navigator();
                s.navigator->docked = 2;
                s.navigator->landed.reset();
                s.navigator->new_game.reset();
                s.dock.open(orvane::station::Screen::Services);
                break;
            case Where::Market:
                s.navigator.reset();
                s.player.mode = orvane::flight::Mode::Docked;
                break;
            case Where::Developer:
            case Where::Viewer:
            case Where::Lab:
                map_.rig.opts.dev = true;
                if (where == Where::Viewer) press({.key = WindowKey::F12, .held = {WindowKey::LeftCtrl}});
                if (where == Where::Lab)
                    press({.key = WindowKey::F12, .held = {WindowKey::LeftCtrl, WindowKey::LeftShift}});
                break;
            default: break;
        }
    }

    bool ready() { return map_.ready(); }
    RunState& s() { return map_.s(); }

    // Whether the place stands as it should before a key is pressed.
    bool standing() {
        const RunState& st = s();
        switch (where_) {
            case Where::Galaxy: return st.maps.galaxy.has_value();
            case Where::Route: return st.maps.route.has_value();
            case Where::System: return st.maps.system.has_value();
            case Where::Places: return st.navigator->view == orvane::navigation::View::Places;
            case Where::Viewer: return st.keys.tool_viewer.has_value();
            case Where::Lab: return st.keys.model_lab.has_value();
            default: return true;
        }
    }

    // One frame with the key going down (none: an idle frame); `hold` more frames with it
    // held. The session's clock moves by each frame's time, as the game's does, so a held
    // key's hold time grows. A frame that the dispatch does not end goes on to the message
    // log's scroll keys, as the game's frame goes on to its drawing.
    FrameEnd press(const Press& p, int hold = 0) {
        FrameEnd done;
        for (int i = 0; i <= hold; ++i) {
            std::vector<WindowKey> held = p.held;
            if (i > 0) held.push_back(p.key);
            const orvane::session::Frame frame = p.key == WindowKey::Unknown ? orv_test::app::key_frame({})
                                                 : i == 0 ? orv_test::app::key_frame({p.key}, p.held)
                                                          : orv_test::app::key_frame({}, held);
            (void)s().session.frame(s().window, frame.dt);
            testing::internal::CaptureStderr();
            done.end = map_.run(frame);
            // The frame's end: F5's save or load, and the message log's scroll.
            if (done.end == orvane::keys::End::Continue) {
                orvane::keys::save_keys_at_frame_end(s(), frame.keys_down);
                orvane::frame::scroll_messages(s(), frame);
            }
            done.errors += testing::internal::GetCapturedStderr();
        }
        return done;
    }

    // A press held for a few frames (the shortest a player makes), then what it left.
    Seen seen_after(const Press& p) {
        const FrameEnd done = press(p, p.key == WindowKey::Unknown ? 0 : 5);
        RunState& st = s();
        Seen out{.status = st.status_line,
                 .log = map_.rig.take_log(),
                 .sounds = map_.rig.loop.take_sounds(),
                 .errors = done.errors,
                 .end = static_cast<int>(done.end),
                 .paused = st.paused,
                 .status_open = st.status_open,
                 .port_services = st.port_services,
                 .accel = st.time_accel,
                 .keys = {},
                 .navigator = {},
                 .maps = {},
                 .tools = {},
                 .view = {},
                 .messages = {st.screen.messages.scroll, st.screen.messages.remaining, st.screen.messages.step},
                 .external = st.view.external,
                 .player = st.player,
                 .dock = st.dock,
                 .prefs = st.prefs,
                 .fullscreen = st.config.fullscreen,
                 .gear = st.original ? std::optional<bool>(st.original->gear_down) : std::nullopt,
                 .saves = {}};
        const auto& k = st.keys;
        out.keys = {k.status_section, k.status_next,     k.combat_console,   k.lift_view,
                    k.jump_charge.has_value(), k.nav_targetter, k.combat_targetter, k.combat_targeting,
                    k.tool_viewer.has_value(), k.model_lab.has_value(), st.original.has_value()};
        if (st.navigator) {
            const auto& n = *st.navigator;
            out.navigator = {static_cast<std::int64_t>(n.view), n.selected, n.page, opt(n.target), opt(n.locked),
                             opt(n.ship_target), opt(n.missile_lock)};
        }
        const auto& m = st.maps;
        out.maps = {m.page.has_value(), m.lamps, m.picture_level, m.inspected_star.has_value()};
        if (m.galaxy)
            out.maps.insert(out.maps.end(), {m.galaxy->cursor_x, m.galaxy->cursor_y, m.galaxy->view_distance,
                                             m.galaxy->selection ? m.galaxy->selection->id : -1});
        if (m.route)
            out.maps.insert(out.maps.end(), {m.route->centre_x, m.route->centre_y, bits(m.route->scale),
                                             static_cast<std::int64_t>(m.route->route.size()),
                                             m.route->selected ? m.route->selected->id : -1});
        if (m.system) {
            const auto& sm = m.system->map;
            out.maps.insert(out.maps.end(), {sm.mantissa, sm.exponent, bits(sm.time_point), opt(sm.selected),
                                             static_cast<std::int64_t>(sm.focus), sm.autopilot_pick});
        }
        if (k.tool_viewer) {
            const auto& v = *k.tool_viewer;
            out.tools = {static_cast<std::int64_t>(v.selected), static_cast<std::int64_t>(v.rate),
                         v.thrust ? *v.thrust : -1, v.yaw, v.pitch, v.zoom_step, v.fixed_view, v.gear_motion};
        }
        if (k.model_lab) {
            const auto& l = *k.model_lab;
            out.tools.insert(out.tools.end(), {static_cast<std::int64_t>(l.selected), static_cast<std::int64_t>(l.face),
                                               l.yaw, l.pitch, l.input, l.view});
        }
        out.view = {static_cast<std::int64_t>(st.view.view), st.view.labels, st.view.turret_azimuth,
                    st.view.turret_elevation, st.view.combat_zoom, st.view.combat_angle};
        for (const auto& e : std::filesystem::directory_iterator(st.saves))
            out.saves.push_back(e.path().filename().string());
        std::sort(out.saves.begin(), out.saves.end());
        return out;
    }

private:
    Where where_;
    MapRig map_;
};

// A place outside the dispatch: one pass of its loop over a frame, from the place's own
// start each time, told as text (what the pass decided and the state it left).
class ModalStage {
public:
    explicit ModalStage(Where where) : where_(where) {}

    std::string after(const Press& p) const {
        const orvane::session::Frame frame = p.key == WindowKey::Unknown ? orv_test::app::key_frame({})
                                                                         : orv_test::app::key_frame({p.key}, p.held);
        using orv_core::format;
        const std::vector<std::filesystem::path> saves = {"Ardent.json", "Brisk.json", "Corvel.json"};
        const orvane::session::Frame down = orv_test::app::key_frame({WindowKey::Down});
        switch (where_) {
            case Where::Intro: {
                orvane::IntroState state{.t = orvane::front_end::kExtraLineFrom, .extra_line = false};
                const orvane::IntroPicker pick = [] {
                    return orv_core::Result<std::optional<std::filesystem::path>>(std::filesystem::path("Ardent.json"));
                };
                const auto step = orvane::intro_pass(state, frame, 0, pick);
                if (!step) return "error " + step.error().text;
                const auto& c = step->choice;
                return format("toggle={} choice={} start={} save={} t={} extra={}", step->toggle,
                              c ? static_cast<int>(c->kind) : -1, c ? static_cast<int>(c->start) : 0, c ? c->save.string() : "",
                              state.t, state.extra_line);
            }
            case Where::LoadPicker: {
                orvane::LoadPicker picker(saves);
                const auto settings = orvane::settings::Config::defaults().display;
                (void)picker.act(down, settings);
                const auto step = picker.act(frame, settings);
                return format("ends={} answer={} cursor={} first={} help={} refusal={}", step.ends,
                              step.answer ? step.answer->string() : "", picker.cursor(), picker.first(),
                              picker.help(), picker.refusal());
            }
            case Where::SavePrompt: {
                orvane::SavePrompt prompt(std::filesystem::temp_directory_path() / "orv-guide-saves", "Ardent");
                const auto step = prompt.act(frame);
                return format("ends={} answer={} name={} hint={}", step.ends, step.answer.value_or(""),
                              prompt.name(), prompt.hint());
            }
            case Where::DeletePicker: {
                orvane::DeletePicker picker(std::filesystem::temp_directory_path() / "orv-guide-saves", saves);
                (void)picker.act(down);
                const auto step = picker.act(frame);
                if (!step) return "error " + step.error().text;
                return format("ends={} answer={} cursor={} asking={}", step->ends,
                              step->answer ? step->answer->string() : "", picker.cursor(), picker.asking());
            }
            case Where::NewGame: {
                const auto step = orvane::new_game_act(frame);
                return format("ends={} answer={}", step.ends, step.answer ? static_cast<int>(*step.answer) : -1);
            }
            case Where::GameOver:
                return format("dismissed={}", orvane::game_over_dismissed(frame, false, false, false));
            default: return "not a modal place";
        }
    }

private:
    Where where_;
};

TEST(ControlsGuide, EveryOtherRowsKeysActWhereTheRowSays) {
    const std::vector<GuideRow> rows = read_guide();
    ASSERT_FALSE(rows.empty());
    const auto named = named_keys(rows);
    std::set<std::pair<std::string, std::string>> in_guide;
    for (const GuideRow& row : rows) {
        if (row.steering) continue;  // the flight step reads them, not the dispatch
        const std::pair<std::string, std::string> name{row.heading, row.keys};
        EXPECT_TRUE(in_guide.insert(name).second) << "twice in the guide: " << row.heading << ": " << row.keys;
        const auto place = places().find(name);
        if (place == places().end()) {
            ADD_FAILURE() << "no place to press the guide's row " << row.heading << ": " << row.keys;
            continue;
        }
        std::vector<Press> ways = presses(row.keys);
        if (any_key(row.keys)) {
            ways.clear();
            for (const WindowKey k : named.at(name)) ways.push_back({.key = k, .held = {}});
        }
        EXPECT_FALSE(ways.empty()) << row.keys;
        const Where where = place->second.where;
        for (const Press& way : ways) {
            if (modal(where)) {
                const ModalStage stage(where);
                EXPECT_NE(stage.after(way), stage.after({})) << row.heading << ": "
                                                             << orvane::controls::key_label(way.key)
                                                             << " does nothing (row " << row.keys << ")";
                continue;
            }
            Stage stage(where);
            if (!stage.ready()) GTEST_SKIP() << "no synthetic cache";
            ASSERT_TRUE(stage.standing()) << row.heading << ": " << row.keys;
            if (place->second.tweak) place->second.tweak(stage.s());
            stage.seen_after({});
            const Seen idle = stage.seen_after({});
            const Seen pressed = stage.seen_after(way);
            EXPECT_FALSE(pressed == idle) << row.heading << ": " << orvane::controls::key_label(way.key)
                                          << " does nothing (row " << row.keys << ")";
        }
    }
    for (const auto& [name, place] : places())
        EXPECT_TRUE(in_guide.contains(name)) << "a place for a row the guide lacks: " << name.first << ": "
                                             << name.second;
}

// The other way round: a key that no row of the guide names for a place does nothing
// there, so a key the game learns without the guide fails here. A row names its keys for
// its own place and for the places its scope takes in (see Scope).
TEST(ControlsGuide, KeysTheGuideDoesNotNameDoNothing) {
    const auto named = named_keys(read_guide());
    for (const Where where : kEveryPlace) {
        std::set<WindowKey> allowed;
        for (const auto& [name, place] : places()) {
            if (!in_scope(place.scope, place.where, where)) continue;
            const auto keys = named.find(name);
            if (keys != named.end()) allowed.insert(keys->second.begin(), keys->second.end());
        }
        std::optional<Stage> stage;
        std::optional<Seen> idle;
        const ModalStage modal_stage(where);
        const std::string modal_idle = modal(where) ? modal_stage.after({}) : "";
        for (std::size_t k = 0; k < orvane::input::kNamedKeys; ++k) {
            const WindowKey key = key_at(k);
            if (allowed.contains(key)) continue;
            std::string acted;
            if (modal(where)) {
                const std::string after = modal_stage.after({.key = key, .held = {}});
                if (after != modal_idle) acted = after;
            } else {
                if (!stage) {
                    stage.emplace(where);
                    if (!stage->ready()) GTEST_SKIP() << "no synthetic cache";
                    ASSERT_TRUE(stage->standing());
                    stage->seen_after({});
                    idle = stage->seen_after({});
                }
                const Seen after = stage->seen_after({.key = key, .held = {}});
                if (after == *idle) continue;
                acted = orv_core::format("status \"{}\", {} messages{}", after.status, after.log.size(),
                                         after.log.empty() ? "" : ": " + after.log[0].first);
                stage.reset();
            }
            if (!acted.empty())
                ADD_FAILURE() << orvane::controls::key_label(key) << " acts in " << where_name(where)
                              << " but the guide does not name it there (" << acted << ")";
        }
    }
}

}  // namespace
