/*
 * Builds a list of input frames and turns it into recording text or into the frames a replay would
 * see. The chained calls append to one list in call order, starting from a blank frame of the
 * builder's window size, except for frames handed in whole. The text and the replayed frames both
 * go through the frame's own line form, so what that form drops is missing from both. Nothing
 * reaches the disk until the recording is written.
 */
#include "support/session/recording.hpp"

#include "orv_core/base/lines.hpp"
#include "orvane/session/session.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace orv_test::session {

using orvane::session::Frame;

// The arguments and preferences are copied into strings, so the caller's views need not outlive
// the builder.
RecordingBuilder::RecordingBuilder(std::size_t width, std::size_t height, std::string_view args,
                                   std::string_view config)
    : width_(width), height_(height), args_(args), config_(config) {}

Frame RecordingBuilder::blank(double dt) const {
    Frame f;
    f.dt = dt;
    f.width = width_;
    f.height = height_;
    f.active = 1;
    return f;
}

RecordingBuilder& RecordingBuilder::keys(std::initializer_list<orvane::input::WindowKey> keys, double dt) {
    Frame f = blank(dt);
    f.keys_down.assign(keys);
    // Filling both press lists makes this a fresh key press; a repeat leaves this one empty, which
    // is how the two differ.
    f.pressed.assign(keys);
    f.pressed_repeat.assign(keys);
    frames_.push_back(std::move(f));
    return *this;
}

RecordingBuilder& RecordingBuilder::repeat(std::initializer_list<orvane::input::WindowKey> keys, double dt) {
    Frame f = blank(dt);
    f.keys_down.assign(keys);
    f.pressed_repeat.assign(keys);
    frames_.push_back(std::move(f));
    return *this;
}

RecordingBuilder& RecordingBuilder::hold(std::initializer_list<orvane::input::WindowKey> keys, std::size_t count,
                                         double dt) {
    // A count of 0 adds no frame, not even the first press. A count of 3 gives one press and two
    // repeats.
    if (count == 0) return *this;
    // The parameter hides the method of the same name, hence the explicit this.
    this->keys(keys, dt);
    for (std::size_t i = 1; i < count; ++i) repeat(keys, dt);
    return *this;
}

RecordingBuilder& RecordingBuilder::idle(std::size_t count, double dt) {
    for (std::size_t i = 0; i < count; ++i) frames_.push_back(blank(dt));
    return *this;
}

RecordingBuilder& RecordingBuilder::pointer(float x, float y, bool left, double dt) {
    Frame f = blank(dt);
    f.mouse = std::pair{x, y};
    f.left = left;
    frames_.push_back(std::move(f));
    return *this;
}

RecordingBuilder& RecordingBuilder::frame(Frame frame) {
    // The size is filled in only when both sides are 0; a frame with just one side set keeps its
    // 0.
    if (frame.width == 0 && frame.height == 0) frame.width = width_, frame.height = height_;
    frames_.push_back(std::move(frame));
    return *this;
}

std::string RecordingBuilder::text() const {
    std::string out = std::string(orvane::session::kRecordingHeader) + '\n';
    out += std::string(orvane::session::kArgsPrefix) + args_ + '\n';
    for (const orv_core::lines::Line& line : orv_core::lines::split(config_))
        out += std::string(orvane::session::kConfigPrefix) + std::string(line.text) + '\n';
    for (const Frame& f : frames_) out += f.line() + '\n';
    return out;
}

std::vector<orvane::session::Frame> RecordingBuilder::replayed() const {
    std::vector<orvane::session::Frame> frames;
    for (const orvane::session::Frame& f : frames_) {
        auto parsed = orvane::session::Frame::parse(f.line());
        // ADD_FAILURE does not stop the test, so the bad line is skipped and the result is one
        // frame shorter.
        if (!parsed.ok()) {
            ADD_FAILURE() << "a recorded line does not read back: " << f.line();
            continue;
        }
        frames.push_back(std::move(*parsed));
    }
    return frames;
}

void RecordingBuilder::write(const std::filesystem::path& path) const {
    // A bare file name has no parent path, and there is then no folder to make.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps each line feed a single byte on Windows too.
    std::ofstream(path, std::ios::binary) << text();
}

}  // namespace orv_test::session
