// The intro's timing: which model scene, background and logo show at an intro time, and
// which of the DOS game's credit lines are up, where and in which colour. Intro time counts
// the game clock's units, 994 per 20 ms (49,700 a second); the intro loop starts at 1,024
// and begins again after kIntroEnd.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::front_end {

inline constexpr std::uint32_t kFirstCredit = 534'382;   // 10.75 s: the second scene and the first credit
inline constexpr std::uint32_t kLogoFrom = 497'101;
inline constexpr std::uint32_t kExtraLineFrom = 7'444'072;  // 149.78 s: V shows the extra line from here
inline constexpr std::uint32_t kIntroEnd = 8'289'141;    // the last time with a scene; 166.78 s

// One timed credit line, fields in the order of the intro's table.
struct IntroLine {
    std::optional<std::uint32_t> end;  // exclusive; none: up until the intro ends
    std::uint32_t credit = 0;          // index of the credit string
    std::uint32_t message_id = 0;      // the DOS game's id of the credit; informational
    std::uint32_t start = 0;
    std::uint32_t colour = 15;  // low-palette index; 256 and above draw 15
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t wrap = 0;  // pixels; 0: no wrapping

    bool operator==(const IntroLine&) const = default;
};

// The line that V adds from kExtraLineFrom on.
inline constexpr IntroLine kExtraLine{std::nullopt, 18, 37933, kExtraLineFrom, 16, 10, 60, 310};

class IntroTimeline {
public:
    // The table's eighteen lines in table order (credit 13 is listed before 12).
    static std::span<const IntroLine> lines();
    // The lines up at time t (start <= t < end), in table order; none below kFirstCredit
    // or above kIntroEnd.
    static std::vector<IntroLine> at(std::uint32_t t);
};

// What the intro shows at a time besides its credits.
struct IntroScene {
    std::optional<std::uint32_t> model;  // the model drawn; none above kIntroEnd
    std::uint16_t animation = 0;         // word 0 of the model's input block
    std::uint16_t background = 0;        // 12-bit 0xRGB colour code
    bool logo = false;
    bool credits = false;  // credit lines may show (not above kIntroEnd)

    bool operator==(const IntroScene&) const = default;
};

// Model 177 on black before kFirstCredit, animated by t >> 10; model 176 on dark blue
// (0x004) after, animated by (t + 66,574,482) >> 10 in 16 bits, which starts it at 0; the
// logo from kLogoFrom. Above kIntroEnd only the dark blue.
IntroScene intro_scene(std::uint32_t t);

}  // namespace orvane::front_end
