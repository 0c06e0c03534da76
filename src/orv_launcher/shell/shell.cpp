/*
 * Opens the window with its OpenGL context and the toolkit, turns window events into frames, and
 * closes it all again in reverse order. Each pass of the loop gathers events, decides whether a
 * frame is needed, and if so scales the toolkit's input, runs the application's update, renders
 * and swaps. The application talks back through the context: zoom, font, repaint and settle
 * requests are only noted there while it draws, and are taken up after that update or at the start
 * of the next frame.
 */
#include "orv_launcher/shell/shell.hpp"

#include <algorithm>
#include <cstdint>

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

namespace orv_launcher::shell {
namespace {

using orv_core::Error;
using orv_core::Result;

Context* g_current = nullptr;

// The GL version the toolkit's renderer is made for: 3.2 core and its shading language.
constexpr int kGlMajor = 3;
constexpr int kGlMinor = 2;
constexpr const char* kGlslVersion = "#version 150";

}  // namespace

Context* current() { return g_current; }

// The callbacks run when the draw list is rendered, not now, so blending is off for just this
// picture. Without the reset at the end, everything drawn after it would lose its transparency
// too.
void opaque_image(ImDrawList& painter, ImTextureID texture, ImVec2 min, ImVec2 max) {
    painter.AddCallback([](const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); }, nullptr);
    painter.AddImage(texture, min, max);
    painter.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

FrameScope::FrameScope(Context& ctx) { g_current = &ctx; }
// Leaves no context rather than an earlier one, so scopes must not be nested: the end of an inner
// scope would take the context from the outer one.
FrameScope::~FrameScope() { g_current = nullptr; }

// Only noted here: the frame being drawn already has its display size and fonts at the old zoom,
// and a change halfway would mix the two.
void Context::set_zoom(float zoom) {
    wanted_zoom_ = zoom;
    request_repaint();
}

// The display size was already divided by the zoom when the frame began, so it is not divided
// again. Without a toolkit context the answer is an empty size.
ImVec2 Context::content_size() const {
    if (ImGui::GetCurrentContext() == nullptr) return {0, 0};
    return ImGui::GetIO().DisplaySize;
}

void Context::request_repaint_after(std::chrono::milliseconds delay) {
    const Clock::time_point when = Clock::now() + delay;
    // The earliest request wins: after one for 500 ms, one for 100 ms moves the frame forward, and
    // a later one for 900 ms changes nothing.
    if (!repaint_ || when < *repaint_) repaint_ = when;
}

double Context::time() const { return std::chrono::duration<double>(Clock::now() - opened_).count(); }

// Must run with the GL context current, and the image must hold width x height x 4 bytes, since
// the upload reads that many. The earlier texture binding is put back so that other GL code finds
// its state unchanged. The texture lives until the shell is destroyed.
ImTextureID Context::load_texture(const Image& image, bool linear) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    textures_.push_back(texture);
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
}

void Context::set_fonts(FontBaker baker, TextCover cover) {
    baker_ = std::move(baker);
    cover_ = std::move(cover);
    fonts_dirty_ = true;
}

// The frame being drawn still uses the old atlas. The repaint request is needed because otherwise
// the text could stay incomplete until the next input.
void Context::cover_text(std::string_view text) {
    if (!cover_ || !cover_(text)) return;
    fonts_dirty_ = true;
    request_repaint();
}

// The request is used up even when it equals the current zoom, and then the fonts are not baked
// again for nothing.
bool Context::apply_zoom() {
    if (!wanted_zoom_) return false;
    const float wanted = *wanted_zoom_;
    wanted_zoom_.reset();
    if (wanted == zoom_) return false;
    zoom_ = wanted;
    fonts_dirty_ = true;
    return true;
}

// The flag is cleared before the baker runs, so a request made during the baking is kept for the
// next frame.
void Context::bake_fonts(ImFontAtlas& atlas) {
    fonts_dirty_ = false;
    if (baker_) baker_(atlas, zoom_);
}

// Any step may return early. The half-built shell is then destroyed, and its destructor undoes
// just the steps whose flag or pointer is set, so each must be recorded as soon as it succeeds.
Result<std::unique_ptr<Shell>> Shell::open(const WindowOptions& options) {
    std::unique_ptr<Shell> shell(new Shell());
    // X11 or Wayland only: without a display SDL would otherwise fall back to its invisible
    // offscreen driver and "open" a window nobody sees. The environment's SDL_VIDEODRIVER
    // still wins over this hint.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    SDL_SetHint(SDL_HINT_APP_NAME, options.app_name.c_str());
    // The pointer over an unfocused window still counts (the first click is not eaten).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Error{SDL_GetError()};
    shell->sdl_ready_ = true;

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGlMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlMinor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    shell->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                      options.width, options.height,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (shell->window_ == nullptr) return Error{SDL_GetError()};
    SDL_SetWindowMinimumSize(shell->window_, options.min_width, options.min_height);
    if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
        // The surface borrows these pixels instead of copying them, so the copy must outlive it. A
        // failure here only costs the window its icon.
        Image icon = *options.icon;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                                  icon.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface != nullptr) {
            SDL_SetWindowIcon(shell->window_, surface);
            SDL_FreeSurface(surface);
        }
    }

    shell->gl_ = SDL_GL_CreateContext(shell->window_);
    if (shell->gl_ == nullptr) return Error{SDL_GetError()};
    SDL_GL_MakeCurrent(shell->window_, shell->gl_);
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    shell->imgui_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing persists between runs: no window geometry, no widget memory, no log.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (!ImGui_ImplSDL2_InitForOpenGL(shell->window_, shell->gl_)) return Error{"the GUI toolkit's window backend did not start"};
    shell->platform_ready_ = true;
    if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) return Error{"the GUI toolkit's OpenGL renderer did not start"};
    shell->renderer_ready_ = true;
    return shell;
}

// The order matters: the renderer and the textures need the GL context to be alive, the toolkit's
// backends need the toolkit's context, and the GL context goes before its window. SDL itself is
// shut down last.
Shell::~Shell() {
    if (renderer_ready_) ImGui_ImplOpenGL3_Shutdown();
    if (platform_ready_) ImGui_ImplSDL2_Shutdown();
    if (imgui_ != nullptr) ImGui::DestroyContext(imgui_);
    if (gl_ != nullptr) {
        if (!ctx_.textures_.empty())
            glDeleteTextures(static_cast<GLsizei>(ctx_.textures_.size()), ctx_.textures_.data());
        SDL_GL_DeleteContext(gl_);
    }
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (sdl_ready_) SDL_Quit();
}

bool Shell::frame(Application& app, bool wait, Image* capture) {
    bool any = false;
    bool closed = false;
    const Uint32 id = SDL_GetWindowID(window_);
    // The toolkit gets each event first; key presses are then also kept in order for the
    // application.
    auto take = [&](const SDL_Event& e) {
        any = true;
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_KEYDOWN) ctx_.add_key_press({e.key.keysym.sym, e.key.repeat != 0});
        if (e.type == SDL_QUIT) closed = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == id) closed = true;
    };

    SDL_Event event;
    // While frames are still left to settle there is no waiting, so they follow each other at
    // once.
    if (wait && settle_ == 0) {
        const auto due = ctx_.repaint_due();
        if (!due) {
            if (SDL_WaitEvent(&event) == 1) take(event);
        } else {
            // Rounded up, so that the wait does not end before the frame is due. With 0.4 ms left,
            // rounding down would give 0, and the loop would spin without waiting or drawing until
            // the time came.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Context::Clock::now()).count();
            // The cap of 2^30 ms, about 12 days, keeps the value within an int. A wait that ends
            // too early does no harm: no frame is drawn and the next call waits again.
            if (left > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(left, 1 << 30))) == 1)
                take(event);
        }
    }
    while (SDL_PollEvent(&event) == 1) take(event);
    if (closed) return false;

    const auto due = ctx_.repaint_due();
    const bool repaint = due && *due <= Context::Clock::now();
    if (wait && settle_ == 0 && !any && !repaint) return true;
    // An event sets the count to 3 and draws; the next calls draw at 2, 1 and 0, so one click
    // gives four frames before the loop waits again.
    settle_ = any ? kSettleFrames : std::max(0, settle_ - 1);
    draw(app, capture);
    // Read after drawing because the application asks for it during its update.
    if (ctx_.take_settle()) settle_ = kSettleFrames;
    return true;
}

bool Shell::waiting() const {
    const auto due = ctx_.repaint_due();
    return settle_ == 0 && !(due && *due <= Context::Clock::now());
}

void Shell::draw(Application& app, Image* capture) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplOpenGL3_NewFrame();
    // The zoom comes first in the condition, so a pending request is taken up even when the fonts
    // are already due. Baking has to happen before the toolkit's new frame, which locks the atlas.
    if (ctx_.apply_zoom() || ctx_.fonts_dirty()) {
        ctx_.bake_fonts(*io.Fonts);
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    ImGui_ImplSDL2_NewFrame();
    // The toolkit has no zoom: it lays out in points of `zoom` pixels.
    const float zoom = ctx_.zoom();
    // At zoom 2, a window 1600 wide is laid out as 800 points, and a framebuffer scale of 1
    // becomes 2, which gives 1600 pixels again. The backend sets the size afresh each frame, so
    // the division does not pile up.
    io.DisplaySize = ImVec2(io.DisplaySize.x / zoom, io.DisplaySize.y / zoom);
    io.DisplayFramebufferScale = ImVec2(io.DisplayFramebufferScale.x * zoom, io.DisplayFramebufferScale.y * zoom);
    if (ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = ImVec2(io.MousePos.x / zoom, io.MousePos.y / zoom);
    // Undoes the zoom in the baked size: an 18 point font baked at 36 for zoom 2 is laid out as 18
    // points and still drawn from 36 pixel glyphs.
    io.FontGlobalScale = 1.0f / zoom;

    ImGui::NewFrame();
    // Cleared before the update, so that requests made during it survive. A due time left in place
    // would keep the loop drawing.
    ctx_.clear_repaint();
    {
        FrameScope current(ctx_);
        app.update(ctx_);
    }
    ctx_.clear_key_presses();
    ImGui::Render();

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    // The toolkit's clear colour, (12, 12, 12) at alpha 180, premultiplied; the
    // application's panel covers it.
    glClearColor(8.0f / 255.0f, 8.0f / 255.0f, 8.0f / 255.0f, 180.0f / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Read before the swap, after which the back buffer's content is undefined.
    if (capture != nullptr) {
        capture->width = width;
        capture->height = height;
        capture->rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        std::vector<std::uint8_t> rows(capture->rgba.size());
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        // OpenGL returns the bottom row first, so the rows are turned over: at height 3, row 0 of
        // the capture comes from row 2 of what was read.
        const std::size_t stride = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                        capture->rgba.data() + static_cast<std::size_t>(y) * stride);
        // What the window shows is opaque.
        for (std::size_t i = 3; i < capture->rgba.size(); i += 4) capture->rgba[i] = 255;
    }
    SDL_GL_SwapWindow(window_);
}

Result<void> run(const WindowOptions& options, const Startup& startup) {
    ORV_TRY(std::unique_ptr<Shell> shell, Shell::open(options));
    // Declared after the shell, so the application is destroyed first, while the window, the GL
    // context and the toolkit still exist.
    std::unique_ptr<Application> app = startup(shell->context());
    while (shell->frame(*app, true)) {
    }
    return {};
}

}  // namespace orv_launcher::shell
