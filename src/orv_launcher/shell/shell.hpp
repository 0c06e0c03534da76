// The window shell: one SDL window with an OpenGL context in which the immediate-mode GUI
// toolkit (Dear ImGui) draws. It runs the application's update once a frame, redraws on
// input or when the application asks for a frame, and scales everything by a zoom factor:
// the toolkit lays out in points, one point being `zoom` pixels (the toolkit itself has no
// zoom, so the shell divides the display size and the pointer by it, multiplies the
// framebuffer scale, and bakes the fonts at size x zoom).
#pragma once

#include "orv_core/base/result.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

struct SDL_Window;

namespace orv_launcher::shell {

// Straight-alpha RGBA pixels, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct WindowOptions {
    std::string title;
    std::string app_name;  // the name the desktop knows the application by
    int width = 0, height = 0;          // inner size
    int min_width = 0, min_height = 0;  // smallest inner size
    std::optional<Image> icon;          // none: the window has no icon
};

// Bakes the application's fonts into the atlas at the given zoom (the atlas is cleared
// first); run at the first frame and again whenever the zoom changes.
using FontBaker = std::function<void(ImFontAtlas& atlas, float zoom)>;
// Told of a text about to be drawn; true when the fonts must be baked again to hold it.
using TextCover = std::function<bool(std::string_view text)>;

// One key press of the frame as the window system sent it: the layout's unshifted key
// symbol (an SDL key code) and whether it is the system's key repeat. The toolkit keeps
// only which keys are down, not the order of presses, so the shell keeps them here.
struct KeyPress {
    std::int32_t key = 0;
    bool repeat = false;
    bool operator==(const KeyPress&) const = default;
};

// What the application may ask of the shell while it draws: the drawing context.
class Context {
public:
    float zoom() const { return zoom_; }
    // Becomes the zoom from the next frame on; that frame comes at once.
    void set_zoom(float zoom);
    // The window's content area in points at the current zoom.
    ImVec2 content_size() const;
    // Another frame at once, or within the given time.
    void request_repaint() { request_repaint_after(std::chrono::milliseconds(0)); }
    void request_repaint_after(std::chrono::milliseconds delay);
    // What the window shows changed without input (a job's report, the game's end): frames
    // at once until the toolkit's layout settles, as after input.
    void request_settle() { settle_ = true; }
    // Seconds since the shell opened.
    double time() const;
    // A texture of the image; `linear` filtering when magnified and minified, else nearest.
    ImTextureID load_texture(const Image& image, bool linear);
    void set_fonts(FontBaker baker, TextCover cover = {});
    // A text about to be drawn: when the fonts lack some of its characters and can add
    // them, they are baked again before the next frame, which comes at once.
    void cover_text(std::string_view text);
    // This frame's key presses, in the order they came.
    const std::vector<KeyPress>& key_presses() const { return keys_; }
    // The shell's side (and scripted input): a press for the coming frame; all dropped
    // once the frame is drawn.
    void add_key_press(KeyPress press) { keys_.push_back(press); }
    void clear_key_presses() { keys_.clear(); }

    // The shell's own side.
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> repaint_due() const { return repaint_; }
    void clear_repaint() { repaint_.reset(); }
    bool take_settle() { return std::exchange(settle_, false); }
    // Applies a zoom asked for in the last frame; true when fonts must be baked again.
    bool apply_zoom();
    bool fonts_dirty() const { return fonts_dirty_; }
    void bake_fonts(ImFontAtlas& atlas);

private:
    friend class Shell;
    float zoom_ = 1.0f;
    std::optional<float> wanted_zoom_;
    std::optional<Clock::time_point> repaint_;
    Clock::time_point opened_ = Clock::now();
    FontBaker baker_;
    TextCover cover_;
    bool fonts_dirty_ = true;
    bool settle_ = false;
    std::vector<unsigned> textures_;
    std::vector<KeyPress> keys_;
};

// The application object the shell runs.
class Application {
public:
    virtual ~Application() = default;
    // One frame, on the window thread, between the toolkit's new frame and its render.
    virtual void update(Context& ctx) = 0;
};

// Makes the application once the window and the toolkit exist.
using Startup = std::function<std::unique_ptr<Application>(Context& ctx)>;

// The window thread's context while a frame is drawn, for drawing code that has no context
// at hand (the spinner's caller asks for the next frame through it); none between frames.
Context* current();

// An opaque picture drawn without blending, which a software renderer fills at a fraction
// of the cost of a blended one; what the window shows is the same.
void opaque_image(ImDrawList& painter, ImTextureID texture, ImVec2 min, ImVec2 max);

// Makes the context current for as long as it lives: the shell's frame, or a frame that a
// test or benchmark drives without a window.
class FrameScope {
public:
    explicit FrameScope(Context& ctx);
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};

class Shell {
public:
    // Opens the window. The error is the system's text (SDL's): "x11,wayland not available"
    // when no X11 or Wayland display can be reached.
    static orv_core::Result<std::unique_ptr<Shell>> open(const WindowOptions& options);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    Context& context() { return ctx_; }
    SDL_Window* window() const { return window_; }

    // Takes the pending events; when `wait`, first waits for an event or for the frame the
    // application asked for. Draws a frame when anything happened (or when not waiting) and
    // then, when `capture` is given, reads the frame drawn into it. False once the window
    // was closed.
    bool frame(Application& app, bool wait, Image* capture = nullptr);
    // Whether the next waiting frame would wait for input: the interface has settled and no
    // frame is due.
    bool waiting() const;

    // Frames drawn after input or a change of state: the toolkit shows some of their
    // effects only frames later (a click lands on the release a frame after the press; a
    // new table sizes its columns over two frames).
    static constexpr int kSettleFrames = 3;

private:
    Shell() = default;
    void draw(Application& app, Image* capture);

    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    bool sdl_ready_ = false, platform_ready_ = false, renderer_ready_ = false;
    int settle_ = kSettleFrames;  // frames still to draw before waiting for input
    Context ctx_;
};

// Opens the window, makes the application and runs frames until the window is closed.
// The error is that of `Shell::open`.
orv_core::Result<void> run(const WindowOptions& options, const Startup& startup);

}  // namespace orv_launcher::shell
