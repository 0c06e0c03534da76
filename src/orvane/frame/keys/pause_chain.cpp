/*
 * Handles the part of a frame that can take it away from flight: Alt+Enter, then Escape, then the
 * preference pages. Escape works on two flags, `state.paused` and `state.prefs.open`: it pauses
 * first, opens the pages second and closes them third. While the pages are open, pages_frame turns
 * one key or click into an outcome, runs the matching choice, then draws and presents. A choice
 * that fails on a file reports it in the status line and lets the game go on, while an error from
 * a dialog itself is passed up to the caller.
 */
#include "orvane/frame/keys/pause_chain.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saving/apply.hpp"
#include "orvane/saving/pickers.hpp"

#include <array>
#include <utility>

namespace orvane::keys {

using input::WindowKey;
using orv_core::format;

namespace {

// Key repeats are not counted, so a key that is held down acts once per press.
bool pressed(const Context& ctx, WindowKey key) { return ctx.frame.is_key_pressed(key, session::KeyRepeat::No); }

// The navigation keys of the pages, in the order they are looked at.
constexpr std::array<std::pair<WindowKey, prefs::NavKey>, 6> kPageKeys{{
    {WindowKey::Up, prefs::NavKey::Up},
    {WindowKey::Down, prefs::NavKey::Down},
    {WindowKey::Left, prefs::NavKey::Left},
    {WindowKey::Right, prefs::NavKey::Right},
    {WindowKey::Enter, prefs::NavKey::Choose},
    {WindowKey::Backspace, prefs::NavKey::Back},
}};

// Every key then down stops acting until released, and the key hold times start over.
void forget_keys(RunState& state, const Context& ctx) {
    state.held.disarm(ctx.frame.keys_down);
    state.keys.hold_since.clear();
}

std::string file_name(const std::filesystem::path& path) { return orv_core::files::path_text(path.filename()); }

// Three ways out: a cancelled prompt changes nothing, a failed write leaves the pages open with
// the reason in the status line, and only a written save closes them.
orv_core::Result<void> save_choice(RunState& state) {
    ORV_TRY(const std::optional<std::string> name,
            run_save_prompt(state.window, state.presenter, state.config.display, state.screen, state.session,
                            state.saves, saves::default_save_name(state.saves)));
    if (!name) return {};
    // The navigator is optional, so it goes in as a pointer that is null when there is none.
    const saves::SaveGame save = build_save(state.commander, state.player, state.navigator ? &*state.navigator : nullptr,
                                            state.original.has_value(), state.time_accel);
    const auto written = saves::save_named(state.saves, *name, save);
    if (!written) {
        state.status_line = format("SAVE ERROR: {}", written.error().text);
        return {};
    }
    state.status_line = format("Saved {}.", file_name(*written));
    state.prefs.open = false;
    return {};
}

// The pages close and the keys are forgotten only after the restore has succeeded; both error
// paths return before that, with the pages still open.
orv_core::Result<void> load_choice(RunState& state, const Context& ctx) {
    // The picker tries the restore before it lets a save go: one that reads but would not
    // restore stays there with its reason, and the game goes on as it was.
    ORV_TRY(const std::optional<std::filesystem::path> path,
            run_load_picker(state.window, state.presenter, state.config.display, state.screen, state.session,
                            state.saves, restore_trial(*state.cache)));
    if (!path) return {};
    // The picker hands back a path and not the save itself, so the file is read here and a failed
    // read has to be handled here too.
    auto save = saves::load_game(*path);
    if (!save) {
        state.status_line = format("LOAD ERROR: {}", save.error().text);
        return {};
    }
    const auto loaded = load_into(state, std::move(*save));
    if (!loaded) {
        state.status_line = format("LOAD ERROR: {}", saves::load_refusal(*path, loaded.error().text));
        return {};
    }
    state.prefs.open = false;
    // Keys still down from the picker would otherwise act at once in the restored game.
    forget_keys(state, ctx);
    return {};
}

// Nothing is deleted here: the picker has done it by the time it returns the path, which now
// serves only for the message.
orv_core::Result<void> delete_choice(RunState& state) {
    ORV_TRY(const std::optional<std::filesystem::path> deleted,
            run_delete_picker(state.window, state.presenter, state.config.display, state.screen, state.session,
                              state.saves));
    if (!deleted) return {};
    state.status_line = format("Deleted {}.", file_name(*deleted));
    state.prefs.open = false;
    return {};
}

orv_core::Result<void> new_game_choice(RunState& state, const Context& ctx) {
    ORV_TRY(const bool yes,
            confirm_new_game(state.window, state.presenter, state.config.display, state.screen, state.session));
    // A refusal leaves the pages open and the running game untouched.
    if (!yes) return {};
    // The restart after a game over makes the same new game; the pages' new game is always
    // of start type 0.
    ORV_TRY_VOID(restart_new_game(state, 0));
    state.prefs.open = false;
    forget_keys(state, ctx);
    return {};
}

// A frame with the preference pages open: their input, the action chosen, the beep of a
// change, the drawing and the presentation.
orv_core::Result<End> pages_frame(RunState& state, const Context& ctx, const FrameKeys& keys) {
    // Kept for the comparison after the outcome has been carried out, which tells whether the
    // audio settings must be applied again.
    const prefs::Prefs before = state.prefs;

    prefs::Outcome outcome = prefs::Outcome::None;
    bool keyed = false;
    // At most one key acts per frame, the first in the order of kPageKeys: with Up and Enter
    // pressed together, only Up counts. A key also shuts out a click of the same frame.
    if (keys.focused)
        for (const auto& [key, nav] : kPageKeys)
            if (pressed(ctx, key)) {
                outcome = state.prefs.key(nav);
                keyed = true;
                break;
            }
    // A click that lies on none of the rows gives no row and leaves the outcome at None.
    if (!keyed && keys.left_press && keys.point)
        if (const auto row = state.screen.pref_row(keys.point->first, keys.point->second, state.prefs.rows()))
            outcome = state.prefs.click(*row);

    switch (outcome) {
    case prefs::Outcome::None:
        break;
    case prefs::Outcome::ReturnToGame:
        state.held.disarm(ctx.frame.keys_down);
        state.status_line = "Returned to the game.";
        break;
    case prefs::Outcome::Quit:
        // Leaves before the drawing and before the frame counter moves on.
        return End::Quit;
    case prefs::Outcome::Save:
        ORV_TRY_VOID(save_choice(state));
        break;
    case prefs::Outcome::Load:
        ORV_TRY_VOID(load_choice(state, ctx));
        break;
    case prefs::Outcome::Delete:
        ORV_TRY_VOID(delete_choice(state));
        break;
    case prefs::Outcome::NewGame:
        ORV_TRY_VOID(new_game_choice(state, ctx));
        break;
    }

    // Compared after the switch, so changes made by a choice are noticed as well as those made by
    // a key or click.
    if (!(state.prefs == before)) {
        state.audio.apply_prefs(state.prefs);
        state.audio.play(1, 0);
    }

    // Drawn after the outcome, so the picture shows its result. The frame in which a choice closes
    // the pages still draws them; the flight view returns with the next one.
    state.screen.draw_prefs(state.prefs, state.settings_refusal);
    // A capture picture that cannot be written is passed over, as in the flight frames.
    if (ctx.opts.capture_start && state.frame_counter % 10 == 0)
        (void)write_shot(*ctx.opts.capture_start, format("start-{:04}.ppm", state.frame_counter), state.screen.output);
    ORV_TRY_VOID(state.presenter.present(state.window, state.screen.rgb, state.config.display));
    // Counted after the picture has been named. The capture presses in pause_chain go by this
    // counter, so it must advance while the pages are open too.
    ++state.frame_counter;
    // Without this the time spent on this frame, dialogs included, would count as elapsed time for
    // the next one.
    state.last_instant = ctx.clock.now();
    return End::Frame;
}

}  // namespace

orv_core::Result<End> pause_chain(RunState& state, const Context& ctx, const FrameKeys& keys) {
    // Alt+Enter: the loop head opens the window anew on the next frame.
    const bool alt = ctx.frame.is_key_down(WindowKey::LeftAlt) || ctx.frame.is_key_down(WindowKey::RightAlt) ||
                     ctx.frame.is_key_down(WindowKey::Menu);
    // Tested ahead of the pages because Enter is also their Choose key; the early return keeps
    // Alt+Enter from choosing the selected row.
    if (keys.focused && alt && pressed(ctx, WindowKey::Enter)) {
        state.prefs.fullscreen = !state.prefs.fullscreen;
        state.audio.play(1, 0);
        state.status_line =
            state.prefs.fullscreen ? "Fullscreen (Alt+Enter returns)." : "Windowed (Alt+Enter is fullscreen).";
        return End::Frame;
    }

    const std::uint64_t f = state.frame_counter;
    // A capture run acts as if Escape were pressed at frames 10, 20 and 30. From an unpaused game
    // that pauses, opens the pages and closes them again, and the picture of frame 20 already
    // shows the first page.
    const bool captured = ctx.opts.capture_start && (f == 10 || f == 20 || f == 30);
    // The focus and transit tests hold for the capture presses as well as for the real key.
    if (!keys.transit && keys.focused && (pressed(ctx, WindowKey::Escape) || captured)) {
        // The pages are tested before the pause because `paused` stays set while they are open.
        // Closing them therefore returns to a paused game, and another Escape would open them
        // again.
        if (state.prefs.open) {
            state.prefs.open = false;
            state.status_line =
                state.paused ? "Returned to the game (paused). P or the meter resumes." : "Returned to the game.";
        } else if (state.paused) {
            // The pages open at the first page and row with the keyboard in charge, wherever they
            // were left the last time.
            state.prefs.open = true;
            state.prefs.keyboard_focus = true;
            state.prefs.page = 0;
            state.prefs.selected = 0;
        } else {
            state.status_line = "Paused. Escape again for the preference pages.";
            state.paused = true;
        }
        state.audio.play(1, 0);
        state.held.disarm(ctx.frame.keys_down);
        state.last_instant = ctx.clock.now();  // the time spent paused is not replayed
    }

    // Tested after the chain, so the Escape that opens the pages also draws them in this frame,
    // and the one that closes them lets the rest of the dispatch run.
    if (state.prefs.open) return pages_frame(state, ctx, keys);
    return End::Continue;
}

}  // namespace orvane::keys
