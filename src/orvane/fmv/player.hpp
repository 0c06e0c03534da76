// The playback state of one docked cutscene clip: the decoded clip, its palette with the
// near-black entries made transparent, the seconds played and the clip's sound. The clip is
// drawn over the composed screen at column 1, row 17, so the station's menus stay around it.
#pragma once

#include "orv_audio/mixer/effect_library.hpp"
#include "orv_convert/avi/avi.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace orvane::fmv {

// Where the clip's top-left pixel goes on the 320-wide screen.
inline constexpr std::uint32_t kClipColumn = 1;
inline constexpr std::uint32_t kClipRow = 17;
inline constexpr std::uint32_t kScreenWidth = 320;

class Player {
public:
    // An entry is drawn only when one of its components is above 15.
    static Player create(std::string name, orv_convert::avi::Video clip);

    // The clip's sound when it is mono, 16-bit and 22,050 Hz (a trailing odd byte dropped);
    // null otherwise.
    orv_audio::mixer::Samples sound() const;

    // The frame of the seconds played over the 320-wide RGB frame: at most 319 columns and
    // the rows below row 17; transparent entries keep what the screen drew. Nothing outside
    // the frame data or the palette is read.
    void draw(std::span<std::uint32_t> rgb) const;

    // The frame index of the seconds played: 0 for negative or not-a-number, at most the last.
    std::size_t frame_index() const;
    // Adds the frame time (a negative time adds nothing).
    void advance(double seconds);
    // The clip's length: frames x period / 1,000,000 seconds.
    double duration() const;
    bool finished() const { return seconds_ >= duration(); }

    const std::string& name() const { return name_; }
    double seconds() const { return seconds_; }

private:
    struct Entry {
        bool drawn = false;
        std::uint32_t rgb = 0;  // 0xRRGGBB
    };

    std::string name_;
    orv_convert::avi::Video clip_;
    std::array<Entry, 256> palette_{};
    double seconds_ = 0.0;
};

}  // namespace orvane::fmv
