// The Controls tab's fixed lists held against the flight: each key that the Classic and the
// Modern list show beside "Pitch up" raises the nose of a ship in free flight, and each key
// beside "Pitch down" lowers it. The scheme goes from the launcher to the game as the
// launch hands it over (config.cfg), and the keys are held as a person holds them, through
// the game's own frame.
#include "orv_launcher/controls_ui/controls_ui.hpp"

#include "orvane/controls/labels.hpp"
#include "orvane/prefs/prefs.hpp"
#include "page_fixture.hpp"
#include "support/app/played_game.hpp"

#include <algorithm>
#include <array>

namespace orv_launcher {
namespace {

using orvane::input::WindowKey;
using testing::Pages;

constexpr std::size_t kHeldFrames = 8;    // 0.16 s of 20 ms frames
constexpr std::size_t kAfterFrames = 10;  // and 0.2 s after the release

// The key a label of the lists names, if any.
std::optional<WindowKey> labelled(std::string_view label) {
    for (std::size_t k = 0; k < orvane::input::kNamedKeys; ++k) {
        const auto key = static_cast<WindowKey>(k);
        if (orvane::controls::key_label(key) == label) return key;
    }
    return std::nullopt;
}

// The keys that the last frame's list shows beside a Flying action: the text drawn after
// the action's name, its labels parted by " / ".
std::vector<WindowKey> keys_beside(const Pages& p, std::string_view action) {
    const std::vector<std::string> texts = p.ui.names("Flying/", true);
    const auto at = std::find(texts.begin(), texts.end(), "Flying/" + std::string(action));
    if (at == texts.end() || at + 1 == texts.end()) {
        ADD_FAILURE() << "no row " << action;
        return {};
    }
    const std::string cell = at[1].substr(std::string_view("Flying/").size());
    std::vector<WindowKey> keys;
    constexpr std::string_view kSeparator = "  /  ";
    for (std::size_t from = 0; from <= cell.size();) {
        const std::size_t end = std::min(cell.find(kSeparator, from), cell.size());
        const std::string label = cell.substr(from, end - from);
        const auto key = labelled(label);
        EXPECT_TRUE(key) << "no key is labelled \"" << label << "\" beside " << action;
        if (key) keys.push_back(*key);
        from = end + kSeparator.size();
    }
    return keys;
}

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The nose's rise while the key is held and just after: each frame's movement of the
// forward row along the up row that the ship had before that frame, summed (in the ship's
// own frame, since near a world the flight also rolls the ship level).
double nose_rise(orv_test::app::PlayedGame& g, WindowKey key) {
    double rise = 0;
    for (std::size_t k = 0; k < kHeldFrames + kAfterFrames; ++k) {
        const auto before = g.state().player.ship_axes();
        if (k == 0)
            g.play({key});
        else if (k < kHeldFrames)
            g.play({}, {key});
        else
            g.play();
        rise += dot(g.state().player.ship_axes()[2], before[1]);
    }
    return rise;
}

TEST(ControlsInFlight, EachPitchKeyListedTurnsTheNoseThatWay) {
    struct Row {
        std::string_view action;
        int way;  // +1: the nose rises
    };
    constexpr Row kRows[] = {{"Pitch up", 1}, {"Pitch down", -1}};
    for (const controls_ui::Scheme scheme : {controls_ui::Scheme::Classic, controls_ui::Scheme::Modern}) {
        Pages p;
        p.app.current_page = Page::Settings;
        p.app.settings_tab = 2;
        controls_ui::set_scheme(p.app.config, scheme);
        p.frame();
        p.app.save_config();
        const auto saved = orvane::settings::load_config(p.app.saves);
        ASSERT_TRUE(saved.ok());
        const char* name = scheme == controls_ui::Scheme::Classic ? "classic" : "modern";
        for (const Row& row : kRows) {
            const std::vector<WindowKey> keys = keys_beside(p, row.action);
            EXPECT_FALSE(keys.empty()) << name << " " << row.action;
            for (const WindowKey key : keys) {
                SCOPED_TRACE(std::string(name) + " " + std::string(row.action) + " " +
                             std::string(orvane::controls::key_label(key)));
                orv_test::app::PlayedGame g(0);
                ASSERT_TRUE(g.ready());
                orvane::RunState& s = g.state();
                s.config.modern = saved->modern;
                s.config.custom = saved->custom;
                s.prefs = orvane::prefs::Prefs::from_config(s.config, false);
                g.to_free_flight();
                g.idle(2);
                ASSERT_TRUE(s.original.has_value());
                EXPECT_GT(row.way * nose_rise(g, key), 1e-2);  // some 0.08 rad
            }
        }
    }
}

}  // namespace
}  // namespace orv_launcher
