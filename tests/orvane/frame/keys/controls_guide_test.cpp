// The player's guide to the keys, docs/CONTROLS.md, held against the game so that the two
// cannot drift apart. The guide's rows that name a setting must list exactly the keys of
// that action in the action table (the steering table per scheme, the others both
// schemes' keys). Every other row, the setting rows outside the steering table among them,
// is pressed: each of its keys, in a frame of the whole key dispatch at the place the row
// is about, must change something the player sees or the game keeps. The places are this
// file's table with one entry per row of the guide, so a row added to the guide without a
// place, or a place left after its row went, fails too. The bindings themselves live in the
// dispatch's code alone; the guide describes them and this test checks the description.
#include "orvane/frame/keys/dispatch.hpp"

#include "keys_rig.hpp"
#include "map_rig.hpp"
#include "orvane/controls/labels.hpp"
#include "orvane/input/action.hpp"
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

// The guide's table rows; a table of an unknown shape fails the test.
std::vector<GuideRow> read_guide() {
    std::ifstream in(ORV_CONTROLS_DOC);
    EXPECT_TRUE(in) << "cannot read " << ORV_CONTROLS_DOC;
    std::vector<GuideRow> rows;
    std::string heading, line;
    std::optional<bool> steering;  // inside a table: whether it is the steering table
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            heading = line.substr(line.find_first_not_of('#'));
            heading.erase(0, heading.find_first_not_of(' '));
        }
        if (line.rfind("|", 0) != 0) {
            steering.reset();
            continue;
        }
        const std::vector<std::string> c = cells(line);
        if (!steering) {  // the header
            const bool scheme = c == std::vector<std::string>{"What", "Modern", "Classic", "Setting"};
            EXPECT_TRUE(scheme || c == (std::vector<std::string>{"Keys", "What it does", "Setting"})) << line;
            steering = scheme;
            continue;
        }
        if (line.rfind("|---", 0) == 0) continue;
        EXPECT_EQ(c.size(), *steering ? 4u : 3u) << line;
        if (c.size() < 3) continue;
        GuideRow row{.heading = heading, .keys = "", .setting = unquoted(c.back()), .modern = "", .classic = "",
                     .steering = *steering};
        if (*steering) {
            row.modern = c[1];
            row.classic = c[2];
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

std::optional<WindowKey> labelled(const std::string& label) {
    if (label == "Shift") return WindowKey::LeftShift;
    if (label == "Ctrl") return WindowKey::LeftCtrl;
    if (label == "Alt") return WindowKey::LeftAlt;
    for (std::size_t k = 0; k < orvane::input::kNamedKeys; ++k)
        if (orvane::controls::key_label(static_cast<WindowKey>(k)) == label) return static_cast<WindowKey>(k);
    return std::nullopt;
}

// The alternatives of a keys cell: backquoted key labels, "+" joining a combination, any
// other text between them (", ", " or ") starting the next alternative.
std::vector<Press> presses(const std::string& cell) {
    std::vector<Press> out;
    std::vector<WindowKey> combo;
    std::size_t i = 0;
    const auto finish = [&] {
        if (combo.empty()) return;
        out.push_back({.key = combo.back(), .held = {combo.begin(), combo.end() - 1}});
        combo.clear();
    };
    while (i < cell.size()) {
        const auto open = cell.find('`', i);
        if (open == std::string::npos) break;
        const auto close = cell.find('`', open + 1);
        EXPECT_NE(close, std::string::npos) << cell;
        if (close == std::string::npos) break;
        const std::string between = cell.substr(i, open - i);
        if (between != "+") finish();
        const std::string label = cell.substr(open + 1, close - open - 1);
        const auto key = labelled(label);
        EXPECT_TRUE(key) << "no key is labelled \"" << label << "\" in " << cell;
        if (key) combo.push_back(*key);
        i = close + 1;
    }
    finish();
    return out;
}

std::set<WindowKey> keys_of(const std::string& cell) {
    std::set<WindowKey> out;
    for (const Press& p : presses(cell)) {
        out.insert(p.key);
        out.insert(p.held.begin(), p.held.end());
    }
    return out;
}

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
            EXPECT_EQ(in_cell(row.modern), listed(a.modern)) << row.setting;
            EXPECT_EQ(in_cell(row.classic), listed(a.classic)) << row.setting;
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
};

struct Place {
    Where where;
    std::function<void(RunState&)> tweak;  // set up what the row needs beyond the place
    bool anywhere;  // the row's keys may act in every place (with a reply where they cannot)
};

const char* where_name(Where w) {
    static const char* const kNames[] = {"free flight", "free flight without a navigator", "the status pages",
                                         "the galaxy map", "the route map", "the system map", "the places list",
                                         "docked", "docked without a navigator", "the preference pages",
                                         "free flight under --dev", "the model viewer", "the station model lab"};
    return kNames[static_cast<int>(w)];
}

// Places whose rows' keys may act in each other: the flight side, docked, the preference
// pages, the developer tools.
int family(Where w) {
    switch (w) {
        case Where::Docked:
        case Where::Market: return 1;
        case Where::Prefs: return 2;
        case Where::Viewer:
        case Where::Lab: return 3;
        default: return 0;
    }
}

using Tweak = std::function<void(RunState&)>;
const Tweak kAsIs = nullptr;

const Tweak kNavigationList = [](RunState& s) { s.player.loadout.general |= 1u << 5; };
const Tweak kEngaged = [](RunState& s) { s.navigator->target = 1; };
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
    static const std::map<std::pair<std::string, std::string>, Place> table = {
        {{"Launching, docking and the autopilot", "`L` or `Tab`"}, {W::Flight, kAsIs, false}},
        {{"Launching, docking and the autopilot", "`U`"}, {W::Flight, kWithFlightRules, false}},
        {{"Launching, docking and the autopilot", "`D`"}, {W::Flight, kAsIs, true}},
        {{"Launching, docking and the autopilot", "`K`"}, {W::Flight, kAsIs, false}},
        {{"Launching, docking and the autopilot", "`Backspace`"}, {W::Flight, kEngaged, false}},
        {{"Launching, docking and the autopilot", "`X` or `F12`"}, {W::Flight, kAsIs, false}},

        {{"Weapons and targets", "`T`"}, {W::Flight, kAsIs, false}},
        {{"Weapons and targets", "`Shift`+`T`"}, {W::Flight, kAsIs, false}},
        {{"Weapons and targets", "`M`"}, {W::Flight, kAsIs, false}},
        {{"Weapons and targets", "`E`, `;` or `Insert`"}, {W::Flight, kAsIs, false}},
        {{"Weapons and targets", "`C`"}, {W::Flight, kAsIs, false}},

        {{"Maps and navigation", "`N`"}, {W::Flight, kNavigationList, false}},
        {{"Maps and navigation", "`F3` or `G`"}, {W::Flight, kAsIs, false}},
        {{"Maps and navigation", "`H`"}, {W::Flight, kAsIs, false}},
        {{"Places list", "`Page Down` or `Right arrow`"}, {W::Places, kAsIs, false}},
        {{"Places list", "`Page Up` or `Left arrow`"}, {W::Places, kAsIs, false}},

        {{"Galaxy view", "`Enter`"}, {W::Galaxy, kAsIs, false}},
        {{"Galaxy view", "`F6`"}, {W::Galaxy, kAsIs, false}},
        {{"Galaxy view", "`N` or `R`"}, {W::Galaxy, kAsIs, false}},
        {{"Galaxy view", "`F5`"}, {W::Route, kAsIs, false}},
        {{"Galaxy view", "`F7`"}, {W::Route, kAsIs, false}},
        {{"Galaxy view", "`F8`"}, {W::Route, kAsIs, false}},
        {{"Galaxy view", "`F9`"}, {W::Route, kAsIs, false}},
        {{"Galaxy view", "`F10`"}, {W::Route, kAsIs, false}},
        {{"Galaxy view", "`F11`"}, {W::Galaxy, kAsIs, false}},
        {{"Galaxy view", "`F12`"}, {W::Galaxy, kAsIs, false}},

        {{"Galaxy map", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Galaxy, kAsIs, false}},
        {{"Galaxy map", "`Page Up`, `=` or `Num +`"}, {W::Galaxy, kAsIs, false}},
        {{"Galaxy map", "`Page Down`, `-` or `Num -`"}, {W::Galaxy, kAsIs, false}},
        {{"Galaxy map", "`C`"}, {W::Galaxy, kCursorAway, false}},

        {{"Route map", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Route, kAsIs, false}},
        {{"Route map", "`Page Up`, `=` or `Num +`"}, {W::Route, kAsIs, false}},
        {{"Route map", "`Page Down`, `-` or `Num -`"}, {W::Route, kAsIs, false}},
        {{"Route map", "`Home` or `C`"}, {W::Route, kRouteMoved, false}},
        {{"Route map", "`I`"}, {W::Route, kAsIs, false}},
        {{"Route map", "`X`"}, {W::Route, kAsIs, false}},
        {{"Route map", "`Backspace`"}, {W::Route, kRouteStop, false}},

        {{"System map", "`F11` or `Num +`"}, {W::System, kAsIs, false}},
        {{"System map", "`F12` or `Num -`"}, {W::System, kAsIs, false}},
        {{"System map", "`Page Up` or `=`"}, {W::System, kAsIs, false}},
        {{"System map", "`Page Down` or `-`"}, {W::System, kAsIs, false}},
        {{"System map", "`Right arrow`"}, {W::System, kAsIs, false}},
        {{"System map", "`Left arrow`"}, {W::System, kAsIs, false}},
        {{"System map", "`F6` or `Delete`"}, {W::System, kMapTimeMoved, false}},
        {{"System map", "`T`"}, {W::System, kAsIs, false}},
        {{"System map", "`C`"}, {W::System, kBodySelected, false}},
        {{"System map", "`Home`"}, {W::System, kFocusMoved, false}},
        {{"System map", "`F5`, `F7`, `F8`, `F9` or `F10`"}, {W::System, kAsIs, false}},

        {{"Docked", "`Up arrow` or `Down arrow`"}, {W::Docked, kSecondRow, false}},
        {{"Docked", "`1`, `2`, `3` or `4`"}, {W::Docked, kAsIs, false}},
        {{"Docked", "`Enter`"}, {W::Docked, kAsIs, false}},
        {{"Docked", "`Backspace`"}, {W::Docked, kOnShipyard, false}},
        {{"Docked", "`J`"}, {W::Docked, kAsIs, false}},
        {{"Docked", "`C`"}, {W::Docked, kAsIs, false}},
        {{"Docked", "`L`"}, {W::Docked, kAsIs, false}},
        {{"Docked", "`B`"}, {W::Market, kAsIs, true}},
        {{"Docked", "`N`"}, {W::Market, kAsIs, true}},
        {{"Docked", "`Shift`+`B` or `Shift`+`N`"}, {W::Market, kAsIs, true}},
        {{"Docked", "`F1`"}, {W::Docked, kAsIs, false}},
        {{"Docked", "`F4`"}, {W::Docked, kAsIs, false}},

        {{"Time and pausing", "`6`, `7`, `8`, `9` or `0`"}, {W::Bare, kAsIs, true}},
        {{"Time and pausing", "`P`"}, {W::Bare, kAsIs, true}},
        {{"Time and pausing", "`Escape`"}, {W::Bare, kAsIs, true}},
        {{"Preference pages", "`Up arrow` or `Left arrow`"}, {W::Prefs, kSecondPrefsRow, false}},
        {{"Preference pages", "`Down arrow` or `Right arrow`"}, {W::Prefs, kAsIs, false}},
        {{"Preference pages", "`Enter`"}, {W::Prefs, kAsIs, false}},
        {{"Preference pages", "`Backspace`"}, {W::Prefs, kPrefsPage, false}},

        {{"Views and camera", "`F1`"}, {W::Flight, kAsIs, false}},
        {{"Views and camera", "`F6`"}, {W::Flight, kRearView, false}},
        {{"Views and camera", "`F7`"}, {W::Flight, kAsIs, false}},
        {{"Views and camera", "`F8`"}, {W::Flight, kTurrets, false}},
        {{"Views and camera", "`F9`"}, {W::Flight, kAsIs, false}},
        {{"Views and camera", "`F10`"}, {W::Flight, kAsIs, false}},
        {{"Views and camera", "`F11`"}, {W::Flight, kAsIs, false}},
        {{"Views and camera", "`Alt`+`Enter`"}, {W::Bare, kAsIs, true}},
        {{"External view", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Flight, kExternal, false}},
        {{"External view", "`=` or `Num +`"}, {W::Flight, kExternal, false}},
        {{"External view", "`-` or `Num -`"}, {W::Flight, kExternal, false}},
        {{"Turret view", "`A`, `Z`, `,` or `.`"}, {W::Flight, kClassicTurret, false}},
        {{"Turret view", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Flight, kModernTurret, false}},

        {{"Status pages and console", "`F2`"}, {W::Flight, kAsIs, true}},
        {{"Status pages and console", "`F4`"}, {W::Flight, kAsIs, false}},
        {{"Status pages and console", "`L`"}, {W::Flight, kAsIs, false}},
        {{"Status pages and console", "`F6`"}, {W::Pages, kAsIs, false}},
        {{"Status pages and console", "`F7`"}, {W::Pages, kAsIs, false}},
        {{"Status pages and console", "`F9`"}, {W::Pages, kPassenger, false}},
        {{"Status pages and console", "`F10`"}, {W::Pages, kAsIs, false}},
        {{"Status pages and console", "`F11`"}, {W::Pages, kContract, false}},
        {{"Status pages and console", "`F12`"}, {W::Pages, kMachine, false}},
        {{"Status pages and console", "`R`"}, {W::Pages, kCargoPage, false}},
        {{"Status pages and console", "`F1`"}, {W::Pages, kAsIs, false}},
        {{"Status pages and console", "`F3`"}, {W::Pages, kAsIs, false}},

        {{"Saving and loading", "`F5`"}, {W::Bare, kAsIs, true}},
        {{"Saving and loading", "`Ctrl`+`F5`"}, {W::Bare, kAsIs, true}},
        {{"Saving and loading", "`Shift`+`F5`"}, {W::Bare, kAsIs, true}},

        {{"Developer keys", "`Ctrl`+`F11`"}, {W::Developer, kAsIs, true}},
        {{"Developer keys", "`Ctrl`+`F12`"}, {W::Developer, kAsIs, true}},
        {{"Developer keys", "`Ctrl`+`Shift`+`F12`"}, {W::Developer, kAsIs, true}},
        {{"Developer keys", "`O`"}, {W::Developer, kAsIs, true}},
        {{"Developer keys", "`Page Up` or `Page Down`"}, {W::Docked, kAsIs, true}},
        {{"Model viewer", "`Page Up` or `Page Down`"}, {W::Viewer, kAsIs, false}},
        {{"Model viewer", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Viewer, kAsIs, false}},
        {{"Model viewer", "`=`, `Num +`, `-` or `Num -`"}, {W::Viewer, kAsIs, false}},
        {{"Model viewer", "`0`, `5` or `9`"}, {W::Viewer, kAsIs, false}},
        {{"Model viewer", "`C`"}, {W::Viewer, [](RunState& s) { s.keys.tool_viewer->fixed_view = 1; }, false}},
        {{"Model viewer", "`G`"}, {W::Viewer, kAsIs, false}},
        {{"Model viewer", "`T`"}, {W::Viewer, kAsIs, false}},
        {{"Model viewer", "`E`"}, {W::Viewer, kAsIs, false}},
        {{"Station model lab", "`Tab`"}, {W::Lab, kAsIs, false}},
        {{"Station model lab", "`.` or `,`"}, {W::Lab, kAsIs, false}},
        {{"Station model lab", "`1` or `2`"}, {W::Lab, kSecondFace, false}},
        {{"Station model lab", "`0`, `5` or `9`"}, {W::Lab, kLabInput, false}},
        {{"Station model lab", "`Up arrow`, `Down arrow`, `Left arrow` or `Right arrow`"}, {W::Lab, kAsIs, false}},
    };
    return table;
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

class Stage {
public:
    explicit Stage(Where where) : where_(where), map_(where == Where::Route) {
        if (!map_.ready()) return;
        RunState& s = map_.s();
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
            case Where::Flight: break;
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
    // key's hold time grows.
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

TEST(ControlsGuide, EveryOtherRowsKeysActWhereTheRowSays) {
    const std::vector<GuideRow> rows = read_guide();
    ASSERT_FALSE(rows.empty());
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
        const std::vector<Press> ways = presses(row.keys);
        EXPECT_FALSE(ways.empty()) << row.keys;
        for (const Press& way : ways) {
            Stage stage(place->second.where);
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
// there, so a key the dispatch learns without the guide fails here. Keys of the guide's
// rows may act anywhere in the same family of places; those of the rows marked anywhere
// (time, pause, saving, full screen, the status pages, the developer keys, D and the
// trade keys, which answer wherever they cannot act) in every place.
TEST(ControlsGuide, KeysTheGuideDoesNotNameDoNothing) {
    std::map<int, std::set<WindowKey>> named;
    std::set<WindowKey> everywhere;
    for (const auto& [name, place] : places()) {
        const std::set<WindowKey> keys = keys_of(name.second);
        (place.anywhere ? everywhere : named[family(place.where)]).insert(keys.begin(), keys.end());
    }
    const Where kPlaces[] = {Where::Flight, Where::Bare,   Where::Pages,  Where::Galaxy,    Where::Route,
                             Where::System, Where::Places, Where::Docked, Where::Market,    Where::Prefs,
                             Where::Developer, Where::Viewer, Where::Lab};
    for (const Where where : kPlaces) {
        std::optional<Stage> stage;
        std::optional<Seen> idle;
        for (std::size_t k = 0; k < orvane::input::kNamedKeys; ++k) {
            const auto key = static_cast<WindowKey>(k);
            if (named[family(where)].contains(key) || everywhere.contains(key)) continue;
            if (!stage) {
                stage.emplace(where);
                if (!stage->ready()) GTEST_SKIP() << "no synthetic cache";
                ASSERT_TRUE(stage->standing());
                stage->seen_after({});
                idle = stage->seen_after({});
            }
            const Seen after = stage->seen_after({.key = key, .held = {}});
            if (after == *idle) continue;
            ADD_FAILURE() << orvane::controls::key_label(key) << " acts in " << where_name(where)
                          << " but the guide does not name it there (status \"" << after.status << "\", "
                          << after.log.size() << " messages" << (after.log.empty() ? "" : ": " + after.log[0].first)
                          << ")";
            stage.reset();
        }
    }
}

}  // namespace
