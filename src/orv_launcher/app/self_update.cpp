// Self-update on the application record: the release query and the install run on a
// worker thread each, which answers once over its channel; the window thread takes the
// answer in the frame in which it is ready and never waits for it.
#include "orv_launcher/app/app.hpp"

#include "orv_core/base/format.hpp"
#include "orv_launcher/app/fatal.hpp"
#include "orv_launcher/app/repository.hpp"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include <unistd.h>

namespace orv_launcher {
namespace {

using orv_core::format;
namespace us = update_state;

// Polls with a zero timeout, so the frame is not held up. The channel must still be valid, that
// is, its get() not yet called.
template <class T>
bool ready(const std::future<T>& channel) {
    return channel.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

bool App::updating() const {
    return std::holds_alternative<us::Checking>(update_state) || std::holds_alternative<us::Installing>(update_state);
}

void App::check_for_update() {
    // A second request while one is in flight is dropped, so the running worker's channel is not
    // replaced.
    if (updating()) return;
    std::promise<orv_core::Result<update::Release>> promise;
    us::Checking checking{promise.get_future()};
    if (service.query.empty()) {
        // No service named: the answer is there at once, and nothing is asked of the network.
        promise.set_value(orv_core::Error{std::string(kNoRepository)});
    } else {
        // The worker owns the promise and its own copies of service and fatal, so once detached it
        // touches no member of the App.
        std::thread([promise = std::move(promise), service = service, fatal = fatal]() mutable {
            try {
                promise.set_value(update::fetch_latest(service));
            } catch (...) {
                // No value is set here: destroying the promise breaks the channel, and poll_update
                // sees that as a future_error.
                if (fatal) fatal(fault_report(std::current_exception()));
            }
        }).detach();
    }
    update_state = std::move(checking);
}

void App::install_update(const update::Release& release) {
    std::promise<orv_core::Result<void>> promise;
    // The release is kept with the channel so that poll_update can offer it again after a failure.
    us::Installing installing{promise.get_future(), release};
    const std::optional<std::filesystem::path> running = running_appimage ? running_appimage() : std::nullopt;
    std::thread([promise = std::move(promise), service = service, release = release, running,
                 steps = install_steps, fatal = fatal]() mutable {
        try {
            promise.set_value(update::download_and_install(service, release, running, steps));
        } catch (...) {
            if (fatal) fatal(fault_report(std::current_exception()));
        }
    }).detach();
    update_state = std::move(installing);
}

void App::update_action(const update::Release& release) {
    // Installing needs both a running AppImage and a release asset; when either is absent, the
    // release page is opened instead.
    const bool installable = running_appimage && running_appimage() && release.asset;
    if (!installable) {
        if (open) open(std::filesystem::path(release.page));
        return;
    }
    if (child) {
        status = Status{checks::Tone::Notice, "Close the game before updating."};
        return;
    }
    install_update(release);
}

void App::poll_update() {
    // The state is moved out to be worked on, so update_state holds Idle and updating() is false
    // until the last line puts the result back. An answer not yet ready goes back unchanged.
    UpdateState state = std::exchange(update_state, us::Idle{});
    if (auto* checking = std::get_if<us::Checking>(&state); checking && ready(checking->channel)) {
        try {
            auto answer = checking->channel.get();
            if (!answer)
                state = us::Failed{answer.error().text};
            else if (update::is_newer(answer->version))
                state = us::Available{std::move(*answer)};
            else
                state = us::UpToDate{};
        } catch (const std::future_error&) {
            state = us::Failed{"The update check stopped."};
        }
    } else if (auto* installing = std::get_if<us::Installing>(&state); installing && ready(installing->channel)) {
        // Taken out first: assigning to state below destroys the Installing that the pointer
        // refers to.
        update::Release release = std::move(installing->release);
        try {
            auto installed = installing->channel.get();
            if (!installed) {
                // A failed install returns to Available with the same release, so it can be tried
                // again.
                status = Status{checks::Tone::Error, installed.error().text};
                state = us::Available{std::move(release)};
            } else {
                const auto running = running_appimage ? running_appimage() : std::nullopt;
                const auto program = update::relaunch_path(exe_dir, executable, running);
                if (program && start_program && start_program(*program)) {
                    // The new launcher runs: this one ends at once, leaving its workers.
                    std::cout.flush();
                    // _exit does not flush stdio buffers, so pending output would be lost without
                    // these calls.
                    std::cerr.flush();
                    std::fflush(nullptr);
                    ::_exit(0);
                }
                // Reached when no path was found or the start failed; the new version is in place,
                // so only a restart by hand remains.
                status = Status{checks::Tone::Ok, format("Updated to {}. Restart the launcher.", update::shown_tag(release.tag))};
                state = us::UpToDate{};
            }
        } catch (const std::future_error&) {
            state = us::Failed{"The update stopped unexpectedly."};
        }
    }
    update_state = std::move(state);
}

}  // namespace orv_launcher
