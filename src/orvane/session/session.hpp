// The input session: the one source of every frame of input the game reads. Live, it
// captures the window; it can write each frame it hands out to a recording, and it can hand
// out the frames of a recording instead (a replay), together with the preferences that were
// in force when it was made. Its clock advances by the frame times handed out, so a replay
// sees the same input at the same game times. Also the key remap table of the "bind."
// preferences.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/session/frame.hpp"
#include "orvane/settings/config.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::display {
class GameWindow;
}

namespace orvane::session {

inline constexpr std::string_view kRecordingHeader = "orvane input v1";
inline constexpr std::string_view kArgsPrefix = "# args: ";
inline constexpr std::string_view kConfigPrefix = "# config: ";
inline constexpr std::size_t kRecordingBuffer = 8192;
// The largest replay read: a frame line takes 30 to 50 bytes, so this holds hours of frames
// at 60 a second, and a file named by mistake cannot fill the memory.
inline constexpr std::uint64_t kReplayLimit = 64 * 1024 * 1024;
inline constexpr std::uint32_t kFlushEvery = 30;  // frames

// The remap table of the "bind." settings, in name order: a setting named after a key, or
// after an action (every key of its bind targets), with a key name as its value makes that
// key act as the named ones.
RemapTable bindings(const settings::Config& config);

class Recorder;

class Session {
public:
    // Reads the replay whole, then opens the recording (truncating it, after making its
    // folder); either may be absent. The recording and the replay must not be one file, and
    // a refused replay leaves the recording untouched. The replay must be a regular file
    // (a link to one counts) of at most kReplayLimit bytes. A link at the recording's name
    // is replaced by a new file, never written through.
    // Errors: "cannot record to {}: it is the replay file {}", "cannot replace the link {}:
    // {}", "cannot open {}: {}",
    // "cannot replay {}: it is not a regular file", "cannot replay {}: it is larger than {}
    // bytes", "{} is not an orvane input file", "{}:{}: {}" (path, line counted from 1,
    // frame fault, or "stream did not contain valid UTF-8"), "cannot create {}: {}", the
    // system's text for a failed header write. Write failures later are reported once on
    // `errors`.
    static orv_core::Result<Session> open(const std::optional<std::filesystem::path>& record,
                                          const std::optional<std::filesystem::path>& replay, std::string_view args,
                                          std::string_view config, bool replay_exit,
                                          std::ostream& errors = std::cerr);

    Session(Session&&) noexcept;
    Session& operator=(Session&&) noexcept;
    ~Session();  // flushes and closes the recording

    // The next frame: captured from the window, or the next replayed one (an empty frame
    // once the replay is used up); written to the recording when recording.
    Frame frame(const display::GameWindow& window, double dt);
    // The same, with a delivery step applied to a live frame before it is written. Replayed
    // frames are handed out as recorded.
    Frame frame_with(const display::GameWindow& window, const std::function<void(Frame&)>& step, double dt);

    // The session clock: the instant of opening plus the frame times handed out.
    std::chrono::steady_clock::time_point now() const;
    double elapsed() const { return elapsed_; }

    bool is_replay() const { return replay_.has_value(); }
    bool replay_exit() const { return replay_exit_; }
    // A replay whose frames are all handed out.
    bool replay_finished() const { return replay_ && position_ >= replay_->size(); }
    // Asked before each frame: the run ends when --replay-exit was given and the replay is
    // used up.
    bool should_exit() const { return replay_exit_ && replay_finished(); }
    // The preferences text of the replay's "# config: " lines, one line feed after each.
    const std::optional<std::string>& recorded_config() const { return recorded_config_; }
    std::uint32_t written() const { return written_; }
    // Frames handed out so far: live, replayed, or empty after the replay.
    std::uint64_t handed_out() const { return handed_out_; }
    // The keys held in the last frame handed out (none before the first): what the game
    // disarms when play begins or starts over, so that a replay disarms the keys its
    // recording held there, whatever is typed into the window meanwhile.
    const input::KeyList& keys_down() const { return keys_down_; }

private:
    Session() = default;
    Frame next(const display::GameWindow& window, const std::function<void(Frame&)>* step, double dt);

    std::unique_ptr<Recorder> recorder_;
    std::optional<std::vector<Frame>> replay_;
    std::size_t position_ = 0;
    std::optional<std::string> recorded_config_;
    std::chrono::steady_clock::time_point started_;
    double elapsed_ = 0;
    std::uint32_t written_ = 0;
    std::uint64_t handed_out_ = 0;
    input::KeyList keys_down_;
    bool replay_exit_ = false;
};

}  // namespace orvane::session
