// A player's way past the README's first minutes, played in this process through the
// game's own frame (`play_frame`) on the synthetic installation, in frames of 16 ms and
// of 20 ms: the first minutes from the default start to Talvenor's station, then the
// launch from it and a minute of flight, as the player-path recordings play them; from
// there on the player's hands make each frame as they go, reading what the game shows.
// The places list names a starport on a world whose pull the ship holds: its marker
// clicked, time at 10,000x, the autopilot lands there; the services' board is read, and
// with no military advert on it the ship takes off for the next such port. Where the
// advert is, the Stockmarket sells a unit of the first good and a tonne of hydrogen fuel,
// and the board's advert opens the Military desk, whose delivery to Gateway is accepted;
// then the Launch Request, the take-off, the galaxy map's cursor moved back onto Gateway,
// the jump, and the autopilot to the start port. A player would see it go wrong in the
// hull, the cash against what the pages said, the record, the hold and the mission's
// state: those are checked at every step.
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/play.hpp"
#include "orvane/boot/ship_stats.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/settings/config.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "support/app/first_minutes.hpp"
#include "support/app/played_game.hpp"
#include "support/app/player_paths.hpp"
#include "support/app/replayed_game.hpp"
#include "support/app/run_state.hpp"
#include "support/app/whole_game.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/navigation/pull.hpp"
#include "support/install/installation_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <cmath>
#include <functional>
#include <iostream>
#include <ranges>

namespace orvane {
namespace {

namespace exe = orv_test::exe;
using input::WindowKey;
using DrawnText = screen::Screen::DrawnText;
using orv_test::session::RecordingBuilder;

// A game of a fresh synthetic installation started as the program starts it, with no
// replay: its headless window hands over the input that each frame is given, its clock
// moves by each frame's length, and the texts of the last frame drawn are kept.
class LivePlayer {
public:
    LivePlayer() : installation_(exe::synthetic_exe(exe::Release::Floppy)) {
        auto cache = orv_test::app::game_cache(installation_);
        EXPECT_TRUE(cache.ok()) << cache.error().text;
        if (!cache) return;
        // The game's options as a player's command line gives them: no replay.
        const OptionSources sources{.args = {"--root", installation_.folder.root().string(), "--game",
                                             installation_.game().string()},
                                    .orv_dev = std::nullopt,
                                    .executable = [] { return executable_path(); }};
        auto opts = parse_options(sources, std::cerr);
        EXPECT_TRUE(opts.ok()) << opts.error().text;
        if (!opts) return;
        opts_ = std::move(*opts);
        // The player's preferences, as the launcher writes them: the autopilot's detour
        // round the worlds in its way switched on, since without it a straight course at
        // 10,000x from a port to one behind its own world runs through that world.
        settings::Config config = settings::Config::defaults();
        config.enhancements.autopilot_waypoint = true;
        std::filesystem::create_directories(opts_.root / "saves");
        const auto saved = settings::save_config(opts_.root / "saves", config);
        EXPECT_TRUE(saved.ok()) << saved.error().text;
        auto state = orv_test::app::replay_state(*cache, opts_);
        EXPECT_TRUE(state.ok()) << state.error().text;
        if (!state) return;
        state_ = std::move(*state);
        state_->screen.drawn_texts = &drawn_;
        // The window of the recordings' size, so that their pointer lands where it did.
        window().resize(orv_test::app::kWholeGameWidth, orv_test::app::kWholeGameHeight);
    }
    ~LivePlayer() {
        if (state_) state_->screen.drawn_texts = nullptr;
    }

    RunState& s() { return *state_; }
    bool ready() const { return state_ != nullptr; }
    const std::vector<DrawnText>& drawn() const { return drawn_; }

    platform::HeadlessWindow& window() { return static_cast<platform::HeadlessWindow&>(state_->window.platform()); }

    // What the window reports for a recorded frame.
    static platform::InputState input_of(const session::Frame& f) {
        platform::InputState in;
        in.keys_down = f.keys_down;
        in.pressed = f.pressed;
        in.pressed_repeat = f.pressed_repeat;
        in.mouse = f.mouse;
        in.left = f.left;
        in.right = f.right;
        in.active = f.active != 0;
        return in;
    }

    // The intro's frames, then start-up.
    bool start(const std::vector<session::Frame>& intro) {
        for (const session::Frame& f : intro) window().script(input_of(f));
        auto started = start_game(opts_, s(), clock_);
        EXPECT_TRUE(started.ok() && *started) << (started.ok() ? "the intro ended the run" : started.error().text);
        return started.ok() && *started;
    }

    // One frame of that input; false when it failed (which fails the test) or ended the run.
    bool frame(const session::Frame& f) {
        window().set_input(input_of(f));
        clock_.at += std::chrono::microseconds(static_cast<std::int64_t>(std::llround(f.dt * 1e6)));
        drawn_.clear();
        auto played = play_frame(opts_, s(), clock_);
        EXPECT_TRUE(played.ok()) << "frame " << s().frame_counter << ": " << played.error().text;
        return played.ok() && *played;
    }
    bool play(const std::vector<session::Frame>& frames) {
        for (const session::Frame& f : frames)
            if (!frame(f)) return false;
        return true;
    }

private:
    orv_test::install::SyntheticInstallation installation_;
    Options opts_;
    std::unique_ptr<RunState> state_;
    orv_test::app::StillClock clock_;
    std::vector<DrawnText> drawn_;
};

// The texts drawn, a line each, for failure messages.
std::string texts(const std::vector<DrawnText>& drawn) {
    std::string out;
    for (const DrawnText& d : drawn)
        out += std::to_string(d.x) + "," + std::to_string(d.y) + " c" + std::to_string(d.colour) + ": " +
               std::string(d.bytes.begin(), d.bytes.end()) + "\n";
    return out;
}

// The frames a person's hands make, in frames of `step` seconds, played as they are made.
class Hands {
public:
    Hands(LivePlayer& player, double step) : p_(player), step_(step) {}

    std::size_t frames_of(double seconds) const { return static_cast<std::size_t>(std::lround(seconds / step_)); }
    session::Frame blank() const {
        session::Frame f;
        f.dt = step_;
        f.width = orv_test::app::kWholeGameWidth;
        f.height = orv_test::app::kWholeGameHeight;
        f.active = 1;
        return f;
    }
    // A key pressed and let go about a tenth of a second later (no key repeat).
    bool tap(std::initializer_list<WindowKey> keys) {
        session::Frame down = blank();
        down.keys_down.assign(keys);
        down.pressed.assign(keys);
        down.pressed_repeat.assign(keys);
        if (!p_.frame(down)) return false;
        for (std::size_t k = 1; k < frames_of(0.1); ++k) {
            session::Frame still = blank();
            still.keys_down.assign(keys);
            if (!p_.frame(still)) return false;
        }
        return true;
    }
    // Keys held `seconds`, the key repeat firing as a held key's does.
    bool hold(std::initializer_list<WindowKey> keys, double seconds) {
        RecordingBuilder b;
        b.hold(keys, frames_of(seconds), step_);
        return p_.play(b.frames());
    }
    bool wait(double seconds) {
        for (std::size_t k = 0; k < frames_of(seconds); ++k)
            if (!p_.frame(blank())) return false;
        return true;
    }
    // A left click at a window point: the button down in one frame, up in the next.
    bool click(std::pair<float, float> at) {
        session::Frame down = blank();
        down.mouse = at;
        down.left = true;
        session::Frame up = blank();
        up.mouse = at;
        return p_.frame(down) && p_.frame(up);
    }
    // Frames with no key until `done` holds, for at most `seconds`; whether it held.
    bool wait_until(const std::function<bool()>& done, double seconds) {
        for (std::size_t k = 0; k < frames_of(seconds); ++k) {
            if (done()) return true;
            if (!p_.frame(blank())) return false;
        }
        return done();
    }

private:
    LivePlayer& p_;
    double step_;
};

constexpr std::uint16_t kFederalMilitaryAdvert = 38'951, kImperialNavyAdvert = 38'952;
constexpr std::string_view kDeliveryDone = "Your delivery has been succesfully completed, thank you.";

// The row of `port` on the places list, which lists the ports in body order.
std::size_t places_row(const navigation::Navigator& nav, std::size_t port) {
    std::size_t row = 0;
    for (std::size_t i = 0; i < port; ++i) row += navigation::is_port(nav.bodies[i].kind) ? 1 : 0;
    return row;
}

// The row of the military advert on the board of `port` (open on the screen), read from a
// copy of the navigator; none when the board carries none.
std::optional<std::size_t> military_advert_row(const RunState& s, std::size_t port) {
    navigation::Navigator peek = *s.navigator;
    const orv_content::CacheLookup lookup(*s.cache);
    const auto offers = peek.station_offers(lookup, port);
    if (!offers.ok()) return std::nullopt;
    const auto& posts = (*offers)->posts;
    const auto it = std::find_if(posts.begin(), posts.end(), [](const orv_core::bulletin::Post& post) {
        return post.code == kFederalMilitaryAdvert || post.code == kImperialNavyAdvert;
    });
    if (it == posts.end()) return std::nullopt;
    return static_cast<std::size_t>(it - posts.begin());
}

// The starports of the places list, in its order, that stand on a world whose pull at the
// port is at most half the ship's vertical thrust.
std::vector<std::size_t> holdable_ports(const RunState& s) {
    const navigation::Navigator& nav = *s.navigator;
    std::vector<std::size_t> out;
    const auto stats = boot::ship_stats(*s.cache, s.player.ship);
    if (!stats.ok()) return out;
    for (std::size_t i = 0; i < nav.bodies.size(); ++i) {
        const navigation::Body& port = nav.bodies[i];
        if (port.kind != navigation::Kind::Starport || !port.parent) continue;
        const navigation::Body& world = nav.bodies[*port.parent];
        if (orv_test::navigation::pull_share(world, port, static_cast<std::int16_t>(-stats->reverse_thrust())) > 0.5)
            continue;
        out.push_back(i);
    }
    return out;
}

// From the services of a starport: the Launch Request (1), the services closed (F1), L, the
// set speed raised with the nose up and then alone, and the climb clear of the ground
// before a jump: the nose raised, the set speed raised, the clock at 10,000x a moment.
void take_off(Hands& h, RunState& s) {
    for (int k = 0; k < 4 && s.dock.screen != station::Screen::Services; ++k) {
        ASSERT_TRUE(h.tap({WindowKey::Backspace}));
        ASSERT_TRUE(h.wait(0.5));
    }
    ASSERT_EQ(s.dock.screen, station::Screen::Services);
    ASSERT_TRUE(h.tap({WindowKey::Key1}));
    ASSERT_TRUE(h.wait(0.6));
    ASSERT_TRUE(h.tap({WindowKey::F1}));
    ASSERT_TRUE(h.wait(0.5));
    ASSERT_TRUE(h.tap({WindowKey::L}));
    ASSERT_TRUE(h.wait(0.4));
    ASSERT_TRUE(h.hold({WindowKey::Enter, WindowKey::Z}, 0.7));
    ASSERT_TRUE(h.hold({WindowKey::Enter}, 0.6));
    ASSERT_TRUE(h.wait(5));
    ASSERT_TRUE(h.hold({WindowKey::Z}, 0.8));
    ASSERT_TRUE(h.hold({WindowKey::Enter}, 1.2));
    ASSERT_TRUE(h.tap({WindowKey::Key0}));
    ASSERT_TRUE(h.wait(0.4));
    ASSERT_TRUE(h.tap({WindowKey::Key6}));
    ASSERT_TRUE(h.wait(0.5));
    EXPECT_FALSE(s.navigator->docked.has_value()) << "still on the pad: " << s.status_line;
    ASSERT_EQ(s.player.hull[0], s.player.hull[1]) << "hit in the take-off: " << s.status_line;
}

// The texts of the last frame drawn at column x in a colour other than the shadow's.
std::vector<std::string> drawn_at(const std::vector<DrawnText>& drawn, std::int32_t x) {
    std::vector<std::string> out;
    for (const DrawnText& d : drawn)
        if (d.x == x && d.colour != 0) out.emplace_back(d.bytes.begin(), d.bytes.end());
    return out;
}

// The Stockmarket's rows: the first row's y, the x of the price column; the hold slot (and
// market row) of the hydrogen fuel.
constexpr std::int32_t kFirstMarketRowY = 16, kMarketPriceX = 214;
constexpr std::size_t kHydrogenRow = 19;

// The text drawn at (x, y) in a colour other than the shadow's.
std::optional<std::string> drawn_text(const std::vector<DrawnText>& drawn, std::int32_t x, std::int32_t y) {
    for (const DrawnText& d : drawn)
        if (d.x == x && d.y == y && d.colour != 0) return std::string(d.bytes.begin(), d.bytes.end());
    return std::nullopt;
}

// A "$1234.5" amount in tenths; none when `text` holds none at `from`.
std::optional<std::int64_t> tenths_at(const std::string& text, std::size_t from = 0) {
    const std::size_t dollar = text.find('$', from);
    if (dollar == std::string::npos) return std::nullopt;
    std::size_t end = dollar + 1;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == ',')) ++end;
    std::string digits;
    for (std::size_t k = dollar + 1; k < end; ++k)
        if (text[k] != ',') digits += text[k];
    while (!digits.empty() && digits.back() == '.') digits.pop_back();
    if (digits.empty()) return std::nullopt;
    const std::size_t point = digits.find('.');
    if (point == std::string::npos) return std::stoll(digits) * 10;
    return std::stoll(digits.substr(0, point)) * 10 + (point + 1 < digits.size() ? digits[point + 1] - '0' : 0);
}

void play_second_system(double step) {
    LivePlayer p;
    ASSERT_TRUE(p.ready());
    const auto minute = static_cast<std::size_t>(60 / step + 0.5);
    const RecordingBuilder path = orv_test::app::talvenor_station_launch(step, minute);
    const std::size_t intro = orv_test::app::assemble(orv_test::app::first_minutes_from_the_pad().stages).intro_frames;
    const auto& frames = path.frames();
    ASSERT_TRUE(p.start({frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(intro)}));
    RunState& s = p.s();
    ASSERT_TRUE(p.frame(frames[intro]));
    navigation::Navigator& nav = *s.navigator;
    const std::uint32_t gateway = nav.system_code();
    const std::string gateway_name = nav.entries[nav.system_index].name;
    const std::size_t start_port = *nav.docked;
    const std::uint16_t hull = s.player.hull[1];
    ASSERT_EQ(s.player.hull[0], hull);
    const auto fines = nav.legal.fines;
    const auto records = nav.legal.records;
    const auto record_kept = [&] { return nav.legal.fines == fines && nav.legal.records == records; };
    ASSERT_TRUE(p.play({frames.begin() + static_cast<std::ptrdiff_t>(intro) + 1, frames.end()}));
    ASSERT_EQ(nav.system_code(), exe::kNeighbour);
    ASSERT_FALSE(nav.docked.has_value()) << "docked after the minute of flight";
    ASSERT_EQ(s.player.hull[0], hull);
    ASSERT_TRUE(record_kept());
    Hands h(p, step);

    // A port picked on the places list (its marker clicked, its row showing its name) and
    // time at 10,000x, until the ship is down there or the port denies the clearance. A
    // port whose bays are all taken denies it, as the messages show, and time drops to 1x
    // with the ship hanging over the port: the player, still in flight, picks the next port
    // and lets the autopilot climb away at 1x for ten seconds before raising the time again
    // (measured: raised at once, the first 10,000x step from the hover falls into the world).
    bool after_denial = false;
    const auto fly_to = [&](std::size_t candidate, bool& denied_here) {
        const std::string name = nav.bodies[candidate].name;
        ASSERT_TRUE(h.tap({WindowKey::N}));
        ASSERT_TRUE(h.wait(0.5));
        const std::size_t row = places_row(nav, candidate);
        const auto listed = row < 9 ? drawn_at(p.drawn(), 25) : drawn_at(p.drawn(), 245);
        ASSERT_LT(row % 9, listed.size());
        EXPECT_EQ(listed[row % 9], name) << "the places list shows another name there";
        ASSERT_TRUE(h.click(orv_test::app::place_point(row)));
        ASSERT_TRUE(h.wait(0.5));
        EXPECT_EQ(nav.target, candidate) << s.status_line;
        if (after_denial) {
            ASSERT_TRUE(h.wait(10));
        }
        ASSERT_TRUE(h.tap({WindowKey::Key0}));
        const std::string denial = name + ": CLEARANCE DENIED";
        const auto denied = [&] {
            return s.status_line.starts_with(denial) ||
                   std::ranges::any_of(s.screen.messages.entries,
                                       [&](const auto& m) { return m.text.starts_with(denial); });
        };
        const auto down = [&] { return nav.docked == candidate || s.player.hull[0] != hull || denied(); };
        ASSERT_TRUE(h.wait_until(down, 120)) << "the autopilot never landed: " << s.status_line;
        ASSERT_EQ(s.player.hull[0], hull) << "hit on the way: " << s.status_line;
        denied_here = !nav.docked && denied();
        if (denied_here) {
            EXPECT_EQ(s.time_accel, 0u) << "time still raised after the denial";
            after_denial = true;
            return;
        }
        after_denial = false;
        ASSERT_TRUE(h.wait(1.5));
        ASSERT_EQ(nav.docked, candidate) << "landed and gone: " << s.status_line;
    };

    // Talvenor: a starport on a world whose pull the ship holds, landed at; its board, on
    // the services (F4, 3): without the military advert, the Launch Request, the take-off
    // and the next port.
    std::optional<std::size_t> port;
    for (const std::size_t candidate : holdable_ports(s)) {
        if (port) break;
        SCOPED_TRACE(nav.bodies[candidate].name);
        bool denied_here = false;
        ASSERT_NO_FATAL_FAILURE(fly_to(candidate, denied_here));
        if (denied_here) continue;
        ASSERT_TRUE(record_kept()) << s.status_line;
        ASSERT_TRUE(h.tap({WindowKey::F4}));
        ASSERT_TRUE(h.wait(0.6));
        ASSERT_TRUE(h.tap({WindowKey::Key3}));
        ASSERT_TRUE(h.wait(0.8));
        ASSERT_EQ(s.dock.screen, station::Screen::Bulletin);
        if (military_advert_row(s, candidate)) {
            port = candidate;
        } else {
            ASSERT_NO_FATAL_FAILURE(take_off(h, s));
        }
    }
    ASSERT_TRUE(port) << "no board of a port the ship can land at carries the military advert";
    SCOPED_TRACE(nav.bodies[*port].name);
    ASSERT_TRUE(h.tap({WindowKey::Backspace}));
    ASSERT_TRUE(h.wait(0.5));

    // The Stockmarket: B buys a unit of the first good, and, the row moved down to it, a
    // tonne of the hydrogen fuel the jump back needs; each at the price its row shows.
    ASSERT_TRUE(h.tap({WindowKey::Key4}));
    ASSERT_TRUE(h.wait(0.8));
    ASSERT_EQ(s.dock.screen, station::Screen::Market);
    const std::vector<std::uint16_t> hold_before(s.player.hold.begin(), s.player.hold.end());
    for (const std::size_t good : {std::size_t{0}, kHydrogenRow}) {
        for (std::size_t k = 0; k < good && s.dock.selected < good; ++k) {
            ASSERT_TRUE(h.tap({WindowKey::Down}));
            ASSERT_TRUE(h.wait(0.15));
        }
        ASSERT_EQ(s.dock.selected, good);
        const std::int32_t y = kFirstMarketRowY + 10 * static_cast<std::int32_t>(s.dock.selected - s.dock.scroll);
        const std::optional<std::string> shown = drawn_text(p.drawn(), kMarketPriceX, y);
        ASSERT_TRUE(shown) << "no price on row " << good << "\n" << texts(p.drawn());
        const std::optional<std::int64_t> price = tenths_at(*shown);
        ASSERT_TRUE(price) << *shown;
        const std::uint32_t before = s.player.credits;
        ASSERT_TRUE(h.tap({WindowKey::B}));
        ASSERT_TRUE(h.wait(0.5));
        EXPECT_EQ(s.player.hold[good], hold_before[good] + 1) << s.status_line;
        EXPECT_EQ(static_cast<std::int64_t>(before) - s.player.credits, *price) << "row " << good << " said " << *shown;
    }
    const std::uint32_t after_buy = s.player.credits;
    ASSERT_TRUE(h.tap({WindowKey::Backspace}));
    ASSERT_TRUE(h.wait(0.5));

    // The board's military advert; the desk's delivery to Gateway; its acceptance.
    ASSERT_TRUE(h.tap({WindowKey::Key3}));
    ASSERT_TRUE(h.wait(0.8));
    ASSERT_EQ(s.dock.screen, station::Screen::Bulletin);
    const std::optional<std::size_t> advert = military_advert_row(s, *port);
    ASSERT_TRUE(advert) << "the board no longer carries the military advert";
    for (std::size_t k = 0; k < *advert; ++k) {
        ASSERT_TRUE(h.tap({WindowKey::Down}));
        ASSERT_TRUE(h.wait(0.3));
    }
    ASSERT_EQ(s.dock.selected, *advert);
    ASSERT_TRUE(h.tap({WindowKey::Enter}));
    ASSERT_TRUE(h.wait(0.8));
    ASSERT_EQ(s.dock.screen, station::Screen::Military) << s.status_line;
    const auto& offers = s.docked_stage.desk.offers;
    const auto offer = std::find_if(offers.begin(), offers.end(), [&](const orv_core::missions::Offer& o) {
        return o.kind == orv_core::missions::Kind::MilitaryDelivery && o.destination == gateway;
    });
    ASSERT_NE(offer, offers.end()) << "no delivery to " << gateway_name << "\n" << texts(p.drawn());
    const std::size_t offer_row = static_cast<std::size_t>(offer - offers.begin());
    for (std::size_t k = 0; k < offer_row; ++k) {
        ASSERT_TRUE(h.tap({WindowKey::Down}));
        ASSERT_TRUE(h.wait(0.3));
    }
    // The offer as the desk's list and then its briefing show it: the pay named.
    ASSERT_TRUE(h.tap({WindowKey::Enter}));
    ASSERT_TRUE(h.wait(0.8));
    ASSERT_EQ(s.dock.screen, station::Screen::Briefing) << s.status_line;
    const std::string briefing = s.status_line;
    const std::size_t paid_at = briefing.find("You will be paid $");
    ASSERT_NE(paid_at, std::string::npos) << briefing;
    EXPECT_NE(briefing.find(gateway_name), std::string::npos) << briefing;
    const std::optional<std::int64_t> pay = tenths_at(briefing, paid_at);
    ASSERT_TRUE(pay) << briefing;
    ASSERT_TRUE(h.tap({WindowKey::Enter}));  // "Agreed, I'll do it Sir."
    ASSERT_TRUE(h.wait(1));
    const std::string agreed = s.status_line;
    EXPECT_TRUE(agreed.starts_with("Excellent.")) << agreed;
    EXPECT_EQ(tenths_at(agreed), pay) << agreed;
    EXPECT_NE(agreed.find("arrival at the " + gateway_name + " system"), std::string::npos) << agreed;
    ASSERT_EQ(s.player.missions.missions.size(), 1u);
    const orv_core::missions::Mission& delivery = s.player.missions.missions.front();
    EXPECT_EQ(delivery.kind, orv_core::missions::Kind::MilitaryDelivery);
    EXPECT_EQ(delivery.status, orv_core::missions::Status::Active);
    EXPECT_EQ(s.player.credits, after_buy) << "paid before the delivery";

    // Back to the services, the take-off and the climb; the galaxy map (G), its cursor
    // moved back onto Gateway, and the jump (H).
    ASSERT_NO_FATAL_FAILURE(take_off(h, s));
    ASSERT_FALSE(nav.docked.has_value()) << s.status_line;
    ASSERT_EQ(s.player.hull[0], hull) << s.status_line;
    ASSERT_TRUE(record_kept()) << s.status_line;
    ASSERT_TRUE(h.tap({WindowKey::G}));
    ASSERT_TRUE(h.wait(0.6));
    // The first minutes moved the cursor 9 frames of 20 ms left and 11 up: as far back.
    ASSERT_TRUE(h.hold({WindowKey::Right}, 0.18));
    ASSERT_TRUE(h.hold({WindowKey::Down}, 0.22));
    ASSERT_TRUE(h.wait(0.5));
    ASSERT_TRUE(h.tap({WindowKey::H}));
    const auto arrived = [&] { return nav.system_code() == gateway || s.player.hull[0] != hull; };
    ASSERT_TRUE(h.wait_until(arrived, 20)) << "no jump: " << s.status_line;
    ASSERT_EQ(s.player.hull[0], hull) << s.status_line;

    // Paid on arrival, as the desk said; the message pages thank the player, and the band
    // shows the last of them (the promotion that the delivery's points bring).
    const auto& pages = s.player.missions.pages;
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](const auto& page) { return page.text == kDeliveryDone; }));
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(s.status_line, pages.back().text);
    EXPECT_EQ(delivery.status, orv_core::missions::Status::Complete) << s.status_line;
    EXPECT_EQ(static_cast<std::int64_t>(s.player.credits) - after_buy, *pay) << s.status_line;
    const std::uint32_t paid = s.player.credits;

    // The start port on the places list, landed at by the autopilot at 10,000x; when its
    // bays are all taken, the next port of the start system.
    std::vector<std::size_t> homes{start_port};
    for (const std::size_t other : holdable_ports(s))
        if (other != start_port) homes.push_back(other);
    std::optional<std::size_t> home;
    for (const std::size_t candidate : homes) {
        SCOPED_TRACE(nav.bodies[candidate].name);
        bool denied_here = false;
        ASSERT_NO_FATAL_FAILURE(fly_to(candidate, denied_here));
        if (!denied_here) {
            home = candidate;
            break;
        }
    }
    ASSERT_TRUE(home) << "every port of the start system denied the clearance";
    ASSERT_TRUE(h.wait(20));

    // Alive, whole, landed at home with the cash and the record as the pages said.
    EXPECT_EQ(nav.docked, home);
    EXPECT_EQ(nav.system_code(), gateway);
    EXPECT_EQ(s.player.hull[0], hull);
    EXPECT_TRUE(record_kept());
    EXPECT_EQ(s.player.credits, paid);
    EXPECT_EQ(s.player.hold[0], hold_before[0] + 1) << "the good bought went missing";
}

// Measured: some 16 s a frame length in the Release build (7,500 frames of the first
// minutes and the launch, then some 5,000 more). The first of Talvenor's starports on
// worlds the ship holds is a one-bay port that its traffic holds: it denies the clearance
// ("All bays full") at both frame lengths, and the autopilot lands at the next, body 4. On
// the way home Gateway's start port, its bays held by its traffic, denies it too.
TEST(SecondSystem, TheSecondSystemAndBack) {
    for (const double step : {0.016, 0.02}) {
        SCOPED_TRACE(step);
        play_second_system(step);
    }
}

}  // namespace
}  // namespace orvane
