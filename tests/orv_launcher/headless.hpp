// The launcher's pages driven without a window: a toolkit context with the look's fonts (the
// toolkit's own font in every family) and style, a display of the canvas's size at zoom 1
// (so canvas and screen points agree), and a scripted pointer and keys. Each frame runs the
// application's whole per-frame update, or a given drawing routine in a plain window, and
// records where its items and texts were drawn.
#pragma once

#include "orv_launcher/app/app.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/shell/shell.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_launcher::testing {

class Headless {
public:
    Headless();
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // One frame of the application with the current pointer and the queued key presses.
    void frame(App& app);
    // One frame drawing `body` in a plain window over the display.
    void frame(const std::function<void()>& body);

    // The last frame's item or text of that exact name.
    std::optional<draw::Rect> find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name).has_value(); }
    // The names of the last frame that begin with the prefix, in drawing order.
    std::vector<std::string> names(std::string_view prefix, bool texts) const;

    // The pointer over a point, pressed and released over three frames (the click lands in
    // the third). `run` draws one frame.
    void click_at(ImVec2 point, const std::function<void()>& run);
    // Clicks the centre of the last frame's item of that name, first scrolling its area with
    // the wheel until the item shows; false when there is none.
    bool click(std::string_view name, const std::function<void()>& run);
    bool click(App& app, std::string_view name) { return click(name, [&] { frame(app); }); }
    // The pointer over the item (scrolled into view as for a click), and one more frame.
    bool hover(std::string_view name, const std::function<void()>& run);
    bool hover(App& app, std::string_view name) { return hover(name, [&] { frame(app); }); }
    void hover(ImVec2 point) { pointer_ = point; }

    // A key press (SDL key code) for the next frame.
    void key(std::int32_t code, bool repeat = false) { ctx.add_key_press({code, repeat}); }
    // Typed text for the next frame.
    void type(std::string_view text);

    shell::Context ctx;

private:
    void run(const std::function<void()>& body);

    ImGuiContext* imgui_;
    item_log::Log log_;
    const item_log::Item* item(std::string_view name) const;
    // Scrolls the item's area with the wheel until the item shows; where it then is.
    std::optional<ImVec2> reveal(std::string_view name, const std::function<void()>& run);

    ImVec2 pointer_{-1000, -1000};
    bool down_ = false;
    float wheel_ = 0;
};

}  // namespace orv_launcher::testing
