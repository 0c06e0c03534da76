// An application record on a data root of the test's own, its pages drawn headless, with
// the desktop replaced: folder dialogs answer from the fixture, opened paths are recorded,
// and no game program is found unless a test says otherwise.
#pragma once

#include "../headless.hpp"
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/desktop/process.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <csignal>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orv_launcher::testing {

struct Pages {
    orvane::testing_support::TempFolder tmp;
    std::filesystem::path root = std::filesystem::canonical(tmp.path());
    App app;
    Headless ui;
    std::vector<std::string> dialogs;  // the titles of the folder dialogs asked for
    std::optional<std::filesystem::path> answer;
    std::vector<std::filesystem::path> opened;
    int program_asks = 0;

    Pages() {
        app.root = root;
        app.saves = root / "saves";
        app.launcher = config::Launcher::defaults(root);
        app.pick = [this](const std::string& title, const std::filesystem::path&) {
            dialogs.push_back(title);
            return answer;
        };
        app.open = [this](const std::filesystem::path& p) { opened.push_back(p); };
        app.game_program = [this] {
            ++program_asks;
            return std::optional<std::filesystem::path>();
        };
    }

    void frame() { ui.frame(app); }
    // Draws a frame first, so the item's place is known, then clicks it.
    bool click(std::string_view name) {
        frame();
        return ui.click(app, name);
    }
    bool shows(std::string_view name) const { return ui.has(name); }
    std::filesystem::path config_file() const { return root / "saves/config.cfg"; }
    std::filesystem::path launcher_file() const { return root / "saves/launcher.cfg"; }
};

// A game that runs until the test ends it (killed at the latest when this goes).
struct RunningGame {
    desktop::Child child;
    explicit RunningGame(const std::filesystem::path& folder) {
        auto started = desktop::start_watched({"/bin/sleep", {"60"}, folder, folder / "sleep.log"});
        EXPECT_TRUE(started.ok());
        if (started) child = *started;
    }
    ~RunningGame() {
        if (child.pid > 0) ::kill(child.pid, SIGKILL);
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;
};

}  // namespace orv_launcher::testing
