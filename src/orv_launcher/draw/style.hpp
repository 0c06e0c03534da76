// The toolkit's visuals, text styles and spacing for the launcher: dark, with the look's
// olive-green and blue palette, rounded widgets and roomy spacing.
#pragma once

#include "orv_launcher/shell/shell.hpp"

#include <cstdint>

namespace orv_launcher::draw {

// The text styles, all in the regular family.
enum class TextStyle : std::uint8_t { Body, Button, Small, Heading };
constexpr float text_size(TextStyle style) {
    switch (style) {
        case TextStyle::Body: return 18;
        case TextStyle::Button: return 18;
        case TextStyle::Small: return 15;
        case TextStyle::Heading: return 30;
    }
    return 18;
}

inline constexpr float kWidgetRounding = 8;
// The smallest height of an interactive widget: the button text and its inner margins.
inline constexpr float kInteractHeight = 32;

// Installs the visuals and spacing; after `fonts`.
void style(shell::Context& ctx);

}  // namespace orv_launcher::draw
