// The rig of the key dispatch tests: a loop state over the synthetic installation with a
// still clock, and one call that runs a frame through the dispatch.
#pragma once

#include "orvane/frame/keys/dispatch.hpp"
#include "support/app/run_state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace orv_test::keys {

struct Rig {
    std::filesystem::path root;
    app::Loop loop;
    app::StillClock clock;
    orvane::Options opts;

    explicit Rig(const std::optional<std::filesystem::path>& replay = std::nullopt)
        : root(std::filesystem::temp_directory_path() /
               ("orv-keys-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((std::filesystem::create_directories(root / "saves"), app::loop_state(root / "saves", replay))) {}
    ~Rig() { std::filesystem::remove_all(root); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    bool ready() const { return loop.state != nullptr; }
    orvane::RunState& state() { return *loop.state; }

    orvane::keys::Context context(const orvane::session::Frame& frame) {
        return {.opts = opts, .frame = frame, .step = frame.dt, .clock = clock};
    }
    // The whole dispatch over one frame; Continue on success unless the frame ended.
    orvane::keys::End run(const orvane::session::Frame& frame) {
        auto end = orvane::keys::dispatch(state(), context(frame));
        EXPECT_TRUE(end.ok()) << (end.ok() ? "" : end.error().text);
        return end.ok() ? *end : orvane::keys::End::Continue;
    }
    // The texts and kinds waiting in the pending log, in order; the log is emptied.
    std::vector<std::pair<std::string, int>> take_log() {
        std::vector<std::pair<std::string, int>> out;
        while (auto e = state().pending_log.take()) out.emplace_back(e->text, e->kind);
        return out;
    }
};

}  // namespace orv_test::keys
