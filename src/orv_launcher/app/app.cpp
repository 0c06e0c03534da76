#include "orv_launcher/app/app.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_launcher/app/canvas.hpp"
#include "orv_launcher/app/fatal.hpp"
#include "orv_launcher/checks/report_view.hpp"
#include "orv_launcher/config/derived_files.hpp"
#include "orv_launcher/config/detect_game.hpp"
#include "orv_launcher/config/root.hpp"
#include "orv_launcher/config/saves_folder.hpp"
#include "orv_launcher/desktop/desktop.hpp"
#include "orv_launcher/draw/background.hpp"
#include "orv_launcher/draw/shapes.hpp"
#include "orv_launcher/draw/style.hpp"
#include "orvane/app/options.hpp"
#include "orvane/fmv/library.hpp"

#include <chrono>
#include <iostream>
#include <thread>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
namespace cfg = orv_launcher::config;
using orv_core::format;

// While a check or the game runs, the window redraws at least this often.
constexpr std::chrono::milliseconds kKeepAlive(200);

}  // namespace

Sources Sources::process() { return with_tables(orv_tools::kShippedReleaseTables); }

Sources Sources::with_tables(const orv_tools::ReleaseTables& tables) {
    Sources sources;
    sources.executable = orvane::executable_path;
    sources.fonts = draw::FontSources::system();
    sources.check = checks::Steps::with_tables(tables);
    sources.fatal = [](const std::string& text) { report_fatal(text); };
    sources.game_program = [] { return cfg::game_executable(); };
    return sources;
}

App::App()
    : pick(pick_folder),
      open(open_folder),
      game_program([] { return cfg::game_executable(); }),
      running_appimage(update::appimage),
      start_program([](const fs::path& program) { return desktop::start_detached(program.string(), {}); }) {}

std::unique_ptr<App> App::create(shell::Context& ctx, const Sources& sources) {
    auto app = std::make_unique<App>();
    draw::fonts(ctx, sources.fonts);
    draw::style(ctx);
    app->background = draw::background(ctx);

    cfg::RootSources root_sources = cfg::RootSources::process();
    root_sources.executable = sources.executable;
    app->root = cfg::find_root(root_sources);
    app->saves = app->root / "saves";
    app->load_settings();
    if (sources.executable) {
        if (auto exe = sources.executable(); exe) {
            app->executable = *exe;
            if (!exe->parent_path().empty()) app->exe_dir = exe->parent_path();
        }
    }

    app->steps = sources.check;
    app->received = sources.received;
    app->fatal = sources.fatal;
    if (sources.game_program) app->game_program = sources.game_program;
    app->service = sources.service;
    app->game_name = sources.game_name;
    update::remove_leftovers(app->exe_dir, app->executable.value_or(fs::path()), app->running_appimage());
    app->start();
    if (app->launcher.check_updates) app->check_for_update();
    return app;
}

void App::update(shell::Context& ctx) {
    // 1. The self-update channels.
    poll_update();
    // 2. The check jobs.
    poll();
    poll_dialog();
    // 3. The game watch.
    watch_game();
    // 4. Keep-alive; also while a folder dialog is open, whose answer comes without input.
    if (!jobs.empty() || child || updating() || dialog) ctx.request_repaint_after(kKeepAlive);
    // 5. Fitting the canvas: sizes as they would be at zoom 1.
    const float zoom = ctx.zoom();
    const ImVec2 size = ctx.content_size();
    if (auto changed = zoom_change(zoom, fit_zoom(size.x * zoom, size.y * zoom))) ctx.set_zoom(*changed);
    // 6. The central panel over the whole window, no margin or frame. Its opaque black
    // fill is painted by the page frame, around the opaque background picture only (the
    // same picture, for a software renderer at half the cost).
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                        ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav;
    ImGui::Begin("central panel", nullptr, kPanel);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    page_frame({ImVec2(0, 0), size});
    ImGui::End();
    // A change of what is shown, by input or not, is drawn until the layout settles.
    const Shown now{.jobs = jobs.size(), .child = child.has_value(), .report = report.has_value(),
                    .status = status, .page = current_page, .tab = settings_tab,
                    .update = update_state.index()};
    if (shown_ != now) {
        shown_ = now;
        ctx.request_settle();
    }
    // 7. The update pop-ups.
    update_popup();
}

void App::poll() {
    std::vector<checks::Report> arrived;
    for (auto it = jobs.begin(); it != jobs.end();) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        // A worker that ended without a report broke its promise: its job goes silently.
        try {
            arrived.push_back(it->second.get());
        } catch (const std::future_error&) {
        }
        it = jobs.erase(it);
    }
    for (checks::Report& r : arrived) {
        if (received) received(r);
        report = std::move(r);
    }
}

void App::start() {
    if (!jobs.empty()) return;
    std::promise<checks::Report> promise;
    Channel channel = promise.get_future();
    Job job;
    // The worker's progress goes to the window, and on to standard error as before.
    checks::Steps worker_steps = steps;
    worker_steps.progress = [progress = job.progress](const std::string& line) {
        progress->set(std::string(orv_core::text::trim(line)));
        std::cerr << line << std::flush;
    };
    // The worker owns copies of everything it uses; it is not joined and ends with its
    // one report, or, after a fault, with none.
    std::thread([promise = std::move(promise), game = launcher.game, pack = root / "music.bin", steps = worker_steps,
                 fatal = fatal]() mutable {
        try {
            promise.set_value(checks::verify_game_and_prepare_music(game, pack, steps));
        } catch (...) {
            if (fatal) fatal(fault_report(std::current_exception()));
        }
    }).detach();
    jobs.emplace_back(std::move(job), std::move(channel));
}

void App::verify_game_folder(const fs::path& folder) {
    const fs::path game = cfg::detect_game(folder).value_or(folder);
    // A folder launcher.cfg could not keep is refused before anything changes, as a save
    // name with a control character is.
    if (auto refused = cfg::folder_refusal(game)) {
        status = Status{checks::Tone::Error, std::move(*refused)};
        return;
    }
    if (auto removed = cfg::invalidate_assets(root, launcher.game, game); !removed) {
        status = Status{checks::Tone::Error, removed.error().text};
        return;
    }
    // The running checks are dropped; their workers finish on their own, unheard.
    jobs.clear();
    launcher.game = game;
    // What the line said was about the old folder.
    status.reset();
    refresh_video_state();
    save_launcher();
    report.reset();
    start();
}

void App::load_settings() {
    launcher = cfg::Launcher::load(saves, root, launcher_refused);
    // A preferences file that is refused gives the defaults; the file itself is kept aside
    // at the first save over it (save_config).
    auto preferences = orvane::settings::load_config(saves);
    config_refused.reset();
    if (preferences) {
        config = std::move(*preferences);
    } else {
        config = orvane::settings::Config::defaults();
        // The reader says nothing about a file that exists but cannot be read; its
        // reason is the read's.
        config_refused = preferences.error().text;
    }
    if (const std::string text = refusal_text(); !text.empty()) status = Status{checks::Tone::Notice, text};
    refresh_video_state();
}

std::string App::refusal_text() const {
    std::string text;
    if (config_refused) text = format("config.cfg not used: {}.", *config_refused);
    if (launcher_refused) text += format("{}launcher.cfg not used: {}.", text.empty() ? "" : " ", *launcher_refused);
    return text;
}

void App::refresh_refusal(const std::string& shown) {
    if (shown.empty() || !status || status->text != shown) return;
    if (std::string text = refusal_text(); text.empty())
        status.reset();
    else
        status->text = std::move(text);
}

void App::save_config() {
    if (auto made = cfg::make_saves(saves); !made) {
        status = Status{checks::Tone::Error, format("Could not save config.cfg: {}", made.error().text)};
        return;
    }
    const std::string shown = refusal_text();
    if (auto saved = orvane::settings::save_config(saves, config, config_refused); !saved)
        status = Status{checks::Tone::Error, format("Could not save config.cfg: {}", saved.error().text)};
    else
        refresh_refusal(shown);
}

void App::save_launcher() {
    const std::string shown = refusal_text();
    if (auto saved = launcher.save(saves, launcher_refused); !saved)
        status = Status{checks::Tone::Error, format("Could not save launcher.cfg: {}", saved.error().text)};
    else
        refresh_refusal(shown);
}

void App::choose_videos(const fs::path& folder) {
    const fs::path resolved = orvane::fmv::video_folder(folder);
    if (orvane::fmv::count_avi(resolved) == 0) {
        status = Status{checks::Tone::Notice, format("No AVI files in {}.", orv_core::files::path_text(resolved))};
        return;
    }
    if (auto refused = cfg::folder_refusal(resolved)) {
        status = Status{checks::Tone::Error, std::move(*refused)};
        return;
    }
    launcher.videos = resolved;
    refresh_video_state();
    status.reset();
    save_launcher();
}

void App::ask_folder(FolderFor purpose, const std::string& title, const fs::path& start) {
    if (dialog || !pick) return;
    std::promise<orv_core::Result<std::optional<fs::path>>> promise;
    dialog = FolderDialog{.purpose = purpose, .answer = promise.get_future()};
    // Not joined: a launcher closed while the dialog is open ends without waiting for it.
    std::thread([promise = std::move(promise), pick = pick, title, start, fatal = fatal]() mutable {
        try {
            promise.set_value(pick(title, start));
        } catch (...) {
            if (fatal) fatal(fault_report(std::current_exception()));
        }
    }).detach();
}

void App::poll_dialog(bool wait) {
    if (!dialog) return;
    if (!wait && dialog->answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const FolderFor purpose = dialog->purpose;
    orv_core::Result<std::optional<fs::path>> answer = orv_core::Error{std::string(kNoFolderDialog)};
    try {
        answer = dialog->answer.get();
    } catch (const std::future_error&) {
        // The dialog's thread ended without an answer: as a cancel.
        answer = std::optional<fs::path>();
    }
    dialog.reset();
    if (!answer) {
        status = Status{checks::Tone::Notice, answer.error().text};
        return;
    }
    if (!*answer) return;
    if (purpose == FolderFor::Game)
        verify_game_folder(**answer);
    else
        choose_videos(**answer);
}

void App::refresh_video_state() {
    video_folder = launcher.videos ? std::optional<fs::path>(orvane::fmv::video_folder(*launcher.videos))
                                   : orvane::fmv::data_folder(launcher.game);
    avi_count = video_folder ? orvane::fmv::count_avi(*video_folder) : 0;
    videos_set = launcher.videos.has_value();
}

}  // namespace orv_launcher
