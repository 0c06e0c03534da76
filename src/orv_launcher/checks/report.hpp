// The game-file check's report: a headline, lines each with a tone, the recognised release
// and an overall status whose `Error` blocks the launch. The tones also colour the
// launcher's status line.
#pragma once

#include "orv_launcher/draw/color.hpp"
#include "orv_launcher/draw/icons.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv_launcher::checks {

enum class Tone : std::uint8_t { Ok, Notice, Error };

struct ToneLook {
    draw::Color colour;
    draw::Icon icon;
};
constexpr ToneLook tone_look(Tone tone) {
    switch (tone) {
        case Tone::Ok: return {draw::Color::rgb(0x8D, 0xFF, 0x00), draw::Icon::Check};
        case Tone::Notice: return {draw::Color::rgb(0xF0, 0xBE, 0x46), draw::Icon::Alert};
        case Tone::Error: return {draw::Color::rgb(0xFF, 0x60, 0x50), draw::Icon::Cross};
    }
    return {draw::Color::rgb(0xFF, 0x60, 0x50), draw::Icon::Cross};
}

struct Line {
    std::string text;
    Tone tone = Tone::Ok;
    bool operator==(const Line&) const = default;
};

// The three recognised releases of the DOS game.
enum class Edition : std::uint8_t { CdRom, Floppy, Shareware };

struct Report {
    std::string title;
    std::vector<Line> lines;  // in the order the check added them
    std::optional<std::pair<Edition, std::string>> edition;  // with its display label
    Tone status = Tone::Ok;
    bool operator==(const Report&) const = default;
};

}  // namespace orv_launcher::checks
