/*
 * Plays a decoded clip against an accumulated clock. create packs the clip's colours into entries
 * once, advance adds up the seconds, and draw asks frame_index which picture that total falls on,
 * so a slow game frame skips clip frames instead of delaying them. The sound is handed out as a
 * separate copy of the samples, which this clock does not drive.
 */
#include "orvane/fmv/player.hpp"

#include "orv_core/base/little_endian.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::fmv {

namespace {

constexpr std::uint8_t kDarkest = 15;  // entries with no component above this are transparent
constexpr double kMicroseconds = 1'000'000.0;

}  // namespace

Player Player::create(std::string name, orv_convert::avi::Video clip) {
    Player p;
    p.name_ = std::move(name);
    // Runs before `clip` is moved into the player below, since its palette is still read here. The
    // colour 15, 15, 15 becomes transparent, while 16, 0, 0 is drawn.
    for (std::size_t i = 0; i < p.palette_.size(); ++i) {
        const std::uint8_t r = clip.palette[i * 3], g = clip.palette[i * 3 + 1], b = clip.palette[i * 3 + 2];
        p.palette_[i] = {r > kDarkest || g > kDarkest || b > kDarkest,
                         std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | std::uint32_t{b}};
    }
    p.clip_ = std::move(clip);
    return p;
}

orv_audio::mixer::Samples Player::sound() const {
    const auto& a = clip_.audio;
    if (!a || a->channels != 1 || a->bits_per_sample != 16 || a->sample_rate != 22050) return nullptr;
    std::vector<std::int16_t> samples(a->bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = orv_core::le::i16(a->bytes, i * 2);
    return std::make_shared<const std::vector<std::int16_t>>(std::move(samples));
}

double Player::duration() const {
    return static_cast<double>(clip_.frames.size()) * static_cast<double>(clip_.frame_period) / kMicroseconds;
}

void Player::advance(double seconds) {
    if (seconds > 0.0) seconds_ += seconds;
}

std::size_t Player::frame_index() const {
    if (clip_.frames.empty()) return 0;
    const std::size_t last = clip_.frames.size() - 1;
    // With a period of 100,000, 0.25 s gives 2.5 and so frame 2. A zero period gives infinity,
    // which ends on the last frame, or NaN at 0 s, which becomes frame 0.
    const double index = seconds_ / (static_cast<double>(clip_.frame_period) / kMicroseconds);
    if (!(index > 0.0)) return 0;  // negative or not a number
    if (index >= static_cast<double>(last)) return last;
    return static_cast<std::size_t>(index);
}

void Player::draw(std::span<std::uint32_t> rgb) const {
    if (clip_.frames.empty()) return;
    const std::vector<std::uint8_t>& frame = clip_.frames[frame_index()];
    const std::size_t rows = rgb.size() / kScreenWidth;
    const std::size_t width = clip_.width;
    const std::size_t columns = std::min<std::size_t>(width, kScreenWidth - kClipColumn);
    // The comparison comes first because the subtraction is unsigned and would wrap on a buffer of
    // fewer than 17 rows; 200 rows leave 183.
    const std::size_t drawn_rows = rows > kClipRow ? std::min<std::size_t>(clip_.height, rows - kClipRow) : 0;
    for (std::size_t y = 0; y < drawn_rows; ++y) {
        for (std::size_t x = 0; x < columns; ++x) {
            const std::size_t at = y * width + x;
            if (at >= frame.size()) return;  // the frame data ends here
            const Entry& e = palette_[frame[at]];
            if (e.drawn) rgb[(kClipRow + y) * kScreenWidth + kClipColumn + x] = e.rgb;
        }
    }
}

}  // namespace orvane::fmv
