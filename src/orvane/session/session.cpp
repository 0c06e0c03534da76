#include "orvane/session/session.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/lines.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/input/action.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::session {

using orv_core::Error;
using orv_core::Result;
using orv_core::files::path_text;
using orv_core::files::system_text;

// The recording file behind one 8 KiB buffer. The first failure to write is reported once
// and ends the recording there, so that the file is never a whole-looking recording with
// frames missing from its middle; the run goes on.
class Recorder {
public:
    Recorder(int fd, std::filesystem::path path, std::ostream& errors)
        : fd_(fd), path_(std::move(path)), errors_(&errors) {
        buffer_.reserve(kRecordingBuffer);
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() {
        if (!failed_) {
            if (auto flushed = flush(); !flushed) report(flushed.error().text);
        }
        if (::close(fd_) != 0 && !failed_) report(system_text(errno));
    }

    // Buffered; only a full buffer reaches the file.
    Result<void> write(std::string_view text) {
        if (buffer_.size() + text.size() > kRecordingBuffer) ORV_TRY_VOID(flush());
        if (text.size() >= kRecordingBuffer) return write_all(text);
        buffer_.insert(buffer_.end(), text.begin(), text.end());
        return {};
    }

    Result<void> flush() {
        const std::string_view pending(buffer_.data(), buffer_.size());
        buffer_.clear();
        return write_all(pending);
    }

    // A frame line while the run goes on: a failure is reported, not returned.
    void record(std::string_view line, bool flush_now) {
        if (failed_) return;
        auto done = write(line);
        if (done && flush_now) done = flush();
        if (!done) report(done.error().text);
    }

    bool failed() const { return failed_; }

private:
    Result<void> write_all(std::string_view text) {
        while (!text.empty()) {
            const ssize_t n = ::write(fd_, text.data(), text.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return Error{system_text(errno)};
            }
            text.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

    void report(const std::string& text) {
        failed_ = true;
        buffer_.clear();
        *errors_ << orv_core::format("RECORDING: cannot write {}: {}; the frames after this point are not recorded.\n",
                                     path_text(path_), text);
    }

    int fd_;
    std::filesystem::path path_;
    std::ostream* errors_;
    std::vector<char> buffer_;
    bool failed_ = false;
};

namespace {

// The longest frame time a recording holds: the frame loop caps a measured frame at 0.1 s
// (frame/loop_head) and the modal loops step by no more, so a replay that holds a longer
// one is refused.
constexpr double kLongestFrame = 0.1;

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The recording's file at `path`, emptied. A link there is replaced by a new file, as a
// quick save replaces one, and never written through; whatever else stands there is
// opened as it is (a device such as /dev/full included).
Result<int> open_recording(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Error{orv_core::format("cannot replace the link {}: {}", path_text(path), system_text(errno))};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return Error{orv_core::format("cannot create {}: {}", path_text(path), system_text(errno))};
    return fd;
}

Result<std::unique_ptr<Recorder>> create_recording(const std::filesystem::path& path, std::string_view args,
                                                   std::string_view config, std::ostream& errors) {
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return Error{orv_core::format("cannot create {}: {}", path_text(parent), system_text(ec.value()))};
    }
    ORV_TRY(const int fd, open_recording(path));
    auto recorder = std::make_unique<Recorder>(fd, path, errors);

    std::string header = std::string(kRecordingHeader) + '\n';
    // The arguments are a note for a reader and never read back; escaped, an argument holding
    // a line feed cannot add a line that a replay would take for a frame.
    header += std::string(kArgsPrefix) + orv_core::text::shown_whole(args) + '\n';
    for (const orv_core::lines::Line& line : orv_core::lines::split(config))
        header += std::string(kConfigPrefix) + std::string(line.text) + '\n';
    ORV_TRY_VOID(recorder->write(header));
    return recorder;
}

struct Replay {
    std::vector<Frame> frames;
    std::optional<std::string> config;
};

// The whole replay, read at once and parsed line by line; line numbers count every line
// from the first, header and comments included. Only a regular file (also through a link)
// within the size limit is read, so that a device or a pipe named by mistake cannot grow
// the memory without end.
Result<Replay> read_replay(const std::filesystem::path& path) {
    using orv_core::files::ReadFault;
    auto file = orv_core::files::read_regular(path, kReplayLimit, orv_core::files::Links::Follow);
    switch (file.fault) {
    case ReadFault::None:
        break;
    case ReadFault::Missing:
    case ReadFault::Io:
        return Error{orv_core::format("cannot open {}: {}", path_text(path), file.system_text)};
    case ReadFault::NotRegular:
        return Error{orv_core::format("cannot replay {}: it is not a regular file", path_text(path))};
    case ReadFault::TooLarge:
        return Error{orv_core::format("cannot replay {}: it is larger than {} bytes", path_text(path), kReplayLimit)};
    }
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());

    Replay replay;
    for (const orv_core::lines::Line& line : orv_core::lines::split(text)) {
        if (!orv_core::text::is_valid_utf8(line.text))
            return Error{orv_core::format("{}:{}: stream did not contain valid UTF-8", path_text(path), line.number)};
        if (line.number == 1) {
            if (line.text != kRecordingHeader)
                return Error{orv_core::format("{} is not an orvane input file", path_text(path))};
            continue;
        }
        if (line.text.starts_with(kConfigPrefix)) {
            if (!replay.config) replay.config.emplace();
            *replay.config += line.text.substr(kConfigPrefix.size());
            *replay.config += '\n';
            continue;
        }
        if (line.text.empty() || line.text.front() == '#') continue;
        auto frame = Frame::parse(line.text);
        if (!frame) return Error{orv_core::format("{}:{}: {}", path_text(path), line.number, frame.error().text)};
        // The session clock adds up the frame times: one that is negative or not finite
        // would make it meaningless, and the simulation, the audio and the timers take a
        // replayed time as it stands, so such a replay is refused here, and so is a time
        // longer than any frame the game records.
        if (!std::isfinite(frame->dt) || frame->dt < 0)
            return Error{orv_core::format("{}:{}: {}", path_text(path), line.number, "bad frame time")};
        if (frame->dt > kLongestFrame)
            return Error{orv_core::format("{}:{}: frame time {:?} is longer than {:?} s", path_text(path), line.number,
                                          frame->dt, kLongestFrame)};
        replay.frames.push_back(std::move(*frame));
    }
    return replay;
}

}  // namespace

RemapTable bindings(const settings::Config& config) {
    RemapTable table;
    for (const auto& [name, value] : config.binds) {
        const auto source = input::key_from_name(value);
        if (!source) continue;
        std::vector<input::WindowKey> targets;
        if (const auto key = input::key_from_name(name)) {
            targets.push_back(*key);
        } else if (const auto action = input::action_from_name(name)) {
            const auto keys = input::action_row(*action).bind_targets.view();
            targets.assign(keys.begin(), keys.end());
        } else {
            continue;
        }
        for (const input::WindowKey target : targets) {
            const RemapPair pair{target, *source};
            if (target == *source || std::find(table.begin(), table.end(), pair) != table.end()) continue;
            table.push_back(pair);
        }
    }
    return table;
}

Result<Session> Session::open(const std::optional<std::filesystem::path>& record,
                              const std::optional<std::filesystem::path>& replay, std::string_view args,
                              std::string_view config, bool replay_exit, std::ostream& errors) {
    // Opening the recording truncates it: were it the replay, the replay would be gone
    // before it is read. Compared by device and inode, since links give one file two names.
    if (record && replay && same_file(*record, *replay))
        return Error{orv_core::format("cannot record to {}: it is the replay file {}", path_text(*record),
                                      path_text(*replay))};
    // The replay is read and checked before the recording is made: a refused replay leaves
    // every file as it was, an existing recording included.
    Session session;
    if (replay) {
        ORV_TRY(Replay read, read_replay(*replay));
        session.replay_ = std::move(read.frames);
        session.recorded_config_ = std::move(read.config);
    }
    if (record) {
        ORV_TRY(session.recorder_, create_recording(*record, args, config, errors));
    }
    session.started_ = std::chrono::steady_clock::now();
    session.replay_exit_ = replay_exit;
    return session;
}

Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
Session::~Session() = default;

Frame Session::frame(const display::GameWindow& window, double dt) { return next(window, nullptr, dt); }

Frame Session::frame_with(const display::GameWindow& window, const std::function<void(Frame&)>& step, double dt) {
    return next(window, &step, dt);
}

Frame Session::next(const display::GameWindow& window, const std::function<void(Frame&)>* step, double dt) {
    Frame frame;
    if (!replay_) {
        frame = Frame::capture(window, dt);
        if (step && *step) (*step)(frame);
    } else if (position_ < replay_->size()) {
        frame = (*replay_)[position_++];
    } else {
        // After the replay: no input, whatever is typed into the window.
        frame.dt = dt;
        frame.width = window.width();
        frame.height = window.height();
        frame.active = 1;
    }
    if (recorder_ && !recorder_->failed()) {
        ++written_;
        recorder_->record(frame.line() + '\n', written_ % kFlushEvery == 0);
    }
    elapsed_ += frame.dt;
    ++handed_out_;
    keys_down_ = frame.keys_down;
    return frame;
}

std::chrono::steady_clock::time_point Session::now() const {
    // Saturated at the clock's range: a long enough run of large replayed frame times must
    // not overflow the conversion.
    using Ticks = std::chrono::steady_clock::duration;
    const double ticks = std::chrono::duration<double>(elapsed_) / Ticks(1);
    const Ticks room = std::chrono::steady_clock::time_point::max() - started_;
    if (!(ticks > 0)) return started_;
    if (!(ticks < 9.0e18) || static_cast<Ticks::rep>(ticks) >= room.count())
        return std::chrono::steady_clock::time_point::max();
    return started_ + Ticks(static_cast<Ticks::rep>(ticks));
}

}  // namespace orvane::session
