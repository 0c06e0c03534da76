// The launcher's application record and its per-frame update. The record is made once by
// the start-up step when the window exists and is owned by the window thread until the
// window closes; every page reads and edits it. Background work (the game-file check,
// the release query, an update's install) runs on worker threads that hand their one
// result back over a channel, which the per-frame update polls without waiting.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_launcher/checks/check.hpp"
#include "orv_launcher/checks/report.hpp"
#include "orv_launcher/config/launcher_file.hpp"
#include "orv_launcher/desktop/process.hpp"
#include "orv_launcher/draw/fonts.hpp"
#include "orv_launcher/draw/rect.hpp"
#include "orv_launcher/shell/shell.hpp"
#include "orv_launcher/update/install.hpp"
#include "orv_launcher/update/release.hpp"
#include "orv_launcher/update/transfer.hpp"
#include "orv_launcher/widgets/file_row.hpp"
#include "orvane/controls/input.hpp"
#include "orvane/input/action.hpp"
#include "orvane/settings/config.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orv_launcher {

enum class Page : std::uint8_t { Play = 0, Settings = 1, About = 2 };

// The self-update state, advanced once per frame. The workers answer over a channel each;
// a channel whose worker ended without an answer is broken (its `get` throws).
namespace update_state {
struct Idle {};
struct Checking {
    std::future<orv_core::Result<update::Release>> channel;
};
struct UpToDate {};
struct Available {
    update::Release release;
};
struct Installing {
    std::future<orv_core::Result<void>> channel;
    update::Release release;
};
struct Failed {
    std::string message;
};
}  // namespace update_state
using UpdateState = std::variant<update_state::Idle, update_state::Checking, update_state::UpToDate,
                                 update_state::Available, update_state::Installing, update_state::Failed>;

// One game-file check in flight; its report arrives on the channel kept beside it, and
// its newest progress line here.
struct Job {
    std::shared_ptr<checks::Progress> progress = std::make_shared<checks::Progress>();
};

// The status line: a tone and a whole sentence.
struct Status {
    checks::Tone tone = checks::Tone::Ok;
    std::string text;
    bool operator==(const Status&) const = default;
};

// Where the launcher's outside world comes from. The game's test variant and the tests
// replace parts of it.
struct Sources {
    std::function<orv_core::Result<std::filesystem::path>()> executable;  // the running program's path
    draw::FontSources fonts;
    checks::Steps check;
    // Each report the window thread receives, in the order received.
    std::function<void(const checks::Report&)> received;
    // A worker's fault report (`report_fatal`).
    std::function<void(const std::string&)> fatal;
    // The game program the launcher starts: `orvane` beside the launcher's executable.
    std::function<std::optional<std::filesystem::path>()> game_program;
    // The release service (none named: every update check fails at once).
    update::Service service = update::Service::built();
    // Its file name, which the launcher names when it is not there.
    std::string game_name = "orvane";

    // This process, the shipped release tables.
    static Sources process();
    // This process, the given release tables (which must outlive the launcher).
    static Sources with_tables(const orv_tools::ReleaseTables& tables);
};

// The answer of the key-capture prompt: an input chosen with one of its buttons, or a
// cancel; neither while it waits.
struct PromptAnswer {
    std::optional<orvane::controls::Input> input;
    bool cancel = false;
};

class App final : public shell::Application {
public:
    using Channel = std::future<checks::Report>;
    using PickFolder = std::function<orv_core::Result<std::optional<std::filesystem::path>>(
        const std::string& title, const std::filesystem::path& start)>;
    // What a folder dialog's answer is for.
    enum class FolderFor : std::uint8_t { Game, Videos };
    // An open folder dialog: it runs on a worker thread, so the window keeps drawing.
    struct FolderDialog {
        FolderFor purpose = FolderFor::Game;
        std::future<orv_core::Result<std::optional<std::filesystem::path>>> answer;
    };

    ImTextureID background = nullptr;
    // The self-update's state; not named `update`, which is the shell's frame method.
    UpdateState update_state;
    std::filesystem::path root;
    std::filesystem::path saves;  // root/saves
    config::Launcher launcher;
    std::vector<std::pair<Job, Channel>> jobs;
    std::filesystem::path exe_dir = ".";
    std::string binding_filter;
    std::optional<std::filesystem::path> video_folder;
    std::uint64_t avi_count = 0;
    bool videos_set = false;
    std::optional<checks::Report> report;
    std::optional<Status> status;
    orvane::settings::Config config = orvane::settings::Config::defaults();
    std::optional<desktop::Child> child;
    bool confirm_reset = false;
    Page current_page = Page::Play;
    std::uint8_t settings_tab = 0;
    std::optional<orvane::input::Action> pending_binding;
    // Why config.cfg and launcher.cfg were not used at start-up, until the first save over
    // each keeps the refused file aside.
    std::optional<std::string> config_refused;
    std::optional<std::string> launcher_refused;
    std::optional<FolderDialog> dialog;

    // The check's steps, the received-report hook and the workers' fault report.
    checks::Steps steps = checks::Steps::shipped();
    std::function<void(const checks::Report&)> received;
    std::function<void(const std::string&)> fatal;
    // The desktop's side, replaced by tests: the folder dialog, the opener of folders and
    // web pages, and the game program's path.
    PickFolder pick;
    std::function<void(const std::filesystem::path&)> open;
    std::function<std::optional<std::filesystem::path>()> game_program;
    // Self-update's outside world: the release service, the running AppImage, the
    // running executable, the install's last steps, and the start of the new launcher
    // (after which this process ends).
    update::Service service = update::Service::built();
    std::function<std::optional<std::filesystem::path>()> running_appimage;
    std::optional<std::filesystem::path> executable;
    update::InstallSteps install_steps = update::InstallSteps::system();
    std::function<orv_core::Result<void>(const std::filesystem::path&)> start_program;
    std::string game_name = "orvane";

    App();

    // The start-up step: fonts, style and background, the data root, the launcher
    // settings, the game's preferences, the video state, the executable's folder, and the
    // first game-file check.
    static std::unique_ptr<App> create(shell::Context& ctx, const Sources& sources);

    // The per-frame update.
    void update(shell::Context& ctx) override;

    // Takes the reports that arrived: a report removes its job and becomes `report` (the
    // last received wins); a job whose worker ended without one is dropped.
    void poll();
    // Starts a check of the game folder with the pack root/music.bin, unless one runs.
    void start();
    // Makes the game folder found below `folder` (or `folder` itself) the game folder and
    // checks it anew; when launcher.cfg could not keep it (config::folder_refusal) or the
    // derived files cannot be removed, says so and changes nothing.
    void verify_game_folder(const std::filesystem::path& folder);

    // The launcher settings and the game's preferences from the saves folder; a file that
    // exists but is refused gives the defaults and says why on the status line.
    void load_settings();
    // Writes `config` to saves/config.cfg; a failure shows on the status line, among them a
    // saves folder that is a link, through which nothing is written.
    void save_config();
    // Writes `launcher` to saves/launcher.cfg; a failure shows on the status line, as for
    // save_config.
    void save_launcher();
    // Takes a folder picked for the CD videos (or its DATA folder when the videos lie
    // there); one without AVI files, or one launcher.cfg could not keep, changes nothing
    // but the status line.
    void choose_videos(const std::filesystem::path& folder);
    // Opens the folder dialog for the purpose, unless one is open; the answer is taken by
    // `poll_dialog`.
    void ask_folder(FolderFor purpose, const std::string& title, const std::filesystem::path& start);
    // Takes the open dialog's answer when it has come (`wait`: waits for it): a folder goes
    // to verify_game_folder or choose_videos, a cancel changes nothing, and a missing
    // dialog program shows on the status line.
    void poll_dialog(bool wait = false);
    // The video folder and its AVI count from the launcher settings.
    void refresh_video_state();

    // The Play page on the canvas whose top-left corner is `origin`; its launch button
    // starts the game.
    void play(ImVec2 origin);
    // Draws a file row card in the rectangle; what the user asked of it.
    RowAction file_row(const draw::Rect& card, const FileRow& row);
    // Writes the preferences and starts the game program as the child (Play page).
    void launch();
    // Asks, without waiting, whether the child has ended; reports how, and reads the
    // preferences the game may have saved.
    void watch_game();

    // Self-update (self_update.cpp): starts the release query unless one runs or an
    // install does; takes the workers' answers (once per frame); installs the release or
    // opens its page; starts the install; whether a worker is in flight.
    void check_for_update();
    void poll_update();
    void update_action(const update::Release& release);
    void install_update(const update::Release& release);
    bool updating() const;
    // The modal pop-ups: installing, or a new version that was not skipped.
    void update_popup();
    // The About page in the area.
    void about(const draw::Rect& area);

    // The Settings page in the current area, and its tabs.
    void settings();
    void display_tab();
    void game_tab();
    void videos_section();
    void enhancements_tab();
    void controls_tab();
    // The Custom scheme's editor: key capture, toolbar, the groups' binding rows, the prompt.
    void custom_editor();
    void binding_row(orvane::input::Action action);
    // Whether the action passes the filter: the query (trimmed and lower-cased) in its
    // display name or in the label of one of its inputs; an empty query passes everything.
    bool action_matches(orvane::input::Action action, std::string_view query) const;
    PromptAnswer bind_prompt(orvane::input::Action action);

private:
    // The status line's text about the refused files still in place; empty when none.
    std::string refusal_text() const;
    // After a save: the refusal text shown on the status line, updated or cleared.
    void refresh_refusal(const std::string& shown);
    // The background, side bar, current page and bottom line over the central panel.
    void page_frame(const draw::Rect& panel);
    void side_bar(ImVec2 origin);
    void bottom_line(ImVec2 origin);
    void update_notice(ImVec2 origin);
    // The status line, wrapped whole over the lines the frame holds, left of `right`.
    void status_line(ImVec2 origin, float right);

    // The Settings tab whose scroll area was drawn last frame; none off the Settings page.
    std::optional<std::uint8_t> scrolled_tab_;
    // What the last frame showed of the state that changes without input: a change asks
    // the window for frames until the layout settles.
    struct Shown {
        std::size_t jobs = 0;
        bool child = false;
        bool report = false;
        std::optional<Status> status;
        Page page = Page::Play;
        std::uint8_t tab = 0;
        std::size_t update = 0;  // the self-update state's alternative
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;
};

}  // namespace orv_launcher
