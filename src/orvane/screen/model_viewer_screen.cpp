// The developer model viewer's screen: the selected model over a dark blue view, what was
// and was not drawn of it, the viewer's clock, undercarriage and engine state, and the
// keys. The main loop draws it in place of the frame composer.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/render/model_execute.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>

namespace orvane::screen {
namespace {

// Clears the view, asks the viewer to render its selected model, paints the shapes and then writes
// the text lines over them. The render result steers the page: a frame may carry shapes together
// with an error about parts left out, while a failed render leaves the background with a message
// and a summary saying so. Title, status and key lines are written in both cases, and the
// recompose comes last.
constexpr std::uint32_t kViewerBackground = 0x001028;
constexpr std::uint8_t kMessageColour = 12;
constexpr std::uint8_t kTitleColour = 18;
constexpr std::uint8_t kTextColour = 15;
constexpr std::size_t kShownCharacters = 60;
constexpr std::uint32_t kClockRates[4] = {1, 10, 100, 1000};

}  // namespace

// Cuts before changing case, so 61 characters lose the last one; only a to z are raised, and other
// bytes pass unchanged.
std::vector<std::uint8_t> viewer_message(std::string_view text) {
    std::vector<std::uint8_t> bytes = font_bytes(text);
    if (bytes.size() > kShownCharacters) bytes.resize(kShownCharacters);
    for (std::uint8_t& b : bytes)
        if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
    return bytes;
}

// The viewer's model list must not be empty, since its size is the divisor that brings the
// selection into range.
void Screen::draw_model_viewer(model_viewer::ModelViewer& viewer) {
    std::fill_n(rgb.begin(), kViewWords, kViewerBackground);
    const auto line = [&](std::int32_t y, const std::vector<std::uint8_t>& bytes, std::uint8_t colour) {
        text_bytes_rows(3, y, bytes, colour, 0, kHeight);
    };
    const auto messages = [&](std::string_view heading, std::string_view text) {
        line(23, font_bytes(heading), kMessageColour);
        line(34, viewer_message(text), kMessageColour);
    };

    const auto frame = viewer.render();
    std::string summary;
    if (frame) {
        // The height is clamped to 0..kHeight so that the limit handed on never exceeds the
        // frame's rows.
        draw_shapes_in(viewer, frame->shapes, std::clamp(orv_core::model_execute::view_height(), 0, kHeight));
        if (frame->error) messages("PARTS NOT SHOWN YET:", *frame->error);
        summary = frame->missing == 0
                      ? orv_core::format("{} SHAPES", frame->shapes.size())
                      : orv_core::format("{} SHAPES, {} NOT DRAWN YET", frame->shapes.size(), frame->missing);
        if (frame->texts != 0) summary += orv_core::format(", {} TEXT", frame->texts);
    } else {
        messages("CANNOT SHOW THIS MODEL YET:", frame.error().text);
        summary = "NOT DRAWN";
    }

    // The selection may run past the list and wraps: with 5 models, 7 gives index 2, shown as 3/5.
    const std::size_t selected = viewer.selected % viewer.models.size();
    // The title keeps its old "F12 BACK"; the key that closes the viewer is Ctrl+F12.
    line(1, font_bytes(orv_core::format("MODEL VIEWER {}/{}  MODEL {}  F12 BACK", selected + 1, viewer.models.size(),
                                        viewer.models[selected].index)),
         kTitleColour);
    line(12, font_bytes(summary), kTextColour);
    // A thrust of zero still prints as a number; OFF stands for no thrust value.
    const std::string engines =
        viewer.thrust ? orv_core::format("ENGINES {}", *viewer.thrust) : std::string("ENGINES OFF");
    // A set test input takes the place of the time, door and rate readings. Otherwise the clock
    // loses its low 10 bits and keeps 16 of the rest, so 2048 shows as 0002.
    const std::string status =
        viewer.uniform_value
            ? orv_core::format("TEST INPUT {}  {}", *viewer.uniform_value, engines)
            : orv_core::format("TIME {:04X}  DOOR {:04X}  X{}  {}", static_cast<std::uint16_t>(viewer.clock >> 10),
                               viewer.gear_position, kClockRates[std::min<std::size_t>(viewer.rate, 3)], engines);
    line(126, font_bytes(status), kTextColour);
    line(137, font_bytes("PGUP/PGDN MODEL  ARROWS TURN  +/- ZOOM"), kTextColour);
    line(148, font_bytes("0/5/9 TEST C CLOCK G GEAR T RATE E ENGINES"), kTitleColour);
    recompose();
}

}  // namespace orvane::screen
