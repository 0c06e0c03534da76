// Opens the real X11 window on the display in DISPLAY (scripts/test starts a private Xvfb)
// and reads back what it shows. Skipped when no display can be reached.
#include "orvane/display/pipeline.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/platform/x11_keys.hpp"
#include "orvane/platform/x11_window.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace orvane::platform {
namespace {

class NoWait final : public Clock {
public:
    std::chrono::nanoseconds now() override { return {}; }
    void sleep_until(std::chrono::nanoseconds) override {}
};

// Everything the window shows, read from a second connection.
std::vector<std::uint32_t> read_back(Display* display, unsigned long window, std::size_t w, std::size_t h) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                              ZPixmap);
    if (!image) return {};
    std::vector<std::uint32_t> words(w * h);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            words[y * w + x] = static_cast<std::uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y))) &
                               0xFFFFFF;
    XDestroyImage(image);
    return words;
}

TEST(X11Window, ShowsTheComposedFrameAtTwoScales) {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) GTEST_SKIP() << "no X display reachable (DISPLAY is '" << XDisplayName(nullptr) << "')";

    std::vector<std::uint32_t> frame(64000);
    for (std::size_t y = 0; y < 200; ++y)
        for (std::size_t x = 0; x < 320; ++x)
            frame[y * 320 + x] = static_cast<std::uint32_t>((x * 255 / 319) << 16 | (y * 255 / 199) << 8 | ((x ^ y) & 0xFF));
    NoWait clock;
    for (std::uint32_t scale : {1u, 2u}) {
        display::DisplaySettings settings;
        settings.scale = scale;
        settings.filter = display::Filter::Scale2x;
        settings.scanlines = true;
        const display::WindowRequest request = display::window_request(settings, false);
        auto opened = X11Window::open("orvane window test", request.width, request.height, window_options(false), clock);
        ASSERT_TRUE(opened.ok()) << opened.error().text;
        X11Window* x11 = opened->get();
        display::GameWindow window(std::move(*opened));
        ASSERT_EQ(window.width(), request.width);
        ASSERT_EQ(window.height(), request.height);

        window.platform().move_to(0, 0);
        window.set_cursor_visibility(false);
        window.set_cursor_visibility(true);
        std::vector<std::uint32_t> want;
        display::compose(frame, settings, request.width, request.height, want);

        // Without a backing store a window that briefly covers this one (another test's,
        // run at the same time) wipes what it showed: present again and read again then.
        display::Presenter presenter;
        std::size_t differing = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            auto shown = presenter.present(window, frame, settings);
            ASSERT_TRUE(shown.ok()) << shown.error().text;
            EXPECT_TRUE(*shown);
            const auto got = read_back(probe, x11->native_id(), request.width, request.height);
            ASSERT_EQ(got.size(), want.size()) << "scale " << scale;
            differing = 0;
            for (std::size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
            if (differing == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(differing, 0u) << "scale " << scale << (x11->uses_shared_memory() ? " (shared memory)" : "");
        // The window's own read-back, on its own connection, sees the same pixels.
        const auto own = window.platform().read_back();
        ASSERT_TRUE(own.ok()) << own.error().text;
        EXPECT_TRUE(*own == want) << "scale " << scale;
        EXPECT_TRUE(window.is_open());
    }
    XCloseDisplay(probe);
}

// Sends an event to the window from the probe connection, as another client could.
void send(Display* probe, unsigned long window, XEvent event, long mask) {
    event.xany.window = window;
    event.xany.display = probe;
    XSendEvent(probe, window, False, mask, &event);
    XSync(probe, False);
}

XEvent key_event(Display* probe, int type, KeySym sym, Time time) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.keycode = XKeysymToKeycode(probe, sym);
    event.xkey.time = time;
    event.xkey.same_screen = True;
    return event;
}

// Updates the window until its input satisfies `done`; false after about two seconds.
template <class Done>
bool update_until(X11Window& window, Done done) {
    const std::vector<std::uint32_t> pixels(window.width() * window.height());
    for (int i = 0; i < 200; ++i) {
        if (!window.update(pixels, window.width(), window.height(), window.width()).ok()) return false;
        if (done(window.input())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(X11Window, KeysButtonsWheelAndClose) {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) GTEST_SKIP() << "no X display reachable (DISPLAY is '" << XDisplayName(nullptr) << "')";
    NoWait clock;
    auto opened = X11Window::open("orvane input test", 320, 240, window_options(false), clock);
    ASSERT_TRUE(opened.ok()) << opened.error().text;
    X11Window& window = **opened;
    const unsigned long id = window.native_id();
    // Out of the way of the window that another test reads back from the top-left corner.
    const int screen = DefaultScreen(probe);
    window.move_to(DisplayWidth(probe, screen) - 330, DisplayHeight(probe, screen) - 250);
    using input::KeyList;
    using input::WindowKey;

    send(probe, id, key_event(probe, KeyPress, XK_a, 10), KeyPressMask);
    ASSERT_TRUE(update_until(window, [](const InputState& in) { return !in.pressed.empty(); }));
    EXPECT_EQ(window.input().keys_down, KeyList{WindowKey::A});
    EXPECT_EQ(window.input().pressed, KeyList{WindowKey::A});
    EXPECT_EQ(window.input().pressed_repeat, KeyList{WindowKey::A});

    // A second press without a release is the keyboard's auto-repeat.
    send(probe, id, key_event(probe, KeyPress, XK_a, 20), KeyPressMask);
    ASSERT_TRUE(update_until(window, [](const InputState& in) { return !in.pressed_repeat.empty(); }));
    EXPECT_TRUE(window.input().pressed.empty());
    EXPECT_EQ(window.input().keys_down, KeyList{WindowKey::A});

    // So is a release and a press of the same key at the same time, as servers without
    // detectable auto-repeat send it.
    send(probe, id, key_event(probe, KeyRelease, XK_a, 30), KeyReleaseMask);
    send(probe, id, key_event(probe, KeyPress, XK_a, 30), KeyPressMask);
    ASSERT_TRUE(update_until(window, [](const InputState& in) { return !in.pressed_repeat.empty(); }));
    EXPECT_TRUE(window.input().pressed.empty());
    EXPECT_EQ(window.input().keys_down, KeyList{WindowKey::A});

    send(probe, id, key_event(probe, KeyRelease, XK_a, 40), KeyReleaseMask);
    send(probe, id, key_event(probe, KeyPress, XK_KP_Home, 41), KeyPressMask);
    ASSERT_TRUE(update_until(window, [](const InputState& in) { return !in.pressed.empty(); }));
    EXPECT_EQ(window.input().keys_down, KeyList{WindowKey::NumPad7});

    XEvent button{};
    button.xbutton.type = ButtonPress;
    button.xbutton.button = Button1;
    button.xbutton.x = 10;
    button.xbutton.y = 20;
    send(probe, id, button, ButtonPressMask);
    button.xbutton.button = Button4;
    send(probe, id, button, ButtonPressMask);
    ASSERT_TRUE(update_until(window, [](const InputState& in) { return in.wheel.has_value(); }));
    EXPECT_TRUE(window.input().left);
    EXPECT_FALSE(window.input().right);
    EXPECT_EQ(window.input().wheel, (std::pair{0.0f, 1.0f}));
    EXPECT_EQ(window.input().mouse, (std::pair{10.0f, 20.0f}));
    ASSERT_TRUE(update_until(window, [](const InputState& in) { return !in.wheel.has_value(); }));  // one frame only

    // A click shorter than a frame: the press and the release both come before the next
    // update, which still reports the button down, and the update after it up.
    button.xbutton.type = ButtonRelease;
    button.xbutton.button = Button1;
    send(probe, id, button, ButtonReleaseMask);
    ASSERT_TRUE(update_until(window, [](const InputState& in) { return !in.left; }));
    button.xbutton.type = ButtonPress;
    send(probe, id, button, ButtonPressMask);
    button.xbutton.type = ButtonRelease;
    send(probe, id, button, ButtonReleaseMask);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<std::uint32_t> pixels(window.width() * window.height());
    ASSERT_TRUE(window.update(pixels, window.width(), window.height(), window.width()).ok());
    EXPECT_TRUE(window.input().left);
    ASSERT_TRUE(window.update(pixels, window.width(), window.height(), window.width()).ok());
    EXPECT_FALSE(window.input().left);

    EXPECT_TRUE(window.is_open());
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.message_type = XInternAtom(probe, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(probe, "WM_DELETE_WINDOW", False));
    send(probe, id, close, NoEventMask);
    ASSERT_TRUE(update_until(window, [&](const InputState&) { return !window.is_open(); }));
    XCloseDisplay(probe);
}

TEST(X11Keys, KeySymbolsOfTheNamedKeys) {
    using input::WindowKey;
    struct Case { unsigned long keysym; std::optional<WindowKey> want; };
    const Case kCases[] = {
        {XK_a, WindowKey::A}, {XK_A, WindowKey::A}, {XK_1, WindowKey::Key1}, {XK_F15, WindowKey::F15},
        {XK_Return, WindowKey::Enter}, {XK_KP_Enter, WindowKey::NumPadEnter}, {XK_KP_Home, WindowKey::NumPad7},
        {XK_KP_7, WindowKey::NumPad7}, {XK_KP_Delete, WindowKey::NumPadDot}, {XK_Shift_R, WindowKey::RightShift},
        {XK_grave, WindowKey::Backquote}, {XK_Super_R, WindowKey::RightSuper}, {XK_Page_Up, WindowKey::PageUp},
        {XK_exclam, std::nullopt}, {XK_F16, std::nullopt},
    };
    for (const Case& c : kCases) EXPECT_EQ(x11::key_for_keysym(c.keysym), c.want) << c.keysym;
}

}  // namespace
}  // namespace orvane::platform
