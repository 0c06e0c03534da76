#include "orvane/app/run.hpp"

#include "orv_audio/library/music_library.hpp"
#include "orv_audio/render/rendered_music.hpp"
#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_tools/cache/assembly.hpp"
#include "orvane/app/options.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/capture/captures.hpp"
#include "orvane/capture/flight_captures.hpp"
#include "orvane/boot/assets.hpp"
#include "orvane/app/intro_plan.hpp"
#include "orvane/app/play.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/boot/new_commander.hpp"
#include "orvane/boot/resume.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/capture/window_shots.hpp"
#include "orvane/galaxy_map/galaxy_map.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/ships/ship_list.hpp"
#include "orvane/saving/apply.hpp"
#include "orvane/platform/pacer.hpp"
#include "orvane/platform/heap_pages.hpp"
#include "orvane/platform/play_stack.hpp"
#include "orvane/sound/game_audio.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace orvane {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using orv_core::files::path_text;
namespace fs = std::filesystem;

// The content cache of the run, made from the game files once and shared read-only by
// every later user. The archive image is read a second time, verified, and then freed.
Result<std::shared_ptr<const orv_content::VerifiedCache>> content_cache(const std::filesystem::path& game,
                                                                        const orv_tools::ReleaseTables& releases) {
    auto image = orv_tools::cache::build_bytes(game, releases);
    if (!image) return Error{format("The game files in {} could not be read: {}", path_text(game), image.error().text)};
    ORV_TRY(orv_content::VerifiedCache cache, orv_content::read(*image));
    return std::make_shared<const orv_content::VerifiedCache>(std::move(cache));
}

// --prepare-music: renders music.bin in the data root from the songs of the game folder's
// MUSIC folder, unless a pack is there already; an existing pack must be a valid one.
Result<void> prepare_music(const Options& opts) {
    namespace render = orv_audio::render;
    const std::filesystem::path pack = opts.root / "music.bin";
    const orv_audio::library::MusicLibrary songs(opts.game / "MUSIC");
    auto written = render::RenderedMusic::ensure_music_bin(songs, pack);
    if (!written) return Error{"Music pack generation failed: " + written.error().text};
    if (*written) {
        std::fputs(format("Rendered {} (all music tracks)\n", path_text(pack)).c_str(), stdout);
        return {};
    }
    if (auto existing = render::RenderedMusic::load_music_bin(pack); !existing)
        return Error{"Music pack generation failed: " + existing.error().text};
    std::fputs(format("Using the existing {}\n", path_text(pack)).c_str(), stdout);
    return {};
}

// The video library of the run; what was found, or why none is used, goes to standard
// error, and the game goes on either way.
std::optional<fmv::Library> video_library(const Options& opts, const orv_content::VerifiedCache& cache) {
    auto located = fmv::locate(opts.root, opts.game, opts.videos, cache.manifest().source_profile);
    if (!located) {
        std::cerr << format("CD videos not used: {}\n", located.error().text) << std::flush;
        return std::nullopt;
    }
    if (*located)
        std::cerr << format("CD videos: {} clips in {}.\n", (*located)->clips().size(), path_text((*located)->folder()))
                  << std::flush;
    return std::move(*located);
}

// The developer captures that end the run before the window opens, the first one given in
// this order; none given: nothing. A picture that cannot be written is named on standard
// error.
std::optional<Result<void>> run_capture(const Options& opts, const orv_content::VerifiedCache& cache,
                                        screen::Screen& screen) {
    if (opts.capture_prefs) return write_prefs_capture(*opts.capture_prefs, screen, cache, std::cerr);
    // The intro capture runs before the model front exists and makes none: its frames show
    // no model.
    if (opts.capture_intro) return write_intro_capture(screen, nullptr, *opts.capture_intro, std::cerr);
    if (opts.capture_display) return write_display_capture(*opts.capture_display, cache, std::cerr);
    if (opts.capture_save) return write_save_capture(*opts.capture_save, cache, std::cerr);
    return std::nullopt;
}

// The saves folder of the data root: made (one level) when it is not there; it must be a
// real folder, not a link.
Result<fs::path> saves_folder(const fs::path& root) {
    constexpr const char* kNotALink = "saves must be a real directory, not a link.";
    const fs::path saves = root / "saves";
    std::error_code ec;
    if (!fs::exists(fs::status(saves, ec))) {
        // A link that leads nowhere is named as a link, not as a folder that cannot be made.
        if (fs::is_symlink(fs::symlink_status(saves, ec))) return Error{kNotALink};
        fs::create_directory(saves, ec);
        if (ec) return Error{format("Cannot create saves directory: {}", orv_core::files::system_text(ec.value()))};
    }
    const fs::file_status status = fs::symlink_status(saves, ec);
    if (ec) return Error{orv_core::files::system_text(ec.value())};
    if (status.type() != fs::file_type::directory) return Error{kNotALink};
    return saves;
}

// The game's audio: silent under the captures that keep the game running and under
// --smoke-frames, else over the sound device with the cache's songs and effects; then the
// Sound preference page copied into it.
sound::GameAudio game_audio(const Options& opts, const orv_content::VerifiedCache& cache, const prefs::Prefs& prefs) {
    const bool silent = opts.capture || opts.capture_planet || opts.capture_traffic || opts.capture_start ||
                        opts.capture_gameover || opts.smoke_frames;
    sound::GameAudio audio = silent ? sound::GameAudio::silent(opts.root)
                                    : sound::GameAudio::from_cache(opts.root, cache, orv_audio::sink::kDefaultDevice, std::cerr);
    audio.apply_prefs(prefs);
    return audio;
}

// The cached tables of the run, each left absent when its asset is missing or does not read;
// the hyperspace jump's clips when the streaks enhancement is on.
void load_tables(RunState& state, const orv_content::VerifiedCache& cache) {
    if (auto bytes = cache.asset("base:world/galaxy-tables"))
        if (auto tables = orv_core::sector::Tables::from_bytes(*bytes)) state.galaxy_tables = std::move(*tables);
    if (auto bytes = cache.asset("base:world/system-tables"))
        if (auto tables = orv_core::galaxy::Tables::from_bytes(*bytes)) state.system_tables = std::move(*tables);
    state.clips_enabled = state.config.enhancements.hyperspace_streaks;
    std::optional<hyperspace_sound::Clips> clips;
    if (state.clips_enabled) {
        auto embedded = hyperspace_sound::Clips::embedded();
        if (embedded)
            clips = std::move(*embedded);
        else
            std::cerr << format("hyperspace sounds: {}\n", embedded.error().text) << std::flush;
    }
    state.hyperspace_sound = hyperspace_sound::HyperspaceSound::create(std::move(clips));
    state.scripts = scripts::Assets::load(orv_content::CacheLookup(cache));
    if (auto bytes = cache.asset("base:text/messages"))
        if (auto table = orv_core::message_strings::Messages::from_bytes(*bytes)) state.message_table = std::move(*table);
    if (auto bytes = cache.asset("base:math/sine"))
        if (auto sine = orv_core::model_math::SineTable::from_bytes(*bytes)) state.sine = std::move(*sine);
}

// The model front; in developer mode the game goes on without it.
Result<void> make_model_front(const Options& opts, RunState& state) {
    auto viewer = model_viewer::ModelViewer::create(*state.cache);
    if (viewer) {
        state.model_viewer.emplace(std::move(*viewer));
        return {};
    }
    if (!opts.dev)
        return Error{format("The game's models could not be read from the game files ({}). Check the game files in the "
                            "launcher.",
                            viewer.error().text)};
    std::cerr << format("Station model unavailable, using the placeholder: {}\n", viewer.error().text) << std::flush;
    return {};
}

// The process arguments joined with single blanks, as a recording stores them.
std::string argument_line() {
    std::string line;
    for (const std::string& arg : process_arguments()) {
        if (!line.empty()) line += ' ';
        line += arg;
    }
    return line;
}

}  // namespace

Result<void> run() { return run(orv_tools::kShippedReleaseTables); }

Result<void> run(const orv_tools::ReleaseTables& releases, const cli::Plays& plays) {
    ORV_TRY(const Options opts, options(plays));

    if (opts.prepare_music) return prepare_music(opts);

    if (!game_executable_present(opts.game)) {
        return Error{format("The Varanthe: Vessamund game files were not found in {}.\nPut the game files in a `game` folder "
                            "beside the checkout (play.bat), or start the game with --game <folder containing VESSAMND.EXE>.",
                            path_text(opts.game))};
    }

    ORV_TRY(std::shared_ptr<const orv_content::VerifiedCache> cache, content_cache(opts.game, releases));
    std::optional<fmv::Library> videos = video_library(opts, *cache);
    ORV_TRY(screen::Screen screen, screen::Screen::create(*cache));
    if (auto captured = run_capture(opts, *cache, screen)) return std::move(*captured);

    ORV_TRY(fs::path saves, saves_folder(opts.root));
    settings::Config config = settings::startup_config(saves, std::cerr);

    ORV_TRY(session::Session session, session::Session::open(opts.record, opts.replay, argument_line(),
                                                             config.to_config(), opts.replay_exit));
    // A replay runs with the preferences it was recorded with, when they still read.
    if (session.is_replay() && session.recorded_config())
        if (auto recorded = settings::Config::from_config(*session.recorded_config())) config = std::move(*recorded);
    const prefs::Prefs prefs = prefs::Prefs::from_config(config, session.is_replay());
    session::RemapTable remap = session::bindings(config);

    // The developer's window pictures, taken from the shots folder beside the screenshots.
    const char* window_shots_list = std::getenv(kWindowShotsVariable.data());
    ORV_TRY(std::optional<WindowShots> window_shots,
            WindowShots::from_list(window_shots_list ? std::optional<std::string_view>(window_shots_list) : std::nullopt,
                                   saves.parent_path() / kShotsFolder));

    const display::WindowRequest request = display::window_request(config.display, prefs.fullscreen);
    ORV_TRY(display::GameWindow window, display::open_window(std::string(display::kWindowTitle), request));
    const bool trace = std::getenv("ORV_TRACE") != nullptr;

    sound::GameAudio audio = game_audio(opts, *cache, prefs);
    RunState state{std::move(cache),  std::move(videos), std::move(screen),  std::move(saves),
                   std::move(config), prefs,              std::move(session), std::move(remap),
                   {},                std::move(window),  request,            {},
                   trace,             std::move(audio)};
    if (window_shots)
        state.presenter.on_shown([&state, shots = std::move(*window_shots)](display::GameWindow& shown) mutable {
            shots.shown(state.session.handed_out(), shown, state.screen.output, std::cerr);
        });
    return start_and_play(opts, state, platform::steady_clock());
}

Result<void> start_and_play(const Options& opts, RunState& state, platform::Clock& clock) {
    ORV_TRY(const bool started, start_game(opts, state, clock));
    if (!started) return {};
    return play(opts, state, clock);
}

Result<bool> start_game(const Options& opts, RunState& state, platform::Clock& clock) {
    platform::touch_play_stack();
    const orv_content::VerifiedCache& cache = *state.cache;
    load_tables(state, cache);
    // The screen before the intro draws on it: the blank one every restart starts from.
    if (!state.blank_screen) state.blank_screen = state.screen;

    ORV_TRY_VOID(make_model_front(opts, state));

    state.capture_mode = capture_mode(opts);
    state.start_type = opts.sandbox ? 0 : opts.start;

    // The intro: a start type or a save to load, or the end of the run.
    std::optional<fs::path> save_path = opts.load;
    const IntroPlan intro = intro_plan(opts);
    if (intro.runs) {
        ORV_TRY(const IntroChoice choice, run_intro_of(state, state.start_type));
        if (choice.kind == IntroChoice::Kind::Quit) return false;
        if (choice.kind == IntroChoice::Kind::Start) state.start_type = choice.start;
        if (choice.kind == IntroChoice::Kind::Load) save_path = choice.save;
    }

    // Every refusal of the save names it once, in the load's own form.
    const auto refused = [&save_path](const Error& e) { return Error{saves::load_refusal(*save_path, e.text)}; };
    std::optional<saves::SaveGame> save;
    if (save_path) {
        ORV_TRY(saves::SaveGame loaded, saves::load_game(*save_path));
        save = std::move(loaded);
    }
    if (!opts.dev) {
        ORV_TRY_VOID(boot::validate_assets(cache));
        if (save)
            if (auto valid = boot::validate_save(cache, *save); !valid) return refused(valid.error());
    }

    // A new game: the navigator at the start and its commander. A save makes both when it
    // is applied below, from its own records: no flight state is made of the defaults.
    if (!save) {
        const orv_content::CacheLookup lookup(cache);
        // The hulls of the start's traffic: the spawn at the start port makes its ships of them.
        const orv_core::npc::SpecSource specs = [&lookup](std::uint32_t model) { return ships::npc_spec(lookup, model); };
        ORV_TRY(navigation::Navigator navigator, opts.sandbox ? navigation::Navigator::create(lookup)
                                                              : navigation::Navigator::for_new_game(lookup, state.start_type, specs));
        if (navigator.new_game) {
            ORV_TRY(auto made, boot::new_commander(cache, navigator));
            state.player = std::move(made.first);
            state.original.emplace(std::move(made.second));
        }
        state.navigator.emplace(std::move(navigator));
        // The start a quick save of this game is loaded from, made now rather than in the
        // load's frame.
        state.fresh_starts.keep(lookup,
                                opts.sandbox ? navigation::FreshStart{} : navigation::FreshStart{state.start_type});
    }

    std::cerr << intro.notice << std::flush;
    // A loaded game sounds its docked start with the rest of the load below.
    if (!save && state.player.mode == flight::Mode::Docked) state.audio.play(kDockedStartSound, 0);

    ORV_TRY(const std::optional<std::string> capture_planet, set_up_flight_captures(opts, state));

    const model_viewer::ModelViewer* front = state.model_viewer ? &*state.model_viewer : nullptr;
    if (state.navigator) {
        set_port_geometry(*state.navigator, front);
        const navigation::Navigator& n = *state.navigator;
        if (n.docked && *n.docked < n.bodies.size() && n.bodies[*n.docked].kind != navigation::Kind::Starport)
            state.status_line = std::string(kServicesPrompt);
    }
    // A save comes in as every load does, the frame's state about the game before (here
    // none) made anew.
    if (save)
        if (auto loaded = load_into(state, std::move(*save)); !loaded) return refused(loaded.error());
    // The game-over capture shows the tombstone of a commander of its own from the first
    // frame, over the game made above.
    if (opts.capture_gameover) {
        ORV_TRY_VOID(make_capture_folder(*opts.capture_gameover));
        state.game_over = gameover::GameOver::tombstone(kCaptureCommander, galaxy_map::date_short_text(0));
        if (auto viewer = model_viewer::ModelViewer::create(cache)) state.game_over_viewer.emplace(std::move(*viewer));
    }
    // The world order completes a launch when the record leaves the docked mode: a game
    // that starts in flight (on a pad) has launched nothing, unless --capture began a launch
    // there.
    state.world_order.docked_before = state.player.mode == flight::Mode::Docked;
    finish_flight_captures(opts, state, capture_planet);
    // The heap's margin made ready now, not in the first frames that reach it; from here on
    // it is kept between frames.
    platform::keep_heap_margin();
    state.last_instant = clock.now();
    state.frame_counter = 0;
    state.replay_state_trace = state.session.is_replay() && std::getenv("ORV_TRACE_REPLAY_STATE") != nullptr;
    const navigation::Navigator* nav = state.navigator ? &*state.navigator : nullptr;
    state.start_berth = frame::start_berth(nav);
    state.takeoff_watch = frame::begin_takeoff_watch(opts, nav);
    // --capture begun on a pad take-off: the flight step holds the controls that fly it off.
    state.flight_stage.capture_takeoff = state.takeoff_watch.capture_takeoff;
    // The keys held at the intro's last frame act in play only once pressed again.
    state.held.disarm(state.session.keys_down());
    return true;
}

}  // namespace orvane
