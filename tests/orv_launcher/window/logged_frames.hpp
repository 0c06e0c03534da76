// Frames of a launcher window with the items each one logs, for the window scenarios: draw a
// frame, draw until a condition holds, look an item of the last frame up.
#pragma once

#include "orv_launcher/draw/item_log.hpp"

#include <chrono>
#include <functional>
#include <string_view>
#include <thread>
#include <utility>

namespace orv_launcher::testing {

class LoggedFrames {
public:
    // `draw` draws one frame of the window; `wait` is how long `until` tries by default.
    LoggedFrames(std::function<void()> draw, int wait) : draw_(std::move(draw)), wait_(wait) {}
    ~LoggedFrames() { item_log::install(nullptr); }
    LoggedFrames(const LoggedFrames&) = delete;
    LoggedFrames& operator=(const LoggedFrames&) = delete;

    void frame() {
        log.clear();
        item_log::install(&log);
        draw_();
        item_log::install(nullptr);
    }

    // Frames until the condition holds; false after `seconds` (the default wait when 0).
    bool until(const std::function<bool()>& done, int seconds = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds > 0 ? seconds : wait_);
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // An item the last frame logged, or null.
    const item_log::Item* item(std::string_view name) const {
        for (const item_log::Item& i : log)
            if (i.name == name) return &i;
        return nullptr;
    }
    bool shows(std::string_view name) const { return item(name) != nullptr; }

    item_log::Log log;

private:
    std::function<void()> draw_;
    int wait_;
};

}  // namespace orv_launcher::testing
